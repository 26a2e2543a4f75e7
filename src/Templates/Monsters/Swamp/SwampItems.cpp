// The swamp fight's ripples, bubbles, water ball, tentacle and lights: see SwampItems.h.
#include "Templates/Monsters/Swamp/SwampItems.h"

#include <algorithm>
#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "stock/Kit.h"

namespace grim {

namespace {

// The check for NoEntity matters because a player with no entity yet holds that same value, and a
// contact with nothing would otherwise count as a contact with him.
bool IsPlayerEntity(GameContext& S, EntityHandle e) {
    const CPlayer* p = S.Player.get();
    return p && e != NoEntity && p->_Entity == e;
}

}  // namespace

// ---- StoneX ----

void StoneX::DeclareFields(FieldList<StoneX>& f) {
    f.Add("_no", &StoneX::_no)
        .Add("_amp", &StoneX::_amp)
        .Add("impAmplitude", &StoneX::impAmplitude)
        .Add("impPeriod", &StoneX::impPeriod)
        .Add("impRange", &StoneX::impRange)
        .Add("impSpeed", &StoneX::impSpeed)
        .Add("speedUp", &StoneX::speedUp)
        .Add("speedDown", &StoneX::speedDown)
        .Add("_up", &StoneX::_up)
        .Add("_notBinded", &StoneX::_notBinded)
        .Add("_canKillme", &StoneX::_canKillme);
}

void StoneX::OnApply(const CItem*) {
    // The cast is sound because the hook is set on this very object, so the item handed back is a
    // StoneX.
    TickSlot = TickHook([](CItem& i, double delta) { static_cast<StoneX&>(i).Wave(delta); });
    WorkMaskChanged();
}

void StoneX::Wave(double delta) {
    if (!(delta > 0) || !std::isfinite(delta)) return;
    if (speedUp == 0 && speedDown == 0) return;  // the owner sets the amplitude
    // An amplitude that is negative or not finite counts as 0. Such a ring turns on its first tick
    // and reports `_canKillme` on the next, so it does not linger.
    const double top = std::isfinite(impAmplitude) ? std::max(0.0, impAmplitude) : 0;
    if (_up) {
        // Setting `_up` again is enough to reuse a finished ring: this line withdraws the earlier
        // report.
        _canKillme = false;
        _amp = std::min(top, _amp + speedUp * top * delta);
        if (!(_amp < top)) _up = false;
        return;
    }
    _amp = std::max(0.0, _amp - speedDown * top * delta);
    if (_amp <= 0) _canKillme = true;
}

// ---- Bubble ----

void Bubble::DeclareFields(FieldList<Bubble>& f) {
    f.Add("_scale", &Bubble::_scale)
        .Add("_flameIndex", &Bubble::_flameIndex)
        .Add("_modeBurn", &Bubble::_modeBurn)
        .Add("_disabled", &Bubble::_disabled)
        .Add("_burnin", &Bubble::_burnin)
        .Add("BurstDamage", &Bubble::BurstDamage)
        .Add("BurstRange", &Bubble::BurstRange);
}

void Bubble::DeclareMethods(MethodList<Bubble>& m) {
    m.Add("Extinguish", [](Bubble& b, std::span<const Value>) { b.Extinguish(); });
}

void Bubble::OnApply(const CItem*) {
    // A burning bubble lives until the boss's death removes it.
    if (_modeBurn) TimeToLive.reset();
    // Derived from the two flags at every apply, so a methane bubble or a disabled one never
    // starts out burning.
    _burnin = _modeBurn && !_disabled;
}

// `_modeBurn` decides whether it is lit, so an earlier Extinguish does not outlast being shown
// again.
void Bubble::Show() {
    _disabled = false;
    _burnin = _modeBurn;
    if (_Entity != NoEntity && HasContext()) S().E.entity->EnableDraw(_Entity, true);
}

// Health is not touched: one accepted hit of whatever strength bursts the bubble. Hits of the type
// `Bubble` are ignored, so the damage a burst deals cannot set off another bubble.
bool Bubble::CustomOnDamage(const DamageCall& hit) {
    if (_disabled || hit.attackType == AttackTypes::Bubble) return true;
    Burst();
    // A burning bubble stays and is not disabled here, so the next shot can burst it again.
    if (!_modeBurn && HasContext()) S().GObjects.ToKill(this);
    return true;
}

bool Bubble::Burst() {
    if (!HasContext()) return false;
    GameContext& s = S();
    // The effect comes before the checks on the owner, so a shot bubble is seen to burst even when
    // nobody is hurt.
    s.AddPFX("bubble_burst", _scale, Pos);
    CObject* owner = ObjOwner.get();
    if (!owner || owner->Killed() || owner->_Entity == NoEntity || !owner->TakesDamage()) return false;
    if (!(BurstDamage > 0) || !std::isfinite(BurstDamage)) return false;
    const Vec3 at = s.E.entity->GetPosition(owner->_Entity);
    // Measured in all three axes from the bubble to its owner, the limit included: an owner 3
    // across and 4 deep away is at 5 and is hurt with a `BurstRange` of 5. The negated comparison
    // also turns away a distance that is not a number.
    if (!(Dist3D(at.x, at.y, at.z, Pos.x, Pos.y, Pos.z) <= BurstRange)) return false;
    owner->OnDamage({.damage = BurstDamage, .attacker = this, .attackType = AttackTypes::Bubble, .at = Pos});
    return true;
}

// Puts out the flame only; the bubble remains, can still be shot, and Show lights it again.
void Bubble::Extinguish() {
    _burnin = false;
    if (HasContext()) S().AddPFX("bubble_extinguish", _scale, Pos);
}

// ---- BubbleV2 ----

void BubbleV2::DeclareFields(FieldList<BubbleV2>& f) {
    f.Add("Damage", &BubbleV2::Damage).Add("_splashed", &BubbleV2::_splashed);
}

// Without an entity there is nothing to give a body to, so the collision hook is left unset as
// well.
void BubbleV2::OnApply(const CItem*) {
    if (!HasContext() || _Entity == NoEntity) return;
    PO_Create(BodyTypes::Sphere, Scale, ECollisionGroups::Missile);
    OnCollisionSlot = CollisionHook::Member<CItem>(&CItem::StdOnCollision);
    WorkMaskChanged();
}

bool BubbleV2::OnContact(const CollisionReport& r) {
    if (_splashed || !HasContext()) return true;
    const CObject* owner = ObjOwner.get();
    // The ball may start inside its thrower's body, so touching him does not splash it. The
    // NoEntity test keeps an owner without an entity from matching a contact that names none.
    if (owner && r.other != NoEntity && r.other == owner->_Entity) return true;
    Splash(IsPlayerEntity(S(), r.other));
    return true;
}

void BubbleV2::Splash(bool hitPlayer) {
    if (_splashed || !HasContext()) return;
    // Set before the damage and the removal, so a further contact finds the ball already spent and
    // cannot hurt the player twice.
    _splashed = true;
    GameContext& s = S();
    // The thrower is named as the attacker, not the ball. Without damage above 0 the ball still
    // splashes and goes.
    if (CPlayer* p = s.Player.get(); hitPlayer && p && std::isfinite(Damage) && Damage > 0)
        p->OnDamage({.damage = Damage, .attacker = ObjOwner.get(), .at = Pos});
    s.AddPFX("water_splash", 1, Pos);
    if (_Entity != NoEntity) s.E.entity->SetVelocity(_Entity, {});
    s.GObjects.ToKill(this);
}

// ---- SwampTentacle ----

void SwampTentacle::DeclareFields(FieldList<SwampTentacle>& f) {
    f.Add("HitRange", &SwampTentacle::HitRange)
        .Add("HitDamage", &SwampTentacle::HitDamage)
        .Add("_struck", &SwampTentacle::_struck);
}

void SwampTentacle::OnCreateEntity() {
    // The tentacle's whole life hangs on this animation: CustomUpdate strikes only while it plays
    // and removes the tentacle once it has stopped.
    SetAnim("atak", false);
}

void SwampTentacle::CustomUpdate() {
    if (!HasContext()) return;
    GameContext& s = GameCtx(*this);
    ++_steps;
    CPlayer* p = s.Player.get();
    if (!_struck && p && !p->_died && _isAnimating.value_or(false)) {
        const Vec3 pp = p->Pos;
        // The distance is flat, so height does not protect the player. It is tested on every step
        // until the strike lands, so one who walks into range late is still hit.
        if (Dist2D(pp.x, pp.z, Pos.x, Pos.z) <= HitRange && std::isfinite(HitDamage) && HitDamage > 0) {
            _struck = true;
            p->OnDamage({.damage = HitDamage, .attacker = this, .at = Pos});
        }
    }
    // Gone once it has risen and sunk (or at the latest after ten seconds).
    if ((!_isAnimating.value_or(false) && _steps > 1) || _steps > 300) s.GObjects.ToKill(this);
}

// ---- SwampLights ----

void SwampLights::DeclareFields(FieldList<SwampLights>& f) {
    f.Custom("_binded", [](const SwampLights& l) { return ToValue(l._binded); })
        .Add("FlameOffsets", &SwampLights::FlameOffsets)
        .Add("FlameTemplate", &SwampLights::FlameTemplate);
}

void SwampLights::DeclareMethods(MethodList<SwampLights>& m) {
    m.Add("BindAll", [](SwampLights& l, std::span<const Value>) { l.BindAll(); });
}

void SwampLights::OnApply(const CItem*) {
    // A list that already holds flames means an earlier apply made them; making them again would
    // double the cluster.
    if (!HasContext() || _Entity == NoEntity || !_binded.empty()) return;
    GameContext& s = S();
    // The list itself is cut, not just the loop, so BindAll sees the same limit: of 20 offsets the
    // first 16 remain.
    if (FlameOffsets.size() > kMaxSwampLightFlames) {
        s.E.sys->Log(_Name + ": more than " + std::to_string(kMaxSwampLightFlames) +
                     " FlameOffsets; the rest left out");
        FlameOffsets.resize(kMaxSwampLightFlames);
    }
    for (const Vec3& off : FlameOffsets) {
        if (!Finite(off)) continue;
        CObject* flame = s.AddObject(FlameTemplate, 1, Add(Pos, off), {}, true);
        if (!flame || flame->_Entity == NoEntity) {
            s.E.sys->Log(_Name + ": no flame of the template '" + FlameTemplate + "'");
            return;
        }
        flame->ObjOwner = Ref<CObject>(this);
        _binded.push_back(flame->_Entity);
    }
    BindAll();
}

void SwampLights::BindAll() {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& s = S();
    for (std::size_t i = 0; i < _binded.size() && i < FlameOffsets.size(); ++i) {
        // Looked up afresh through the registry, since a flame may have been removed since it was
        // listed; such a handle is skipped.
        auto* flame = dynamic_cast<CItem*>(s.EntityToObject.Find(_binded[i]));
        if (!flame) continue;
        // The offset is added in world axes, without the lights' rotation: lights at (10, 0, 5)
        // with an offset of (1, 2, 0) put the flame at (11, 2, 5). The object's `Pos` and its
        // entity are moved together so that they agree, and both before the flame is linked as a
        // child.
        flame->Pos = Add(Pos, FlameOffsets[i]);
        s.E.entity->SetPosition(_binded[i], flame->Pos);
        s.E.entity->ComputeChildMatrix(_binded[i], _Entity, -1);
        s.E.entity->RegisterChild(_Entity, _binded[i], true, -1);
    }
}

}  // namespace grim

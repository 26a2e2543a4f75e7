// The wall of fire's parts and the fireballs of AlastorKing: see KingItems.h.
#include "Templates/Items/KingItems.h"

#include <algorithm>
#include <cmath>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "stock/Explosion.h"
#include "stock/Kit.h"

namespace grim {

namespace {

// The place an object stands at: an actor's ground point, else its entity's position.
std::optional<Vec3> PlaceOf(const GameContext& S, const CObject& o) {
    // IsActor is what makes the static cast valid, so it has to be tested first. An object that is
    // neither actor nor player and has no entity has no place.
    if (o.IsActor()) {
        const auto& a = static_cast<const CActor&>(o);
        return Vec3{a._groundx, a._groundy, a._groundz};
    }
    if (const auto* p = dynamic_cast<const CPlayer*>(&o)) return Vec3{p->_groundx, p->_groundy, p->_groundz};
    if (o._Entity != NoEntity) return S.E.entity->GetPosition(o._Entity);
    return std::nullopt;
}

// The body is a sphere sized by the item's Scale. Gravity is off so that the velocity set on the
// item is not bent downward. Callers must make sure of the context and the entity first.
void FlyingBody(CItem& item) {
    GameContext& S = item.S();
    item.PO_Create(BodyTypes::Sphere, item.Scale, ECollisionGroups::Missile);
    S.E.entity->PO_EnableGravity(item._Entity, false);
}

Value TargetName(const KingFireball& b) {
    return RefName(b._target);
}
// Nil clears the target and counts as success. A refused value returns false and leaves the
// earlier target as it was.
bool SetTargetName(KingFireball& b, const Value& v) {
    if (v.IsNil()) {
        b._target.reset();
        return true;
    }
    if (!v.IsString() || !b.HasContext()) return false;
    CObject* found = b.Ctx().GObjects.Find(v.AsString());
    if (!found) return false;  // a name of nothing in the level is refused
    b._target = Ref<CObject>(found);
    return true;
}

}  // namespace

void WallPart::DeclareFields(FieldList<WallPart>& f) {
    f.Add("Damage", &WallPart::Damage).Add("BurnRange", &WallPart::BurnRange).Add("_burnt", &WallPart::_burnt);
}

void WallPart::OnApply(const CItem*) {
    if (!HasContext() || _Entity == NoEntity) return;
    FlyingBody(*this);
    WorkMaskChanged();
}

void WallPart::OnUpdate() {
    if (_burnt || !HasContext() || _Entity == NoEntity) return;
    GameContext& S = this->S();
    CPlayer* p = S.Player.get();
    if (!p || p->_died) return;
    // Ground distance and height are tested apart, so the burning zone is an upright cylinder:
    // with BurnRange 2 it reaches 2 units across the ground and 4 up or down.
    const Vec3 at = S.E.entity->GetPosition(_Entity);
    // The part runs just below the ground: the reach is measured on the ground plane, and in
    // height up to a man's size.
    if (Dist2D(at.x, at.z, p->_groundx, p->_groundz) > BurnRange || std::abs(p->_groundy - at.y) > BurnRange + 2)
        return;
    // Set before the damage is dealt, so that nothing the damage sets off can make this part burn
    // a second time.
    _burnt = true;
    DamageCall burn;
    burn.damage = Damage;
    burn.attacker = ObjOwner.get();
    burn.attackType = AttackTypes::Fire;
    burn.at = at;
    p->OnDamage(burn);
}

void KingFireball::DeclareFields(FieldList<KingFireball>& f) {
    f.Add("_enabled", &KingFireball::_enabled)
        .Custom("_target", TargetName, SetTargetName)
        .Add("_rot", &KingFireball::_rot)
        .Add("_velInitial", &KingFireball::_velInitial)
        .Add("randomizeTargetPos", &KingFireball::randomizeTargetPos)
        .Add("_lastAngle", &KingFireball::_lastAngle)
        .Add("_lastPitch", &KingFireball::_lastPitch)
        .Add("Speed", &KingFireball::Speed)
        .Add("TurnRate", &KingFireball::TurnRate)
        .Add("BurstRange", &KingFireball::BurstRange)
        .Add("ExplosionStrength", &KingFireball::ExplosionStrength)
        .Add("ExplosionRange", &KingFireball::ExplosionRange)
        .Add("Damage", &KingFireball::Damage)
        .Add("_burst", &KingFireball::_burst);
}

void KingFireball::OnApply(const CItem*) {
    if (!HasContext() || _Entity == NoEntity) return;
    FlyingBody(*this);
    OnCollisionSlot = CollisionHook::Member<CItem>(&CItem::StdOnCollision);
    WorkMaskChanged();
}

// The cases run in a fixed order: floating, end of life, no usable target, close enough to burst,
// and last the homing turn. Each of the first four returns.
void KingFireball::OnUpdate() {
    if (_burst || !HasContext() || _Entity == NoEntity) return;
    GameContext& S = this->S();
    ENTITY& ent = *S.E.entity;
    Vec3 v = ent.GetVelocity(_Entity);
    // A velocity that is not finite is taken as rest, so it cannot spread into the new heading.
    if (!Finite(v)) v = {};
    // Each update keeps nine tenths of the speed: 10 becomes 9, then 8.1, and about 3.5 after ten
    // updates. This comes before the test of TimeToLive, so a floating fireball does not burst
    // here from age.
    if (!_enabled) {
        // Floating: the upward throw slows to a hover above the hand.
        ent.SetVelocity(_Entity, grim::Scale(v, 0.9));
        return;
    }
    if (TimeToLive && *TimeToLive <= 0) {
        Burst();
        return;
    }
    const CObject* target = _target.get();
    const std::optional<Vec3> place = target ? PlaceOf(S, *target) : std::nullopt;
    const Vec3 at = ent.GetPosition(_Entity);
    if (!place || !Finite(*place) || !Finite(at)) {
        // With no place to aim at, the fireball keeps its course; one at rest is started with
        // _velInitial instead.
        ent.SetVelocity(_Entity, Length(v) > 0 ? v : grim::Scale(_velInitial, 1));
        return;
    }
    // The aim is 1.5 above the target's place, shifted sideways by a quarter of
    // randomizeTargetPos: a value of 2 moves it by 0.5 in x and -0.5 in z.
    const Vec3 aim = Add(*place, {randomizeTargetPos * 0.25, 1.5, -randomizeTargetPos * 0.25});
    const Vec3 to = Sub(aim, at);
    const double dist = Length(to);
    // With a BurstRange above 0 this also keeps the division by dist below away from zero.
    if (dist < BurstRange) {
        Burst();
        return;
    }
    // Turns the heading toward the aim by at most a step's share of TurnRate.
    const double speed = std::clamp(Speed, 0.0, 200.0);
    const Vec3 want = grim::Scale(to, 1 / dist);
    const double len = Length(v);
    // A fireball at rest has no heading to turn from, so it starts straight toward the aim.
    const Vec3 have = len > 1e-9 ? grim::Scale(v, 1 / len) : want;
    // The share of the wanted heading mixed in at each update, reckoned at 30 updates a second: a
    // TurnRate of 2.5 gives about 0.083, and 30 or more turns at once.
    const double k = std::clamp(TurnRate / 30, 0.0, 1.0);
    Vec3 dir = Add(grim::Scale(have, 1 - k), grim::Scale(want, k));
    const double dl = Length(dir);
    // Opposite headings mixed half and half cancel out, as with TurnRate 15 and the aim straight
    // behind; the wanted heading is then taken whole.
    dir = dl > 1e-9 ? grim::Scale(dir, 1 / dl) : want;
    const Vec3 nv = grim::Scale(dir, speed);
    ent.SetVelocity(_Entity, nv);
    // The angle is 0 along +z and a quarter turn along +x; the pitch is positive when climbing.
    _lastAngle = std::atan2(nv.x, nv.z);
    _lastPitch = std::atan2(nv.y, std::hypot(nv.x, nv.z));
}

bool KingFireball::OnContact(const CollisionReport& r) {
    if (_burst || !_enabled) return true;
    const CObject* owner = ObjOwner.get();
    // The owner's own body does not set the fireball off. A contact that names no entity is not
    // the owner's, so it does.
    if (owner && r.other != NoEntity && r.other == owner->_Entity) return true;
    Burst();
    return true;
}

void KingFireball::Burst() {
    if (_burst || !HasContext() || _Entity == NoEntity) return;
    // Set first, so that a contact or update arriving during the explosion finds the fireball
    // already burst and cannot explode it again.
    _burst = true;
    GameContext& S = this->S();
    const Vec3 at = S.E.entity->GetPosition(_Entity);
    std::optional<double> by;
    // The owner's entity is passed on only in a single game; otherwise the explosion gets no
    // attacker.
    if (const CObject* o = ObjOwner.get(); o && o->_Entity != NoEntity && S.Game.GMode == GModes::SingleGame)
        by = static_cast<double>(o->_Entity);
    // A position that is not finite skips the explosion and its effect, but the fireball is still
    // stopped and removed.
    if (Finite(at)) {
        Explosion2(S, at, ExplosionStrength, ExplosionRange, by, AttackTypes::Rocket, Damage);
        S.AddPFX("FX_rexplode", 1, at);
    }
    S.E.entity->SetVelocity(_Entity, {});
    S.GObjects.ToKill(this);
}

}  // namespace grim

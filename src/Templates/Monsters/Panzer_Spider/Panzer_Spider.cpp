// Panzer_Spider's state: the damage gate and the armour phases, the throw settings, the fireball
// held in the jaw and the stun, the death and its ragdoll. See Panzer_Spider.h.
#include "Templates/Monsters/Panzer_Spider/Panzer_Spider.h"

#include <cmath>
#include <numbers>

#include "Classes/CActor/ThrowVectors.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/Game/Game.h"
#include "Main/GameContext.h"
#include "Templates/Monsters/HellAngel_V3/HellAngel_V3.h"
#include "stock/BindToJoint.h"
#include "stock/Cache.h"
#include "stock/EarthQuake.h"

namespace grim {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDefaultShare = 0.25;

const Value& Entry(const Value& raw, std::string_view key) {
    const Table* t = raw.AsTable();
    return t ? t->Get(key) : NilValue();
}
// `out` is written only for a finite number, so a missing or wrong entry leaves the default that
// the caller's tunable already holds.
void ReadNumber(const Value& raw, std::string_view key, double& out) {
    const Value& v = Entry(raw, key);
    if (v.IsNumber() && std::isfinite(v.AsNumber())) out = v.AsNumber();
}
std::optional<double> Number(const Value& raw, std::string_view key) {
    const Value& v = Entry(raw, key);
    if (v.IsNumber() && std::isfinite(v.AsNumber())) return v.AsNumber();
    return std::nullopt;
}
// An empty text counts as absent, so callers never look up a template or an effect by an empty
// name.
std::optional<std::string> Text(const Value& raw, std::string_view key) {
    const Value& v = Entry(raw, key);
    if (v.IsString() && !v.AsString().empty()) return v.AsString();
    return std::nullopt;
}
// Reads {x, y, z}. The point is taken whole or not at all: one coordinate that is missing or not
// finite gives nothing.
std::optional<Vec3> Point(const Value& raw, std::string_view key) {
    const Table* t = Entry(raw, key).AsTable();
    if (!t) return std::nullopt;
    const Value &x = t->At(1), &y = t->At(2), &z = t->At(3);
    if (!x.IsNumber() || !y.IsNumber() || !z.IsNumber()) return std::nullopt;
    const Vec3 p{x.AsNumber(), y.AsNumber(), z.AsNumber()};
    if (!Finite(p) || !std::isfinite(p.y)) return std::nullopt;
    return p;
}

// The attack types that get a sound and an impact effect when they strike the armour;
// CustomOnDamage handles the stake apart from them.
bool IsFeedbackType(int t) {
    return t == AttackTypes::Shotgun || t == AttackTypes::MiniGun || t == AttackTypes::Grimvane ||
           t == AttackTypes::Rifle || t == AttackTypes::GrimvaneRotor || t == AttackTypes::Shuriken;
}

}  // namespace

Panzer_Spider::Panzer_Spider() {
    // The ending row must be set here, because BossActor::OnInitTemplate checks DeathTimer against
    // it.
    ending = EndingOf("Panzer_Spider");
    _CustomAiStates.emplace_back(std::make_unique<IdleSpiderGoal>());
    _CustomAiStates.emplace_back(std::make_unique<SpiderPhase2Goal>());
}

void Panzer_Spider::DeclareFields(FieldList<Panzer_Spider>& f) {
    f.Add("_phase", &Panzer_Spider::_phase)
        .Add("_phaseCounter", &Panzer_Spider::_phaseCounter)
        .Add("_immPFX", &Panzer_Spider::_immPFX)
        .Add("_sndloop", &Panzer_Spider::_sndloop)
        .Add("_delayShock", &Panzer_Spider::_delayShock)
        .Add("_doDeath", &Panzer_Spider::_doDeath)
        .Add("_deathDone", &Panzer_Spider::_deathDone)
        .Add("_chargeFX", &Panzer_Spider::_chargeFX)
        .Add("_walkDamage", &Panzer_Spider::_walkDamage)
        .Add("_flameFX", &Panzer_Spider::_flameFX)
        .Add("_flameStart", &Panzer_Spider::_flameStart)
        .Add("_flameEnd", &Panzer_Spider::_flameEnd)
        .Add("fisrtPhaseHP", &Panzer_Spider::fisrtPhaseHP)
        .Add("StompTimeOut", &Panzer_Spider::StompTimeOut)
        .Add("StompRange", &Panzer_Spider::StompRange)
        .Add("CameraM", &Panzer_Spider::CameraM)
        .Add("ShockWave", &Panzer_Spider::ShockWave);
}

void Panzer_Spider::DeclareMethods(MethodList<Panzer_Spider>& m) {
    m.Add("Shockwave", [](Panzer_Spider& a, std::span<const Value>) { a.Shockwave(); })
        .Add("Stomp",
             [](Panzer_Spider& a, std::span<const Value> args) {
                 // Arguments come from the data's events, so they are checked one by one: no joint
                 // gives an empty name, and a factor that is missing or not finite becomes 1.
                 const std::string joint = !args.empty() && args[0].IsString() ? args[0].AsString() : std::string();
                 double factor = args.size() > 1 && args[1].IsNumber() ? args[1].AsNumber() : 1.0;
                 if (!std::isfinite(factor)) factor = 1.0;
                 a.Stomp(joint, factor);
             })
        .Add("StartFlame", [](Panzer_Spider& a, std::span<const Value>) { a.StartFlame(); })
        .Add("CheckFlame", [](Panzer_Spider& a, std::span<const Value>) { a.CheckFlame(); })
        .Add("EndFlame", [](Panzer_Spider& a, std::span<const Value>) { a.EndFlame(); })
        .Add("CheckDamageFromAtak4", [](Panzer_Spider& a, std::span<const Value>) { a.CheckDamageFromAtak4(); })
        .Add("TakeToThrowCustom", [](Panzer_Spider& a, std::span<const Value>) { a.TakeToThrowCustom(); })
        .Add("FireBallHit", [](Panzer_Spider& a, std::span<const Value>) { a.FireBallHit(); });
}

void Panzer_Spider::Log(const std::string& line) const {
    if (HasContext()) Ctx().E.sys->Log("Panzer_Spider '" + (_Name.empty() ? BaseObj : _Name) + "': " + line);
}

// ---- making the spider ----

void Panzer_Spider::OnInitTemplate() {
    // The base's work comes first: it gives the brain, reads `_actions` and checks the ending.
    // Binding this class's own hook replaces the base's, so the call must be made here.
    BossActor::OnInitTemplate();
    _phase = 0;
    // The counter starts at 1, not 0, so that the first armour phase lies one share below full
    // health; at 0 the bound would be full health itself.
    _phaseCounter = 1;

    // The share between two armour steps: a share of 0 or less would give an armour phase at
    // every hit without end, one above 1 a health below 0 in the first armour phase.
    if (!fisrtPhaseHP || !std::isfinite(*fisrtPhaseHP) || *fisrtPhaseHP <= 0 || *fisrtPhaseHP > 1) {
        // The text is cut to four characters, so 0.250000 is logged as 0.25.
        Log("fisrtPhaseHP is no number above 0 and at most 1; the share " + std::to_string(kDefaultShare).substr(0, 4) +
            " is taken");
        phaseShare = kDefaultShare;
    } else {
        phaseShare = *fisrtPhaseHP;
    }

    SpiderTunables& t = tune;
    const Value& sw = ShockWave;
    // From here on the data are copied into `tune`, and an entry that is absent or unusable leaves
    // that tunable's own default. The fight then reads `tune` instead of looking into the data's
    // tables at each use.
    t.FXwhenHit = Text(sw, "FXwhenHit");
    t.HitDecal = Text(sw, "HitDecal");
    ReadNumber(sw, "eqTimeOut", t.eqTimeOut);
    ReadNumber(sw, "eqRange", t.eqRange);
    ReadNumber(sw, "eqCameraMove", t.eqCameraMove);
    ReadNumber(sw, "range", t.range);
    ReadNumber(sw, "damage", t.damage);
    ReadNumber(sw, "playerHitStr", t.playerHitStr);
    ReadNumber(sw, "explosionStren", t.explosionStren);
    if (StompTimeOut && std::isfinite(*StompTimeOut)) t.StompTimeOut = *StompTimeOut;
    if (StompRange && std::isfinite(*StompRange)) t.StompRange = *StompRange;
    if (CameraM && std::isfinite(*CameraM)) t.CameraM = *CameraM;

    if (AiParams) {
        const Value& ai = AiParams->raw;
        ReadNumber(ai, "explosionWhenWalkStreng", t.explosionWhenWalkStreng);
        ReadNumber(ai, "explosionWhenWalkRange", t.explosionWhenWalkRange);
        ReadNumber(ai, "explosionWhenWalkDamage", t.explosionWhenWalkDamage);
        ReadNumber(ai, "explosionWhenfStreng", t.explosionWhenfStreng);
        t.walkDecal = Text(ai, "walkDecal");
        ReadNumber(ai, "eatRange", t.eatRange);
        ReadNumber(ai, "eatDamage", t.eatDamage);
        ReadNumber(ai, "fireDamage", t.fireDamage);
        ReadNumber(ai, "farAttackRange", t.farAttackRange);
        ReadNumber(ai, "closeAttackRange", t.closeAttackRange);
        ReadNumber(ai, "minTimeBetweenAttacksWhenFar", t.minTimeBetweenAttacksWhenFar);
        ReadNumber(ai, "minTimeBetweenAttacksWhenClose", t.minTimeBetweenAttacksWhenClose);
        ReadNumber(ai, "minTimeBetweenAttacks2ndPhase", t.minTimeBetweenAttacks2ndPhase);
        ReadNumber(ai, "viewAngle", t.viewAngle);
        t.stopAfterWalking = Number(ai, "stopAfterWalking");
        if (const Table* w = Entry(ai, "stopAfterWalkingTime").AsTable()) {
            const Value &a = w->At(1), &b = w->At(2);
            const auto lo = a.IsNumber() ? WholeNumber<int>(a.AsNumber()) : std::nullopt;
            const auto hi = b.IsNumber() ? WholeNumber<int>(b.AsNumber()) : std::nullopt;
            // Both bounds are taken together or neither is, so the minimum can never end up above
            // the maximum. {30, 60} is taken; {60, 30} is logged and ignored.
            if (lo && hi && *lo >= 0 && *hi >= *lo && *hi <= 100000) {
                t.stopAfterWalkingMin = *lo;
                t.stopAfterWalkingMax = *hi;
            } else {
                Log("stopAfterWalkingTime is no pair of whole steps from 0 up; the pause keeps its own bounds");
            }
        }
        t.walkAreaRandom = Entry(ai, "walkAreaRandom").Truthy();
        t.ThrowableItem2 = Text(ai, "ThrowableItem2");
        t.throwVelocityFireball = Number(ai, "throwVelocityFireball");
        t.throwVelocityRockets = Number(ai, "throwVelocityRockets");
        t.homingF = Number(ai, "homingMissileAngleChangeSpeedF");
        t.homingR = Number(ai, "homingMissileAngleChangeSpeedR");
        t.throwItemBindToOffsetFireball = Point(ai, "throwItemBindToOffsetFireball");
        ReadNumber(ai, "shockTime", t.shockTime);
        // FireBallHit counts the stun from this number and draws up to a tenth of it on top, so it
        // must be 0 or more; 100000 is the upper limit.
        if (!(t.shockTime >= 0) || t.shockTime > 100000) {
            Log("shockTime is no number of steps from 0 up; 90 is taken");
            t.shockTime = 90;
        }
    }
    // Only a missing entry is told here. Whether the named template exists is found at the first
    // hit, in FireballTemplateKnown.
    if (!t.ThrowableItem2) Log("no ThrowableItem2 in AiParams: no fireball can stun it, so it takes no armour phase");

    const Value& pd = Entry(s_SubClass->raw, "ParticlesDefinitions");
    const Value& flame = Entry(pd, "flame");
    if (auto pfx = Text(flame, "pfx")) t.flamePfx = *pfx;
    ReadNumber(flame, "size", t.flameSize);
    if (auto p = Point(flame, "pos1Offset")) t.flamePos1 = *p;
    if (auto p = Point(flame, "pos2Offset")) t.flamePos2 = *p;

    // The death blow comes only from "atak1"'s Shockwave event.
    bool shockwave = false;
    if (auto it = s_SubClass->Animations.find("atak1"); it != s_SubClass->Animations.end()) {
        // The flag stays set once an event matches, so the place of Shockwave among the events
        // does not matter.
        for (const AnimEvent& e : it->second.events) shockwave = shockwave || e.method == "Shockwave";
    }
    if (!shockwave) Log("its animation \"atak1\" has no Shockwave event: the death blow would never come");
}

bool Panzer_Spider::FireballTemplateKnown() {
    // The answer is worked out once and kept, so the log line for a missing template appears once
    // and not at every hit. The first call needs a context: without one, the kept answer would be
    // no.
    if (!fireballKnown) {
        fireballKnown = tune.ThrowableItem2 && HasContext() && Ctx().Templates.Find(*tune.ThrowableItem2) != nullptr;
        if (!*fireballKnown && tune.ThrowableItem2)
            Log("the fireball template '" + *tune.ThrowableItem2 +
                "' is missing: no fireball can stun it, so it takes no armour phase");
    }
    return *fireballKnown;
}

void Panzer_Spider::OnPrecache() {
    // Called on the template, which has read none of its tunables: the data are read here, and
    // nothing is kept that a spider made from the template would copy.
    if (!HasContext()) return;
    Precache& cache = GameCtx(*this).GetPrecache();
    // The entries are read straight from the data with the same rules as in OnInitTemplate, so an
    // empty text is not precached.
    if (auto decal = Text(ShockWave, "HitDecal")) cache.PrecacheDecal(*decal);
    if (auto fx = Text(ShockWave, "FXwhenHit")) cache.PrecacheActor(*fx);
    if (AiParams) {
        if (auto fireball = Text(AiParams->raw, "ThrowableItem2")) cache.PrecacheItem(*fireball);
    }
}

void Panzer_Spider::OnCreateEntity() {
    _walkWithAngle = true;
    disbleRotWhenStartWalk = true;
    _panzer = true;
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    WriteBossCompass(S.Game, CompassSlot::Spider);
    // The health at this moment serves as both value and maximum, so the bar starts full.
    SetBossBar(S.Game, Health, Health);
    // The bar and the compass are set even without an entity; only the joint lookups below need
    // the model.
    if (_Entity == NoEntity) return;
    const MDL& mdl = *S.E.mdl;
    // The last slot follows the joint named in the data, or "root" when the data name none.
    const std::string dataJoint = AiParams && AiParams->throwItemBindTo ? *AiParams->throwItemBindTo : "root";
    const std::array<std::string, kJointSlots> names = {"k_sz",    "root",    "leg_1_3", "leg_2_3",
                                                        "leg_3_3", "leg_4_3", "k_sz",    dataJoint};
    for (int i = 0; i < kJointSlots; ++i) {
        joints_[i] = mdl.GetJointIndex(_Entity, names[i]);
        // From slot kThrowOpen on, a missing joint is logged only when its name differs from that
        // of the kRoot slot, so the default "root" in the last slot adds no second line about the
        // same joint.
        if (joints_[i] < 0 && (i < kThrowOpen || names[i] != names[kRoot]))
            Log("its model '" + Model + "' lacks the joint '" + names[i] + "'; the entity's origin stands for it");
    }
}

// ---- the damage gate ----

double Panzer_Spider::PhaseBound() const {
    // Each armour phase finished lowers the bound by one share of full health. With a share of
    // 0.25 and a maximum of 1000 the bounds are 750, 500, 250 and 0 for counters 1 to 4. Without a
    // recorded maximum the present health is used.
    const double max = _HealthMax.value_or(Health);
    return (1.0 - _phaseCounter * phaseShare) * max;
}

DamageOverride Panzer_Spider::CustomOnDamage(int, Vec3 at, CObject* attacker, double damage, int attackType,
                                             Vec3 normal) {
    // `cancel` makes the hit do no damage, while an empty answer lets it through with its own
    // amount. The gate below chooses between the two by the phase, the stun and the state of the
    // death.
    constexpr DamageOverride cancel{.skip = true, .damage = std::nullopt};
    // Tested before the feedback, so the spider's own attacks and Step damage make neither sound
    // nor effect.
    if (attackType == AttackTypes::Step || attacker == this) return cancel;
    if (!HasContext()) return {};
    GameContext& S = GameCtx(*this);

    // Feedback.
    if (_phase == 1) {
        if (IsFeedbackType(attackType)) {
            PlaySoundHit("hit");
            // A point of all zeros is taken as no point given; the sound is played, but the effect
            // has no place to stand.
            const bool hasPoint = at.x != 0 || at.y != 0 || at.z != 0;
            if (hasPoint && Finite(at) && std::isfinite(at.y)) {
                const bool hasNormal = normal.x != 0 || normal.y != 0 || normal.z != 0;
                const ParticleDefinition* def = nullptr;
                if (auto it = s_SubClass->ParticlesDefinitions.find("hitImmortal");
                    it != s_SubClass->ParticlesDefinitions.end())
                    def = &it->second;
                if (def) {
                    if (hasNormal) {
                        // The normal is turned round before it is passed on as the effect's
                        // direction; without a normal the effect is made with no direction at all.
                        S.AddPFX(def->pfx, def->scale.value_or(1), at, std::nullopt, grim::Scale(normal, -1));
                    } else {
                        S.AddPFX(def->pfx, def->scale.value_or(1), at);
                    }
                }
            }
        } else if (attackType == AttackTypes::Stake) {
            // The drawn number becomes part of the sound's name, so the sound varies between hits.
            const int n = DrawWhole(S.Rng, 1, 3);
            char name[32];
            std::snprintf(name, sizeof name, "impacts/stake-shield%d", n);
            S.PlaySound3D(name, at, 12, 36);
        }
    } else {
        PlaySoundHit("hit2");
    }

    // This test must come before the one on `_doDeath`: nothing here clears `_doDeath`, so in the
    // other order the blow that ends the fight would be refused too.
    if (_deathDone.value_or(false)) return {};
    // Between the end of the last armour and the death itself, no hit may change the health.
    if (_doDeath.value_or(false)) return cancel;

    if (_phase == 0) {
        // Only a fireball's stun opens the armour, so without its template an armour phase could
        // never end. Damage then passes as for a plain actor.
        if (!FireballTemplateKnown()) return {};
        const double bound = PhaseBound();
        // Tests the health that the hit would leave. With a bound of 750 and a health of 800, a
        // hit of 50 leaves 750 and passes, while a hit of 100 would leave 700 and starts the
        // armour instead.
        if (Health - damage < bound) {
            EnterArmour(bound);
            return cancel;
        }
        return {};
    }
    // The armour opens only to Tank damage, and only while FireBallHit's stun is set. The test
    // asks whether `_delayShock` holds a value, not how large it is.
    if (attackType == AttackTypes::Tank && _delayShock) {
        if (EndArmour(damage)) return cancel;
        // The armour has ended and health is left, so this same hit also does its damage.
        return {};
    }
    return cancel;
}

void Panzer_Spider::EnterArmour(double bound) {
    // Phase, throw settings and health are set before the first return, so the armour holds even
    // when no effect can be shown.
    _phase = 1;
    AddPFX("AB");
    SetThrowSettings(true);
    // Health is put just above the bound and the hit that led here is cancelled: a hit from 800 to
    // 700 with a bound of 750 leaves 751. However strong the hit, it cannot skip an armour phase.
    Health = bound + 1;
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    // Effects left from an earlier phase are released before the list is filled again, so none is
    // lost without a handle.
    for (EntityHandle fx : _immPFX) S.E.entity->Release(fx);
    _immPFX.clear();
    auto def = s_SubClass->ParticlesDefinitions.find("isImmortal");
    if (def == s_SubClass->ParticlesDefinitions.end() || !s_SubClass->DeathJoints) return;
    for (const std::string& joint : *s_SubClass->DeathJoints) {
        // One effect for each of the data's death joints, made at the joint and then registered as
        // the spider's child there. The handles are kept because EndArmour must release them.
        const EntityHandle fx = S.AddPFX(def->second.pfx, def->second.scale.value_or(1), GetJointPos(joint));
        if (fx == NoEntity) continue;
        S.E.entity->RegisterChild(_Entity, fx, false, S.E.mdl->GetJointIndex(_Entity, joint));
        _immPFX.push_back(fx);
    }
}

bool Panzer_Spider::EndArmour(double damage) {
    // The stun is used up by this hit, so the next armour phase needs a fireball of its own.
    _delayShock.reset();
    SetThrowSettings(false);
    // Raised before the phase goes back to 0, so that the next hit is measured against the lower
    // bound. Left as it was, the armour would come back almost at once.
    ++_phaseCounter;
    if (HasContext()) {
        ENTITY& ent = *Ctx().E.entity;
        for (EntityHandle fx : _immPFX) ent.Release(fx);
        ent.Release(_sndloop);
    }
    _immPFX.clear();
    // The handle is cleared after its release so that the stun's loop is not released again later.
    _sndloop = NoEntity;
    _phase = 0;
    // Health is not lowered here. With 751 left, a hit of 100 answers false and the caller lets it
    // through, leaving 651. With 1 left, after a bound of 0, the same hit sets `_doDeath` and is
    // cancelled, so the death waits for its own blow.
    if (Health - damage > 0) {
        PlaySoundHit("hit2");
        return false;
    }
    _doDeath = true;
    return true;
}

void Panzer_Spider::SetThrowSettings(bool armour) {
    if (!AiParams) return;
    // The spider's own copy: the template's record stays as the data gave it.
    auto own = std::make_shared<ActorAiParams>(*AiParams);
    // Copying the record alone could leave its raw table shared with the template; the deep copy
    // lets the Set calls below change this spider only.
    own->raw = own->raw.DeepCopy();
    Table* raw = own->raw.AsTable();
    // In armour it throws the fireball from "k_sz", otherwise rockets from "root"; the homing
    // speed, the velocity, the allowed angles and the offset change together with the joint.
    const std::optional<double> homing = armour ? tune.homingF : tune.homingR;
    own->throwItemBindTo = armour ? "k_sz" : "root";
    own->throwMaxAngleYawDiff = armour ? 30 : 5;
    own->throwMaxAnglePitchDiff = armour ? 30 : 5;
    own->throwVelocity = armour ? tune.throwVelocityFireball : tune.throwVelocityRockets;
    own->throwItemBindToOffset = armour ? tune.throwItemBindToOffsetFireball : std::nullopt;
    // The same settings are written to the raw table as well, so code that reads the typed fields
    // and code that reads the raw data see equal values. A tunable that the data lack is written
    // as nil, which removes the other weapon's value.
    if (raw) {
        raw->Set("throwItemBindTo", Value(*own->throwItemBindTo));
        raw->Set("throwMaxAngleYawDiff", Value(*own->throwMaxAngleYawDiff));
        raw->Set("throwMaxAnglePitchDiff", Value(*own->throwMaxAnglePitchDiff));
        raw->Set("throwVelocity", own->throwVelocity ? Value(*own->throwVelocity) : Value());
        raw->Set("homingMissileAngleChangeSpeed", homing ? Value(*homing) : Value());
        raw->Set("throwItemBindToOffset", own->throwItemBindToOffset ? ToValue(*own->throwItemBindToOffset) : Value());
    }
    // The new record is put in place only when complete. A reference taken into the old AiParams
    // before this call no longer shows the spider's settings.
    AiParams = std::move(own);
}

// ---- the fireball ----

void Panzer_Spider::TakeToThrowCustom() {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    const std::string key = tune.ThrowableItem2.value_or(std::string());
    // No name and an unknown name end the same way: nothing is cloned, and a ball already in the
    // jaw stays there.
    auto made = key.empty() ? nullptr : S.Templates.CloneTemplate(key);
    if (!made) {
        Log("TakeToThrowCustom without the fireball template '" + key + "'; nothing is taken");
        return;
    }
    made->SetContext(&S);
    made->ObjOwner = Ref<CObject>(this);
    const std::string joint = AiParams && AiParams->throwItemBindTo ? *AiParams->throwItemBindTo : "k_sz";
    const Vec3 offset = tune.throwItemBindToOffsetFireball.value_or(Vec3{});
    const Vec3 at = S.E.mdl->TransformPointByJoint(_Entity, S.E.mdl->GetJointIndex(_Entity, joint), offset);
    // The position is set before Apply, so the ball does not start at the template's own place. A
    // point that is not finite is left out.
    if (Finite(at) && std::isfinite(at.y)) made->SetField("Pos", ToValue(at));
    CObject* obj = S.GObjects.Add(S.TempObjName(), std::move(made));
    obj->Apply();
    obj->Synchronize(0);

    // The new ball is already in the registry when the old one is marked to be killed, together
    // with the process that held it to the joint. Both references are then replaced.
    if (CObject* old = _objTakenToThrow.get(); old && old != obj) S.GObjects.ToKill(old);
    if (CObject* proc = _proc.get()) S.GObjects.ToKill(proc);
    _objTakenToThrow = Ref<CObject>(obj);

    auto bind = std::make_unique<PBindToJoint>();
    bind->SetContext(&S);
    // Comes after Apply, because the binding needs the ball's own entity. It uses the joint and
    // offset from which the start point was worked out, so the ball does not jump when the binding
    // takes over.
    bind->New(obj->_Entity, _Entity, joint, offset);
    bind->Tick2(0);
    _proc = Ref<CObject>(S.AddObject(std::move(bind), 1, {}, {}, true));
    if (AiParams && AiParams->hideMesh) S.E.impact->SetMeshVisibility(_Entity, *AiParams->hideMesh, false);
    // The old charge effect is released before its handle is overwritten, since nothing else keeps
    // it.
    S.E.entity->Release(_chargeFX);
    _chargeFX = BindFX("charge");
    AddPFX("chargeFlash", std::nullopt, at);
}

void Panzer_Spider::FireBallHit() {
    // Only a ball still held can stun. OnThrow leaves `_objTakenToThrow` set, and this method
    // clears it, so one ball stuns once.
    if (!_objTakenToThrow.get() || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    // The binding is ended so that nothing goes on holding the ball to the jaw.
    if (CObject* proc = _proc.get()) S.GObjects.ToKill(proc);
    _proc.reset();
    SetIdle();
    // The stun lasts the set time plus up to a tenth more: a shockTime of 90 gives 90 to 99 steps.
    // While this value is set, CustomOnDamage lets Tank damage end the armour.
    _delayShock = tune.shockTime + S.FRand(0, 0.1 * tune.shockTime);
    PlayRandomSound2D(Value("shutdown"));
    // The handle of the looping sound is kept because EndArmour has to release it.
    _sndloop = BindRandomSound(Value("stunned"), std::nullopt, std::nullopt, Value(GetAnyJoint()), false, true);
    S.E.entity->Release(_chargeFX);
    _chargeFX = NoEntity;
    // Only the reference is dropped; the ball itself is not killed here.
    _objTakenToThrow.reset();
}

void Panzer_Spider::OnThrow(Vec3 velocity, double yaw, std::optional<double> pitch) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (CObject* obj = _objTakenToThrow.get()) {
        // The flight data are handed over as fields by name, so the same code serves any thrown
        // object. The target is passed as the player's name, and is not set when there is no
        // player.
        obj->SetField("_selfSpeed", ToValue(velocity));
        if (CPlayer* p = S.Player.get()) obj->SetField("_target", Value(p->_Name));
        // The yaw is passed on turned by half a turn: a throw at yaw 0 gives pi.
        obj->SetField("_lastAngle", yaw + kPi);
        obj->SetField("_lastPitch", pitch ? Value(*pitch) : Value());
        // The shot effect belongs to the throws outside the armour. It needs the object's entity
        // for its position and is turned by the spider's own angle.
        if (_phase == 0 && obj->_Entity != NoEntity) {
            auto it = s_SubClass->ParticlesDefinitions.find("shot");
            if (it != s_SubClass->ParticlesDefinitions.end())
                S.AddPFX(it->second.pfx, it->second.scale.value_or(1), S.E.entity->GetPosition(obj->_Entity),
                         QuatFromEuler(0, kPi / 2 - angle, kPi / 2));
        }
    }
    // Done whether or not an object was held, so the charge effect never outlasts the throw.
    S.E.entity->Release(_chargeFX);
    _chargeFX = NoEntity;
}

// ---- the death ----

void Panzer_Spider::CustomOnDeathAfterRagdoll() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    double v[6];
    for (double& c : v) c = S.FRand(-3, 3);
    if (_Entity != NoEntity && S.E.body) {
        BODY& body = *S.E.body;
        // The engine's call takes the linear part; the turning part is drawn all the same, so
        // that the draws that follow stay where they are.
        body.ApplyVelocitiesToAllJoints(_Entity, {v[0], v[1], v[2]});
        const ActorSubClass& sub = *s_SubClass;
        // The blast's centre is raised above Pos by the data's own height; entries that the data
        // lack count as 0.
        body.RagdollSelfExplosion(_Entity, Add(Pos, {0, sub.GibExplosionDeltaY.value_or(0), 0}),
                                  sub.GibExplosionStrength.value_or(0), sub.GibExplosionRange.value_or(0));
        body.SetRagdollAngularDamping(_Entity, 0.4);
        body.SetRagdollLinearDamping(_Entity, 0.1);
    }
    if (auto* eq = dynamic_cast<EarthQuake*>(S.Game._EarthQuakeProc.get()))
        eq->Add(Pos, 3 * tune.eqTimeOut, 1.8 * tune.eqRange, 1.2 * tune.eqCameraMove, 1.2 * tune.eqCameraMove, 1.0);
    BindRandomSound(Value("deathVoice"));
    // The spider may die in the middle of its flame attack, so the flame is ended here too.
    EndFlame();
    ClearBossBar(S.Game);
    ClearBossCompass(S.Game);
    // This boss's countdown is 0, so demon mode starts on the first EndingStep after this call.
    StartEndingCountdown();
}

void Panzer_Spider::StdRagdollOnCollision(const CollisionReport& r) {
    if (!HasContext() || !Ctx().E.body) return;
    GameContext& S = GameCtx(*this);
    // The report names a physics body, while the table of sounds is kept by joint, so the body is
    // first turned into its joint.
    const int joint = S.E.body->GetJointFromHavokBody(_Entity, r.ownBody);
    auto it = _raggDollPrecomputedCollData.find(joint);
    // Parts that have no entry in the table, or belong to no joint, give neither effect nor sound.
    if (joint == -1 || it == _raggDollPrecomputedCollData.end()) return;
    AddPFX("but", 0.6, r.at);
    // A frozen body has one sound for all its parts, which takes the place of the joint's own.
    if (_frozen.value_or(false)) {
        S.E.sound->Play3D("frozenSplash", r.at, 10, 50);
    } else if (it->second.first) {
        S.E.sound->Play3D(*it->second.first, r.at, 10, 50);
    }
}

}  // namespace grim

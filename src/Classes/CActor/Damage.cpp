// CActor's damage and death: the damage entry with the card, frozen and cheat rules and the
// template's hooks, infighting, the hit reaction and blood; the death sequence with the body
// count; damage to a dead body and the rings it drops; the dead actor's steps until its body
// ends with its soul and its burst; death zones and freezing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Classes/CActor/CActor.h"
#include "Classes/CActor/FrozenObject.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Classes/CWeapon/CWeapon.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "stock/Kit.h"

namespace grim {

namespace {

bool IsExplosive(int type) {
    return type == AttackTypes::Explosion || type == AttackTypes::Rocket || type == AttackTypes::Grenade ||
           type == AttackTypes::GrimvaneRotor;
}

// Where an object stands: an actor's position, else its entity's.
Vec3 PositionOf(const CObject& o) {
    if (o.IsActor()) return static_cast<const CActor&>(o).Pos;
    return o.HasContext() && o._Entity != NoEntity ? o.Ctx().E.entity->GetPosition(o._Entity) : Vec3{};
}

// A number of the table, when it holds a finite one.
std::optional<double> NumberOf(const Table* t, std::string_view key) {
    if (!t) return std::nullopt;
    const Value& v = t->Get(key);
    if (v.IsNumber() && std::isfinite(v.AsNumber())) return v.AsNumber();
    return std::nullopt;
}

}  // namespace

void CActor::DeclareDamageFields(FieldList<CActor>& f) {
    f.Add("Immortal", &CActor::Immortal)
        .Add("NotCountable", &CActor::NotCountable)
        .Add("disableFreeze", &CActor::disableFreeze)
        .Add("stakeCanHitNotLinkedJoint", &CActor::stakeCanHitNotLinkedJoint)
        .Add("DontTestRootLink", &CActor::DontTestRootLink)
        .Add("_hitByGrimCount", &CActor::_hitByGrimCount)
        .Add("_treasuresGained", &CActor::_treasuresGained)
        .Add("notBleeding", &CActor::notBleeding)
        .Add("disableRotateHeadToZero", &CActor::disableRotateHeadToZero)
        .Add("deathBlendTime", &CActor::deathBlendTime)
        .Add("minimumTimeBetweenHitAnimation", &CActor::minimumTimeBetweenHitAnimation)
        .Add("forceMonsterCanAttackAnotherMonsterChance", &CActor::forceMonsterCanAttackAnotherMonsterChance)
        .Add("RagdollCollDamage", &CActor::RagdollCollDamage)
        .Add("_forceGibExplosionStrength", &CActor::_forceGibExplosionStrength)
        .Add("_disableGibSound", &CActor::_disableGibSound)
        .Add("_forceGibFX", &CActor::_forceGibFX)
        .Add("_gibbedByDemon", &CActor::_gibbedByDemon)
        .Add("_diedByAttackType", &CActor::_diedByAttackType)
        .Custom(
            "_deathTimer", [](const CActor& a) { return ToValue(a.DeathTimerLeft()); },
            [](CActor& a, const Value& v) {
                a.WakeCorpse();
                return FromValue(v, a._deathTimer);
            })
        .Add("_hitDelaySND", &CActor::_hitDelaySND)
        .Add("_inertiaTensorDelayedEnable", &CActor::_inertiaTensorDelayedEnable)
        .Add("_ragdollShockTime", &CActor::_ragdollShockTime)
        .Add("_shakeStr", &CActor::_shakeStr)
        .Add("_shakeStrUp", &CActor::_shakeStrUp)
        .Add("_shakeJoint", &CActor::_shakeJoint)
        .Add("_enableMovedByExplosions", &CActor::_enableMovedByExplosions);
}

unsigned CActor::Answers() const {
    return AnswersDamage | AnswersDeathZone | (_ragdollCollisions ? AnswersCollision : 0u);
}

void CActor::OnDamage(const DamageCall& call) {
    // A damage that is no number, or a hit point that is none, must not reach health or effects.
    if (!std::isfinite(call.damage) || !HasContext()) return;
    WorkMaskChanged();  // a hit wakes an idle actor: it may die, be stunned or turn on its attacker
    WakeCorpse();       // and a body: it may shake, burst or turn into gibs
    DamageCall hit = call;
    if (hit.at && !Finite(*hit.at)) hit.at.reset();
    if (hit.normal && !Finite(*hit.normal)) hit.normal.reset();
    if (Immortal) return;
    GameContext& S = GameCtx(*this);
    const bool frozen = _frozen.value_or(false);
    if (frozen && _died && !_gibbed.value_or(false) && enableGibWhenHPBelow) CreateGib();
    double damage = hit.damage;
    if (!_died) {
        if (S.Game.Cheat_WeakEnemies) Health = 1;
        if (S.Game.WeakEnemies && !IsBoss) Health = 1;
        // A death a hook cancelled leaves health at or below 0: three times nothing, not less.
        if (frozen) damage = std::max(Health, 0.0) * 3;
        CPlayer* player = S.Player.get();
        if (player && hit.attacker == player) {
            damage *= S.Game.DamageFactor;
            if (S.Game.StealHealth && player->Health < 250 && !IsBoss && !NotCountable)
                player->Health = std::min(player->Health + damage * 0.025, 250.0);
        }
        if (S.Game.ConfuseEnemies && hit.attacker && hit.attacker->IsActor()) {
            CAiBrain* theirs = static_cast<CActor*>(hit.attacker)->Brain();
            if (theirs && theirs->_lockedEnemy.get() == this) damage *= 4;
        }
        // The card factors can carry a huge damage past what a number holds: it is the largest
        // amount there is, so that it still kills (or heals, when negative).
        if (std::isinf(damage)) damage = std::copysign(std::numeric_limits<double>::max(), damage);
        if (std::isnan(damage)) return;
        const bool outOfLevel = hit.attackType == AttackTypes::OutOfLevel;
        if (auto hook = ActorHooks().CustomOnDamage) {
            const DamageOverride r = hook(*this, hit.body.value_or(-1), hit.at.value_or(Vec3{}), hit.attacker, damage,
                                          hit.attackType.value_or(0), hit.normal.value_or(Vec3{}));
            if (r.skip && !outOfLevel) return;
            if (r.damage && std::isfinite(*r.damage)) damage = *r.damage;
        }
        Health -= damage;
        if (CAiBrain* b = Brain(); b && AIenabled) {
            b->_lastDamageTime = b->_currentTime;
            b->r_lastDamageWho = Ref<CObject>(hit.attacker);
        }
        if (Health <= 0) {
            if (!Die(hit)) return;
        } else {
            Infighting(hit.attacker);
            HitReaction(hit, damage);
        }
    } else if (hit.attackType && !_gibbed.value_or(false)) {
        _HealthAfterDeath = _HealthAfterDeath.value_or(0) - damage;
        if (enableGibWhenHPBelow && IsExplosive(*hit.attackType) && *_HealthAfterDeath < *enableGibWhenHPBelow) {
            CreateGib();
            if (_gibbed.value_or(false)) RingDrop();
        }
    }
    Bleed(hit);
}

bool CActor::Die(const DamageCall& hit) {
    GameContext& S = GameCtx(*this);
    ENTITY& ent = *S.E.entity;
    const bool outOfLevel = hit.attackType == AttackTypes::OutOfLevel;
    if (auto hook = ActorHooks().CustomOnDeath; hook && hook(*this, hit.attacker) && !outOfLevel) return false;
    ent.Release(_trail);
    _trail = NoEntity;
    EndTrailSword();
    if (auto hook = ActorHooks().EndTrailSword2) hook(*this);
    // The carried throwable gets its body back and falls where the hand let it go.
    if (CObject* carried = _objTakenToThrow.get(); carried && carried->_Entity != NoEntity)
        ent.PO_Enable(carried->_Entity, true);
    _objTakenToThrow.reset();
    StopLastSound();
    StopSoundHitBinded();
    if (CObject* p = _proc.get()) S.GObjects.ToKill(p);
    _proc.reset();
    ReleaseProcBind(true);
    ent.Release(_fx);
    _fx = NoEntity;
    _sndHitId = NoSound;
    if (!NotCountable && !_died) {
        S.Game.BodyCountTotal += 1;
        S.GObjects.Actors([&](CObject& o) {
            auto& a = static_cast<CActor&>(o);
            if (a.Model != "preacher" || !a.AiParams || !a.AiParams->immortalBodiesCounter ||
                *a.AiParams->immortalBodiesCounter < 0)
                return;
            if (auto hook = a.ActorHooks().SomeoneDied) hook(a, *this);
        });
        if (S.Game.IsDemon) S.Game.KilledInDemonMode += 1;
    }
    // An actor that its template already marked dead (the out-of-level guard) keeps the death
    // timer the template gave it.
    const bool markedDead = _died && _deathTimer;
    _died = true;
    _diedByAttackType = hit.attackType;
    for (EntityHandle fx : _pfxWhenFrozen) ent.Release(fx);
    _pfxWhenFrozen.clear();
    if (!markedDead) {
        _deathTimer = std::isfinite(DeathTimer) ? DeathTimer : 100.0;
        if (*_deathTimer > 10) _deathTimer = *_deathTimer * S.FRand(1.0, 1.2);
    }
    if (!Killed()) {
        Stop();
        EnableRagdoll(true, true);
        if (s_SubClass->SoundsDefinitions.contains("death") && !_disableDeathSounds.value_or(false))
            BindRandomSound(Value("death"), {}, {}, Value(GetAnyJoint()));
    }
    if (hit.attackType == AttackTypes::Electro) Electrize();
    Health = 0;
    if (auto hook = ActorHooks().CustomOnDeathAfterRagdoll) hook(*this);
    return true;
}

void CActor::ReleaseProcBind(bool kill) {
    CObject* p = _procBind.get();
    if (p && HasContext()) {
        const Value target = p->GetField("_targetEntity");
        // Only a whole handle is one: a fraction must not release the entity below it. An entity
        // that a world object stands on is that object's, never the actor's to release.
        const double n = target.IsNumber() ? target.AsNumber() : 0;
        if (n >= 1 && n < 9e15 && std::floor(n) == n) {
            const auto handle = static_cast<EntityHandle>(n);
            if (const CObject* holder = Ctx().EntityToObject.Find(handle)) {
                Ctx().E.sys->Log("CActor '" + _Name + "': the bound process's target is the entity of '" +
                                 holder->_Name + "'; it is not released");
            } else {
                Ctx().E.entity->Release(handle);
            }
        }
        if (kill) Ctx().GObjects.ToKill(p);
    }
    _procBind.reset();
}

void CActor::Infighting(CObject* attacker) {
    GameContext& S = GameCtx(*this);
    const auto chance = NumberOf(S.Tweak.AsTable(), "MonsterCanAttackAnotherMonsterChance");
    CAiBrain* b = Brain();
    if (!chance || disableFreeze || !b || b->_confuseEnemy || S.Game.ConfuseEnemies) return;
    if (!attacker || attacker == this || attacker->_Class != "CActor" || !attacker->IsActor()) return;
    auto* a = static_cast<CActor*>(attacker);
    if (a->Health <= 0 || !a->_AIBrain || !a->AIenabled || a->disableFreeze || a->NotCountable) return;
    if (forceMonsterCanAttackAnotherMonsterChance && !(S.Rng.Uniform01() < *forceMonsterCanAttackAnotherMonsterChance))
        return;
    if (!(S.Rng.Uniform01() < *chance)) return;
    b->_confuseEnemyTimer = 30;
    b->_confuseEnemy = Ref<CActor>(a);
    b->_forceUpdateVisibility = true;
    b->_enemyLastSeenPoint = {a->_groundx, a->_groundy, a->_groundz};
    Stop();
}

void CActor::HitReaction(const DamageCall& hit, double damage) {
    GameContext& S = GameCtx(*this);
    if (CAiBrain* b = Brain()) {
        _state = "HIT";
        if (hit.attacker) {
            b->_lastHitByEnemy = Ref<CObject>(hit.attacker);
            b->_lastHitByEnemyPosAtHit = PositionOf(*hit.attacker);
        } else if (hit.at) {
            b->_lastHitByEnemy.reset();
            b->_lastHitByEnemyPosAtHit = *hit.at;
        }
        b->_lastHitByEnemyType = hit.attackType;
        b->_lastHitByEnemyTime = b->_currentTime;
        b->_lastHitAmount = damage;
    }
    if (_hitDelay && *_hitDelay > 0) return;
    if (!_hitDelay) _lastHitAnim.reset();
    const ActorSubClass& sub = *s_SubClass;
    if (sub.SoundsDefinitions.contains("hurt") &&
        (!_hitDelaySND || *_hitDelaySND + DrawWhole(S.Rng, 8, 12) < S.Game.currentTime)) {
        PlaySoundHit("hurt");
        _hitDelaySND = S.Game.currentTime;
    }
    if (auto hook = ActorHooks().CustomOnHit) hook(*this, damage);
    if (sub.Hits.empty() || _disableHits.value_or(false)) return;
    const std::size_t n = sub.Hits.size();
    const std::string& name = sub.Hits[PickIndex(S.Rng, n)];
    if (!AIenabled && _isAnimating.value_or(false)) _animationBeforeHit = Animation;
    if (!ForceAnim(name, false)) return;
    _lastHitAnim = name;
    const double stun = minimumTimeBetweenHitAnimation.value_or(4);
    _hitDelay = std::isfinite(stun) ? stun : 4;
    if (AIenabled) {
        Stop();
    } else {
        _hitDelay = 99999;
    }
}

void CActor::Bleed(const DamageCall& hit) {
    if (!hit.at || notBleeding) return;
    GameContext& S = GameCtx(*this);
    const ActorSubClass& sub = *s_SubClass;
    if (hit.body && !sub.notBleedingJoints.empty() && S.E.body) {
        if (auto info = S.E.body->GetHavokBodyInfo(*hit.body)) {
            const std::string joint = S.E.body->GetJointName(info->entity, info->joint);
            for (const std::string& n : sub.notBleedingJoints) {
                if (n == joint) return;
            }
        }
    }
    if (!(_lastBlood + 2 < S.Game.currentTime)) return;
    const Vec3 at = hit.msg == "EXPLOSION" ? Pos : *hit.at;
    _lastBlood = S.Game.currentTime;
    BloodFX(at, hit.normal);
}

void CActor::RingDrop() {
    GameContext& S = GameCtx(*this);
    const int joint = GetAnyJoint();
    const Vec3 p = S.E.mdl->GetJointPos(_Entity, joint);
    if (S.E.world->LineTraceFixedGeom(p, {p.x, p.y - 1.5, p.z}).hit) return;  // the body lies on the ground
    static constexpr const char* kRings[] = {"RingR.CItem", "RingG.CItem", "RingB.CItem"};
    const char* key = kRings[DrawWhole(S.Rng, 0, 2)];
    const Vec3 at{p.x + S.FRand(-0.2, 0.2), p.y, p.z + S.FRand(-0.2, 0.2)};
    const Vec3 rot{S.FRand(-3.14, 3.14), S.FRand(-3.14, 3.14), S.FRand(-3.14, 3.14)};
    if (CObject* ring = S.AddObject(key, 1, at, rot, true)) ring->Synchronize(0);
}

void CActor::OnDeathUpdate() {
    if (!HasContext() || Killed()) return;
    GameContext& S = GameCtx(*this);
    if (auto hook = ActorHooks().CustomOnDeathUpdate) hook(*this);
    ShakeStep();
    GibBurstStep();
    // A body whose death sequence never ran (`_died` set by hand) has no timer to run out.
    if (!_deathTimer) return;
    if (*_deathTimer > 0) {
        if (S.Game.Cheat_KeepBodies) return;
        _deathTimer = *_deathTimer - 1;
        if (_inertiaTensorDelayedEnable) {
            _inertiaTensorDelayedEnable = *_inertiaTensorDelayedEnable - 1;
            if (*_inertiaTensorDelayedEnable < 0) {
                if (!_gibbed.value_or(false) && _enabledRD && s_Physics && s_Physics->InertiaTensorMultiplier &&
                    S.E.body)
                    S.E.body->PO_ScaleInertiaTensor(_Entity, *s_Physics->InertiaTensorMultiplier);
                _inertiaTensorDelayedEnable.reset();
            }
        }
        SleepOutDeathTimer();
        return;
    }
    // The body ends, once: the registry gives a killed actor no further step.
    _AIBrain.reset();
    if (S.Player.get() != this) ThrowHeart();
    ReleaseProcBind(false);
    ExplodeBody();
    S.GObjects.ToKill(this);
    if (_Entity != NoEntity && S.E.body) {
        // The engine fades the entity out and releases it; the actor's Delete must not cut the fade.
        const double blend = deathBlendTime && std::isfinite(*deathBlendTime) ? *deathBlendTime : 0.25;
        S.E.body->SetTimeToDie(_Entity, blend);
        S.EntityToObject.Erase(_Entity);
        _Entity = NoEntity;
    }
}

bool CActor::CorpseCanSleep() const {
    if (!HasContext() || !_died || !AiParams || Killed() || !_deathTimer || !(*_deathTimer > 0)) return false;
    const CActorHooks& hooks = ActorHooks();
    if (hooks.CustomOnDeathUpdate || hooks.OnTick || hooks.CustomUpdate) return false;
    if (GameCtx(*this).Game.Cheat_KeepBodies) return false;
    // Nothing else of the step call: no shaking, burst, inertia or AI countdown, no end by time.
    if ((_ragdollShockTime && !_gibbed.value_or(false)) || _enableMovedByExplosions || _inertiaTensorDelayedEnable ||
        enableAIin || TimeToDelete || _angleAttackX != 0 || _angleAttackY != 0)
        return false;
    // Nothing of the frame call: no animation clock, no walk ramp still running down.
    if (!_enabledRD && !_gibbed.value_or(false)) return false;
    if (_LastAnimTime != _CurAnimTime) return false;
    if (_walkAnimSpeed && _walkAnimSpeedMax &&
        (_isWalking.value_or(false) || *_walkAnimSpeed != 0.1 * *_walkAnimSpeedMax))
        return false;
    return true;
}

void CActor::SleepOutDeathTimer() {
    if (!CorpseCanSleep()) return;
    GObjectsRegistry& reg = Ctx().GObjects;
    // It counted this step; each further step counts one, and the step after the last count
    // finds it run out. A count too large for the steps of any game sleeps for good.
    const double count = std::ceil(*_deathTimer);
    const std::uint64_t slept = reg.UpdateWalks();
    const std::uint64_t steps = count < 1e15 ? static_cast<std::uint64_t>(count) : std::uint64_t{1} << 50;
    corpseSleep_.value = {slept, slept + steps + 1};
    // A class that keeps its step calls whatever it does (the player) stays awake.
    if (WorkMask() & WorkUpdate) {
        corpseSleep_.value = {};
        return;
    }
    reg.WakeAt(*this, corpseSleep_.value.wake);
    WorkMaskChanged();
}

bool CActor::CorpseAsleep() const {
    return corpseSleep_.value.wake != 0 && HasContext() && Ctx().GObjects.Step() < corpseSleep_.value.wake;
}

std::optional<double> CActor::DeathTimerLeft() const {
    const CorpseSleep& z = corpseSleep_.value;
    if (z.wake == 0 || !_deathTimer || !HasContext()) return _deathTimer;
    const std::uint64_t counted = std::min(Ctx().GObjects.UpdateWalks() - z.slept, z.wake - 1 - z.slept);
    return *_deathTimer - static_cast<double>(counted);
}

void CActor::WakeCorpse() {
    if (corpseSleep_.value.wake == 0) return;
    _deathTimer = DeathTimerLeft();
    corpseSleep_.value = {};
    WorkMaskChanged();
}

void CActor::ThrowHeart() {
    GameContext& S = GameCtx(*this);
    if (S.Lev && S.Lev->_Name == "C2L6_Swamp" && S.Cfg.Get("Shadows").IsNumber() &&
        S.Cfg.Get("Shadows").AsNumber() == 1 && _Entity != NoEntity)
        S.E.entity->EnableDraw(_Entity, false);
    if (S.Game.Difficulty == 3) return;
    if (!throwHeart.Truthy()) return;
    const bool red = throwHeart.IsString() && throwHeart.AsString() == "red";
    const Vec3 j = GetJointPos(s_SubClass->ragdollJoint.value_or("root"));
    // A soul whose template is missing is left out.
    if (S.AddObject(red ? "Energyred.CItem" : "Energy.CItem", 1, {j.x, j.y + 0.9, j.z}, {}, true) && S.Observer)
        S.Observer->SoulDropped(*this);
}

void CActor::ExplodeBody() {
    const ActorSubClass& sub = *s_SubClass;
    if (!sub.DeathJoints) return;
    GameContext& S = GameCtx(*this);
    const double sphere = _SphereSize.value_or(0.8);
    const bool madonna = AiParams && AiParams->madonnaFX;
    for (const std::string& joint : *sub.DeathJoints) {
        const Vec3 at = GetJointPos(joint);
        if (madonna && !_gibbed.value_or(false)) {
            auto raven = S.Templates.CloneTemplate("Raven_EscapeAfterCreate.CActor");
            auto* bird = dynamic_cast<CActor*>(raven.get());
            if (!bird) continue;
            bird->angle = angle;
            bird->_angleDest = _angleDest;
            CObject* r = S.AddObject(std::move(raven), 1, at, {}, true);
            const Value ttl = r->GetField("TimeToLive");
            if (ttl.IsNumber()) r->SetField("TimeToLive", ttl.AsNumber() * S.FRand(0.9, 1.1));
            r->Synchronize(0);
        } else {
            AddPFX("BodyExplosion", sphere * 0.4, at);
        }
    }
    if (madonna) {
        AddPFX("but", sphere * 0.6, GetJointPos("root"));
        if (sub.SoundsDefinitions.contains("OnDisapear")) PlaySoundHit("OnDisapear");
    } else {
        PlaySound("monsterExplosion");
    }
}

void CActor::InDeathZone(Vec3 at, const std::string& zone) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (zone.find("wat") != std::string::npos && Finite(at)) {
        S.AddObject("FX_splash.CActor", 1.5, at, {}, true);
        S.E.sound->Play3D("waterSplash", at, 10, 50);
    }
    if (_Entity != NoEntity) S.E.entity->RemoveFromIntersectionSolver(_Entity);
    WakeCorpse();
    if (!_died) {
        Immortal = false;
        Health = 1;
        DamageCall kill;
        kill.damage = 99999;
        kill.attackType = AttackTypes::OutOfLevel;
        OnDamage(kill);
        S.GObjects.ToKill(this);
    } else if (_deathTimer && *_deathTimer > 1) {
        _deathTimer = 1;
    }
}

void CActor::Freeze() {
    if (_frozen.value_or(false) || disableFreeze || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    double time = 5, fadeIn = 0.5, fadeOut = 0.5;
    {
        if (const auto* w = dynamic_cast<const CWeapon*>(S.Templates.Find("Shotgun.CWeapon"))) {
            const WeaponTunables& t = CWeapon::GetSubClass(*w, S.Game.GMode);
            time = t.FrozenTime.value_or(time);
            fadeIn = t.FrozenFadeInTime.value_or(fadeIn);
            fadeOut = t.FrozenFadeOutTime.value_or(fadeOut);
        }
    }
    if (CPlayer* p = S.Player.get(); p && p->HasWeaponModifier) time *= 2;
    auto proc = std::make_unique<FrozenObject>(*this, time, fadeIn, fadeOut);
    CObject* o = S.GObjects.Add(S.TempObjName(), std::move(proc));
    o->Apply();
    if (auto hook = ActorHooks().CustomOnFreeze) hook(*this);
}

}  // namespace grim

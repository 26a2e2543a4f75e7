// CActor's dead body as a physical object: the switch to a ragdoll or to the gib model, the gib
// model's delayed self-explosion, the sounds, blood and damage of bone collisions, and the
// electric shaking of a body killed by electricity.
#include <cmath>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Classes/CWeapon/CWeapon.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

// A missing `Tweak` or `GlobalData` table reads as false, so gibs stay allowed unless the switch
// is there and truthy.
bool GibsDisabled(const GameContext& S) {
    const Table* t = S.Tweak.AsTable();
    const Table* global = t ? t->Get("GlobalData").AsTable() : nullptr;
    return global && global->Get("DisableGibs").Truthy();
}

// The electro weapon's tunables for bodies, as its template's active set gives them.
struct ElectroTunables {
    double shockTime = 0, impulseXZ = 0, impulseY = 0, shockStrength = 0, fxScale = 1;
    std::string_view fx, sound;
};
// Without the template the defaults stand: no shock time, no impulses, an effect scale of 1 and
// empty names, which ShakeStep takes as no effect and no sound. The two names are views that own
// no text, so ShakeStep copies them into strings before passing them on.
ElectroTunables Electro(const GameContext& S) {
    ElectroTunables e;
    const auto* w = dynamic_cast<const CWeapon*>(S.Templates.Find("DriverElectro.CWeapon"));
    if (!w) return e;
    const WeaponTunables& t = CWeapon::GetSubClass(*w, S.Game.GMode);
    auto str = [](const std::optional<std::string>& s) { return s ? std::string_view(*s) : std::string_view(); };
    e.shockTime = t.ragdollShockTime.value_or(0);
    e.impulseXZ = t.impulseAfterDeathXZ.value_or(0);
    e.impulseY = t.impulseAfterDeathY.value_or(0);
    e.shockStrength = t.ragdollShockStren.value_or(0);
    e.fxScale = t.ragdoll_fxscale.value_or(1);
    e.fx = str(t.ragdoll_fx);
    e.sound = str(t.ragdoll_sound);
    return e;
}

}  // namespace

// A dying actor becomes either a gib model or a plain ragdoll here. The request to switch off the
// physics object is served before the test for an unchanged ragdoll state, so it takes effect even
// when the rest is skipped.
void CActor::EnableRagdoll(bool enable, bool disablePO) {
    if (!HasContext() || _Entity == NoEntity || !Ctx().E.body) return;
    GameContext& S = GameCtx(*this);
    BODY& body = *S.E.body;
    const ActorSubClass& sub = *s_SubClass;
    if (disablePO) S.E.entity->PO_Enable(_Entity, false);
    if (enable == body.IsRagdoll(_Entity)) return;
    const int group =
        sub.CollidableRagdoll ? ECollisionGroups::RagdollColliding : ECollisionGroups::RagdollNonColliding;
    std::optional<double> threshold = enableGibWhenHPBelow;
    // The bonus goes to a local copy, so repeated calls do not pile it up. With a threshold of -20
    // and a bonus of 10 the limit is -10: a body at -15 gibs, which it would not do at -20.
    if (threshold && _enableGibWhenHPBonusHP) *threshold += *_enableGibWhenHPBonusHP;
    // The always-gib cheat gibs only actors that have a gib threshold at all.
    const bool gib = (threshold && (*threshold > Health || S.Game.Cheat_AlwaysGib)) || _frozen.value_or(false);
    // A refused or failed gib falls back to the plain ragdoll, so the body does not stay in its
    // animated state.
    if (!gib || CreateGib() != GibResult::Made) body.EnableRagdoll(_Entity, enable, group);
    // Read after CreateGib, which sets the flag. A gib has already had its own bones, mass and
    // friction set there, and the steps below would give it the whole body's values.
    const bool gibbed = _gibbed.value_or(false);
    if (!gibbed && sub.RagdollCollisions) RegisterBones(*sub.RagdollCollisions);
    if (!gibbed && enable && s_Physics) {
        if (s_Physics->Mass) S.E.entity->PO_SetMass(_Entity, *s_Physics->Mass);
        if (s_Physics->InertiaTensorMultiplier) _inertiaTensorDelayedEnable = 15;
        if (s_Physics->RagdollFriction) body.SetRagdollFriction(_Entity, *s_Physics->RagdollFriction);
    }
    if (enable) {
        _CurAnimLength = 99999;
        // Electrize refuses a body until this is set.
        _enabledRD = true;
    }
}

// Entries are keyed by joint index, so a joint listed twice keeps its last sound and bleeding
// flag. Earlier entries stay; a caller that has changed the model must clear the map first, as
// CreateGib does.
void CActor::RegisterBones(const RagdollCollisionSet& set) {
    GameContext& S = GameCtx(*this);
    for (const RagdollCollisionSet::Bone& bone : set.Bones) {
        const int j = S.E.mdl->GetJointIndex(_Entity, bone.joint);
        if (j < 0) continue;  // a bone the model lacks reports nothing
        S.E.body->EnableCollisionsToRagdoll(_Entity, j, set.MinTime, set.MinStren);
        _raggDollPrecomputedCollData[j] = {bone.sound, bone.bleeds};
    }
    // Set even if no bone matched: reports then still reach the hook and the damage part of
    // StdRagdollOnCollision, which need no registered joint.
    _ragdollCollisions = true;
}

// Swaps the actor's entity for a gib model. Up to the existence check nothing on the actor
// changes, so after Refused or NoGib the caller can go on with the old entity.
CActor::GibResult CActor::CreateGib(const std::optional<std::string>& newModel) {
    if (!HasContext() || _Entity == NoEntity || !Ctx().E.body) return GibResult::NoGib;
    GameContext& S = GameCtx(*this);
    BODY& body = *S.E.body;
    ENTITY& ent = *S.E.entity;
    const ActorSubClass& sub = *s_SubClass;
    // With gibs switched off, two cases still pass: an actor that does not bleed, and the named
    // model while its health is above 0.
    if (GibsDisabled(S) && !notBleeding && !(Model == "zombieapo_v2" && Health > 0)) return GibResult::Refused;
    const EntityHandle gib = body.MakeGib(_Entity, ECollisionGroups::RagdollNonColliding, newModel);
    if (gib == NoEntity || !ent.Exists(gib)) return GibResult::NoGib;
    _CurAnimIndex = 0;
    _gibbed = true;
    // The old handle leaves the entity map before it is released, and the new one enters it
    // afterwards, so lookups by entity, such as those for collision damage, find this actor under
    // its gib and not under a dead handle.
    const EntityHandle old = _Entity;
    body.RemoveRagdoll(old);
    ent.EnableDraw(old, false);
    S.EntityToObject.Erase(old);
    ent.Release(old);
    _Entity = gib;
    S.EntityToObject.Set(gib, this);
    for (const auto& [tex, replacement] : sub.xchgTextures) S.E.mdl->SetTexture(gib, tex, replacement);
    const Vec3 at = GetJointPos("root");
    const bool frozen = _frozen.value_or(false);
    if (!_disableGibSound.value_or(false)) {
        S.E.sound->Play3D(frozen ? "gibFrozen" : "gib", at, 10, 50);
        // The gib sound stands in for the death sounds; when it is disabled, they are left as they
        // were.
        _disableDeathSounds = true;
    }
    if (sub.gibFX) S.AddPFX(*sub.gibFX, 0.4, at);
    // A forced effect replaces the effect of every row, while each row keeps its own joint and
    // rotation setting.
    for (const GibEmitter& row : sub.GibEmitters)
        BindFX(_forceGibFX.value_or(row.effect), 0.3, Value(row.joint), {}, row.rotateWithJoint);
    if (sub.gibShader) S.E.mdl->SetMaterial(gib, frozen ? "palskinned_freeze" : *sub.gibShader);
    if (s_Physics) {
        if (s_Physics->Mass) ent.PO_SetMass(gib, *s_Physics->Mass);
        if (s_Physics->RagdollFriction) body.SetRagdollFriction(gib, *s_Physics->RagdollFriction);
    }
    // The gib was made in the non-colliding group, so a template that wants collisions has to move
    // it over here.
    if (sub.CollidableRagdoll) body.SetRagdollCollisionGroup(gib, ECollisionGroups::RagdollColliding);
    // Prepares the self-explosion that GibBurstStep carries out: its centre is stored now, at the
    // root joint plus the optional height, and other explosions are kept from moving the pieces
    // meanwhile. The count of 2 makes the second GibBurstStep call fire it.
    if (sub.GibExplosionStrength && sub.GibExplosionRange) {
        _A = Vec3{at.x, at.y + sub.GibExplosionDeltaY.value_or(0), at.z};
        body.SetRagdollMovedByExplosions(gib, false);
        _enableMovedByExplosions = 2;
    }
    if (sub.RagdollCollisionsGib) {
        // The old entries hold joint indices of the former model, which could name other bones in
        // the gib.
        _raggDollPrecomputedCollData.clear();
        RegisterBones(*sub.RagdollCollisionsGib);
    }
    if (auto hook = ActorHooks().CustomOnGib) hook(*this);
    ApplySpecular();
    return GibResult::Made;
}

void CActor::OnCollision(const CollisionReport& report) {
    if (_ragdollCollisions) StdRagdollOnCollision(report);
}

// Handles one report in three stages: the hook, damage to the other object, then the bone's sound
// and blood. The hook sees reports from unregistered joints too, and damage does not depend on the
// joint either.
void CActor::StdRagdollOnCollision(const CollisionReport& r) {
    if (!HasContext() || !Ctx().E.body) return;
    GameContext& S = GameCtx(*this);
    const int joint = S.E.body->GetJointFromHavokBody(_Entity, r.ownBody);
    if (auto hook = ActorHooks().CustomOnRagdollCollision) hook(*this, r.at, r.normal, joint, r.ownSpeed, r.otherSpeed);
    // Damage needs the other entity and both speeds; a report without them deals none.
    const bool speeds = std::isfinite(r.ownSpeed) && std::isfinite(r.otherSpeed);
    if (r.other != NoEntity && RagdollCollDamage && std::isfinite(*RagdollCollDamage) && speeds) {
        CObject* other = S.EntityToObject.Find(r.other);
        // Actors with an AI brain take no damage from the body; plain objects and actors without a
        // brain can.
        const bool brainless = other && (!other->IsActor() || !static_cast<CActor*>(other)->_AIBrain);
        // The body must not be much slower than what it touches. At an own speed of 1, an object
        // moving at 2.5 is hurt (3 > 2.5), but one at 3.5 is not, since it ran into the body.
        if (other && other != this && other->TakesDamage() && brainless && r.ownSpeed + 2.0 > r.otherSpeed) {
            DamageCall hit;
            hit.damage = *RagdollCollDamage;
            hit.attacker = this;
            other->OnDamage(hit);
            if (S.Player.get() == other && s_SubClass->SoundsDefinitions.contains("damageByRagdoll"))
                PlayRandomSound2D(Value("damageByRagdoll"));
        }
    }
    if (joint == -1) return;
    auto it = _raggDollPrecomputedCollData.find(joint);
    if (it == _raggDollPrecomputedCollData.end()) return;
    const bool frozen = _frozen.value_or(false);
    // A frozen body makes the same splash at each registered bone, even one without a sound, and
    // sheds no blood.
    if (frozen) {
        S.E.sound->Play3D("frozenSplash", r.at, 10, 50);
    } else if (it->second.first) {
        S.E.sound->Play3D(*it->second.first, r.at, 10, 50);
    }
    if (it->second.second && !frozen && !notBleeding) BloodFX(r.at);
}

// The first call starts the shock with a push away from the player; later calls can only prolong
// the shaking, without another push.
void CActor::Electrize() {
    if (!_enabledRD || _gibbed.value_or(false) || notBleeding || !HasContext() || !Ctx().E.body) return;
    GameContext& S = GameCtx(*this);
    BODY& body = *S.E.body;
    if (_ragdollShockTime) {
        // ShakeStep counts on below zero, so a negative value means the last shock has ended. The
        // restart lasts 30 steps whatever the tunables say, and clearing the strength makes
        // ShakeStep bind the effect and sound again.
        if (*_ragdollShockTime < 0) {
            _shakeStr.reset();
            _ragdollShockTime = 30;
            _shakeJoint = GetAnyJoint();
        }
        return;
    }
    const int j = GetAnyJoint();
    if (j < 0 || body.IsPinned(_Entity)) return;
    body.SetRagdollLinearDamping(_Entity, 2.0);
    body.SetRagdollAngularDamping(_Entity, 2.0);
    const auto v = body.GetVelocitiesFromJoint(_Entity, j);
    // The timer is still unset at this point, so a later call can try the start again.
    if (!v) return;
    const ElectroTunables e = Electro(S);
    _shakeJoint = j;
    // A shock time of 2 gives 60: ShakeStep shakes on 59 calls and releases the effects on the
    // 60th.
    _ragdollShockTime = e.shockTime * 30;
    const Vec3 p = S.E.mdl->GetJointPos(_Entity, j);
    Vec3 d{p.x - S.PX, p.y - S.PY, p.z - S.PZ};
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A joint at the player's own position has no direction: no push sideways.
    d = len > 0 && std::isfinite(len) ? Vec3{d.x / len, d.y / len, d.z / len} : Vec3{};
    // The push adds to the joint's present velocity. Its upward part is fixed, but height still
    // counts in the length: an offset of (3, 4, 0) has length 5, so the sideways push is 0.6 of
    // `impulseXZ`.
    body.ApplyVelocitiesToJoint(_Entity, j, Add(*v, {d.x * e.impulseXZ, e.impulseY, d.z * e.impulseXZ}));
}

// One step of the shaking started by Electrize. The timer falls even when there are no death
// joints or no velocity to add to, so the shock still ends.
void CActor::ShakeStep() {
    if (_gibbed.value_or(false) || !_ragdollShockTime || !HasContext() || !Ctx().E.body) return;
    GameContext& S = GameCtx(*this);
    BODY& body = *S.E.body;
    _ragdollShockTime = *_ragdollShockTime - 1;
    if (*_ragdollShockTime > 0) {
        if (!s_SubClass->DeathJoints) return;
        const ElectroTunables e = Electro(S);
        // An empty strength marks the first step of a shock, the one place where effect and sound
        // are bound; later steps just swing the strength.
        if (!_shakeStr) {
            _shakeStr = 0.01;
            _shakeStrUp = true;
            if (!e.fx.empty()) _electroFX = BindFX(std::string(e.fx), e.fxScale, Value(_shakeJoint));
            if (!e.sound.empty() && _Entity != NoEntity)
                _electroSound = S.E.sound->BindSound(_Entity, SampleName(std::string(e.sound)), 8, 20, true,
                                                     _shakeJoint, false, true);
        } else if (_shakeStrUp.value_or(false)) {
            // The strength swings in steps of 0.05: from 0.01 it rises to about 0.06, passes 0.04
            // and turns down, then turns up again once below -0.04.
            _shakeStr = *_shakeStr + 0.05;
            if (*_shakeStr > 0.04) _shakeStrUp = false;
        } else {
            _shakeStr = *_shakeStr - 0.05;
            if (*_shakeStr < -0.04) {
                _shakeStrUp = true;
                // At each lower turn the shaking may move, by chance, to a newly picked joint or
                // to the named one; a model without that joint keeps the present one.
                if (Below(S.Rng, 50)) {
                    _shakeJoint = GetAnyJoint();
                } else if (const int neck = S.E.mdl->GetJointIndex(_Entity, "k_szyja"); neck >= 0) {
                    _shakeJoint = neck;
                }
            }
        }
        const auto v = body.GetVelocitiesFromJoint(_Entity, _shakeJoint);
        if (!v) return;
        const double s = e.shockStrength;
        // Downward jerks are doubled: with a shock strength of 10, 0.06 gives 0.6 up, while -0.05
        // gives 1 down.
        const double up = *_shakeStr * s * (*_shakeStr < 0 ? 2 : 1);
        body.ApplyVelocitiesToJoint(_Entity, _shakeJoint,
                                    Add(*v, {S.FRand(-0.01, 0.01) * s, up, S.FRand(-0.01, 0.01) * s}));
    } else {
        if (_electroFX != NoEntity) S.E.entity->Release(_electroFX);
        if (_electroSound != NoEntity) S.E.entity->Release(_electroSound);
        // This branch runs again on later steps, so the handles are cleared to avoid a second
        // release.
        _electroFX = _electroSound = NoEntity;
    }
}

// Counts down from CreateGib's 2: the first call leaves 1 and returns, the second reaches 0 and
// bursts the gib.
void CActor::GibBurstStep() {
    if (!_enableMovedByExplosions || !HasContext() || !Ctx().E.body) return;
    GameContext& S = GameCtx(*this);
    BODY& body = *S.E.body;
    _enableMovedByExplosions = *_enableMovedByExplosions - 1;
    if (*_enableMovedByExplosions > 0) return;
    body.SetRagdollMovedByExplosions(_Entity, true);
    const ActorSubClass& sub = *s_SubClass;
    // A demon kill with a stored vector throws all joints along a tenth of it, in place of the
    // explosion.
    if (_diedByAttackType == AttackTypes::Demon && _gibbedByDemon) {
        body.ApplyVelocitiesToAllJoints(_Entity,
                                        {_gibbedByDemon->x * 0.1, _gibbedByDemon->y * 0.1, _gibbedByDemon->z * 0.1});
    } else if (_A && sub.GibExplosionRange) {
        // A forced strength goes before the template's. The random factor scales either one: 1000
        // becomes 200 to 250.
        const double strength = _forceGibExplosionStrength.value_or(sub.GibExplosionStrength.value_or(0));
        body.RagdollSelfExplosion(_Entity, *_A, strength * S.FRand(0.2, 0.25), *sub.GibExplosionRange);
    }
    // Emptied, not left at 0: an optional holding 0 still counts as set, and the next step would
    // burst the gib again.
    _enableMovedByExplosions.reset();
    _A.reset();
}

}  // namespace grim

// The brain's hitscan shot: the muzzle, the aim with its limits, and one trace per bullet with
// its damage, impact sounds, push and wall marks.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "Classes/Ai/CAiBrain.h"
#include "Classes/CActor/CActor.h"
#include "Classes/CActor/ThrowVectors.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "Main/LogicSounds.h"
#include "stock/Kit.h"

namespace grim {

namespace {

using namespace attack;

constexpr std::array<std::string_view, 8> kBulletHitWallSnd = {
    "impacts/bullet-stone", "impacts/bullet-stone2", "impacts/bullet-stone3", "impacts/bullet-stone4",
    "impacts/ricochet1",    "impacts/ricochet2",     "impacts/ricochet3",     "impacts/ricochet4",
};

// A direction turned by two independent draws in [-spread, spread], about y and then about z.
Vec3 Spread(StockContext& S, Vec3 v, double spread) {
    // Two statements fix the order of the draws. As arguments of one call they could be evaluated
    // in either order, and the same random sequence could give another direction.
    const double ay = S.FRand(-spread, spread);
    const double az = S.FRand(-spread, spread);
    return VectorRotate(v, 0, ay, az);
}

// The bullet mark on a struck surface: the impact effect turned to the normal, and a decal.
void WallImpact(GameContext& S, const GunRecord& gun, const WORLD::TraceHit& hit) {
    const Vec3 n = hit.normal;
    const EntityHandle fx = S.AddPFX(gun.bulletHitWallParticle, gun.bulletHitWallParticleSize, hit.point);
    // A wall normal of (0, 0, -1) gives a y angle of 0 + 1.57 and a z angle of -1.57; a floor
    // normal of (0, 1, 0) gives a z angle of 0. The decal below is placed even when no effect was
    // made.
    if (fx != NoEntity) S.E.entity->SetRotation(fx, {0, std::atan2(n.x, -n.z) + 1.57, -1.57 + n.y * 1.57});
    S.E.impact->SpawnDecal(hit.entity, "bullethole", hit.point, n);
}

// An actor's health as it stands, another object's `Health` field (nothing: 0).
double HealthOf(const CObject& obj) {
    if (obj.IsActor()) return static_cast<const CActor&>(obj).Health;
    return obj.GetField("Health").AsNumber(0);
}

}  // namespace

// Resolves a whole shot at once. Damage, marks and hit times are dealt with bullet by bullet,
// while the wall sounds and the push are only noted in the loop and given once after it. yDest
// raises the aim point; lrSrcZ and lrSrcY move the muzzle in the joint's own space, on top of the
// record's shift.
void CAiBrain::WeaponFire(std::optional<double> yDest, std::optional<double> lrSrcZ, std::optional<double> lrSrcY) {
    CActor* actor = Objactor();
    if (!actor || !actor->HasContext() || actor->_Entity == NoEntity) return;
    GameContext& S = GameCtx(*actor);
    const ActorAiParams* ai = actor->AiParams.get();
    const GunRecord* gun = ai && ai->weapon ? &*ai->weapon : nullptr;
    // Tests that the values are given, not that they are positive: a bulletsPerShot of 0 passes,
    // and the shot then has its flash and sound but no bullet.
    if (!gun || !gun->bulletsPerShot || !gun->maxDist || !gun->damagePerBullet) {
        S.E.sys->Log("CActor '" + actor->_Name +
                     "': WeaponFire without a gun record of bulletsPerShot, maxDist and "
                     "damagePerBullet; no shot");
        return;
    }
    const EntityHandle self = actor->_Entity;
    MDL& mdl = *S.E.mdl;

    // The muzzle.
    const std::optional<std::string>& jointName = _useSecondWeapon ? ai->secondWeaponBindPos : ai->weaponBindPos;
    // A copy, so the offsets added below do not build up in the actor's record from shot to shot.
    Vec3 shift = (_useSecondWeapon ? ai->secondWeaponBindPosShift : ai->weaponBindPosShift).value_or(Vec3{});
    if (lrSrcZ) shift.z += *lrSrcZ;
    if (lrSrcY) shift.y += *lrSrcY;
    const int joint = jointName ? mdl.GetJointIndex(self, *jointName) : -1;
    const Vec3 muzzle = mdl.TransformPointByJoint(self, joint, shift);

    // 2, 3. The aim point: the goals' shoot target, else along the facing with the spread. Before
    // the goals set a target the facing shot keeps the muzzle's height.
    const double spread = gun->spreadAngle * kDeg;
    // Angle 0 faces +z and a quarter turn faces +x, the same convention as the atan2(v.x, v.z) of
    // the yaw below.
    const Vec3 facing{std::sin(actor->angle), 0, std::cos(actor->angle)};
    Vec3 aim;
    const std::optional<Vec3>& target = _enemyLastSeenShootTarget;
    // A target whose x or z is exactly 0 counts as not set; the facing branch then still takes its
    // height.
    if (target && target->x != 0 && target->z != 0) {
        aim = *target;
    } else {
        const Vec3 dir = Spread(S, facing, spread);
        // An enemy 10 away gives a reach of 12. The negated test also catches NaN, and isfinite
        // catches infinity; both fall back to maxDist. The reach only places the aim point, as the
        // bullets are traced over the full maxDist.
        double reach = _distToNearestEnemy * 1.2;
        if (!(reach > 0) || !std::isfinite(reach)) reach = *gun->maxDist;
        aim = {actor->_groundx + dir.x * reach, target ? target->y : muzzle.y, actor->_groundz + dir.z * reach};
    }
    if (yDest) aim.y += *yDest;
    Vec3 v = Unit(Sub(aim, muzzle), facing);

    // The yaw and pitch limits.
    double yaw = std::atan2(v.x, v.z);
    // Measured against the horizontal length, so the pitch stays within a quarter turn up
    // (positive) or down.
    double pitch = std::atan2(v.y, std::hypot(v.x, v.z));
    const double maxYaw = gun->maxYaw.value_or(60) * kDeg, maxPitch = gun->maxPitch.value_or(60) * kDeg;
    bool limited = false;
    const double turn = AngDist(actor->angle, yaw);
    if (std::abs(turn) > maxYaw) {
        // With a limit of 60 degrees, a facing of 0 and an aim 90 degrees to the positive side,
        // the yaw becomes 60 degrees. The pitch is limited on its own and keeps its value here.
        yaw = actor->angle + (turn > 0 ? maxYaw : -maxYaw);
        limited = true;
    }
    if (std::abs(pitch) > maxPitch) {
        pitch = std::clamp(pitch, -maxPitch, maxPitch);
        limited = true;
    }
    // Rebuilt only when a limit applied; otherwise the exact aim direction stays.
    if (limited) v = YawPitchDir(yaw, pitch);

    // 5, 6. The muzzle flash and the shot's sound for the monsters' hearing.
    if (gun->fireParticle) {
        // The flash points from the joint's origin to the shifted muzzle. Without a shift the two
        // points coincide and give no direction, hence v as the second argument.
        const Vec3 out = Unit(Sub(muzzle, mdl.TransformPointByJoint(self, joint, {})), v);
        S.AddPFX(*gun->fireParticle, gun->fireParticleSize, muzzle, std::nullopt, out);
    }
    PlayLogicSound(S, "FIRE", muzzle, 10, 25, S.Player.get());

    // The bullets.
    double pushFactor = gun->PO_HitForce;
    const double modif = MonsterMonsterDamageModif(S);
    bool objectSound = false, wallImpact = false;
    Vec3 soundPoint;
    EntityHandle pushEntity = NoEntity;
    Vec3 pushDir, pushPoint;
    for (int b = 0; b < *gun->bulletsPerShot; ++b) {
        // The spread comes after the limits, so a single bullet may pass them by its spread. Each
        // bullet turns v itself, not the direction of the bullet before.
        const Vec3 d = Spread(S, v, spread);
        const WORLD::TraceHit hit = S.E.impact->LineTraceHitPlayerBalls(muzzle, Add(muzzle, Scale(d, *gun->maxDist)));
        // Set before the result is known: a bullet that strikes a registered object leaves this
        // and _lastHitTime at the same time.
        _lastMissedTime = _currentTime;
        if (!hit.hit || hit.entity == NoEntity) {
            if (hit.hit) {
                WallImpact(S, *gun, hit);
                wallImpact = true;
                soundPoint = hit.point;
            }
            continue;
        }
        // Done before the object lookup, so that an entity without an object is tried as glass
        // too.
        S.E.impact->CheckStartGlass(hit.entity, hit.point, 0.5, Scale(d, 10));
        CObject* obj = S.EntityToObject.Find(hit.entity);
        if (!obj) {
            // An entity without an object is marked like a wall, except water, which gets neither
            // mark nor sound.
            if (!S.E.impact->IsWater(hit.entity)) {
                WallImpact(S, *gun, hit);
                wallImpact = true;
                soundPoint = hit.point;
            }
            continue;
        }
        _lastHitTime = _currentTime;
        // Drawn anew for each bullet that strikes an object: 10 damage becomes 9 to 11.
        double dmg = *gun->damagePerBullet * S.FRand(0.9, 1.1);
        const bool isPlayer = obj->_Class == "CPlayer";
        if (!isPlayer) {
            dmg *= modif;
            pushFactor *= modif;
            if (obj->IsActor() && static_cast<CActor*>(obj)->_AIBrain) _lastHitFriendTime = _currentTime;
        }
        if (obj == actor) continue;
        // Comes before the sound, so HealthOf below sees the health that the damage leaves: an
        // object then at 0 gives no hit sample.
        if (obj->TakesDamage()) obj->OnDamage({dmg, actor, AttackTypes::AIFar, hit.point, hit.normal});
        if (!objectSound) {
            // Held in a local because t and samples point into it.
            const Value list = obj->GetField("SoundHitByBullet");
            const Table* t = list.AsTable();
            if (t && !t->Sequence().empty() && HealthOf(*obj) > 0) {
                const std::span<const Value> samples = t->Sequence();
                const Value& sample = samples[PickIndex(S.Rng, samples.size())];
                // An unusable sample leaves objectSound false, so a later bullet of the shot may
                // still play one.
                if (sample.IsString() && !sample.AsString().empty()) {
                    S.E.sound->Play3D("impacts/" + sample.AsString(), hit.point, 15, 40);
                    objectSound = true;
                }
            }
        }
        // The class name must be exactly CActor here; an object of another class is marked like a
        // wall. The last body struck replaces the earlier ones as the one to push.
        if (isPlayer || obj->_Class == "CActor") {
            if (gun->PO_HitForce > 0) {
                pushDir = d;
                pushEntity = hit.entity;
                pushPoint = hit.point;
            }
        } else {
            WallImpact(S, *gun, hit);
            wallImpact = true;
            soundPoint = hit.point;
        }
    }

    // 8, 9. The ricochet and the wall's sound, then the push.
    if (wallImpact) {
        // Played once per shot at the last marked point: if three of five bullets mark a wall, the
        // third one's point is used. An object's hit sample silences the wall sample but not the
        // ricochet.
        if (Below(S.Rng, 50)) PlayLogicSound(S, "RICOCHET", soundPoint, 5, 10, S.Player.get());
        if (!objectSound) {
            S.E.sound->Play3D(std::string(kBulletHitWallSnd[PickIndex(S.Rng, kBulletHitWallSnd.size())]), soundPoint,
                              22, 52);
        }
    }
    // One push per shot, whatever the number of bullets. With a PO_HitForce of 0 or less no entity
    // was noted and nothing is pushed.
    if (pushEntity != NoEntity) S.E.impact->PO_Hit(pushEntity, pushPoint, Scale(pushDir, pushFactor));
}

}  // namespace grim

// CActor: the hitscan shot, handed to the brain, and the melee blow at the brain's enemy.
#include <cmath>

#include "Classes/CActor/CActor.h"
#include "Classes/CActor/ThrowVectors.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"

namespace grim {

using namespace attack;

// An actor is measured at its cached ground point, which Apply and Tick fill from the pawn's
// floor, and other objects at their Pos field. The blow below uses it for the enemy to compare
// floor with floor.
Vec3 attack::GroundOf(const CObject& o) {
    if (o.IsActor()) {
        const auto& a = static_cast<const CActor&>(o);
        return {a._groundx, a._groundy, a._groundz};
    }
    Vec3 p;
    FromValue(o.GetField("Pos"), p);
    return p;
}

void CActor::WeaponFire(std::optional<double> yDest, std::optional<double> lrSrcZ, std::optional<double> lrSrcY) {
    if (CAiBrain* brain = Brain()) brain->WeaponFire(yDest, lrSrcZ, lrSrcY);
}

void CActor::damage(std::optional<double> par3, std::optional<double> par4, std::optional<std::string> damageSound) {
    CAiBrain* brain = Brain();
    if (!HasContext() || !brain) return;
    CObject* enemy = brain->r_closestEnemy.get();
    if (!enemy) return;
    GameContext& S = GameCtx(*this);
    const ActorAiParams* ai = AiParams.get();
    // weaponRange wins over attackRange when both are set: with 3 and 5 the reach is 3. Reach
    // stays absent when neither is given, and the blow then ends in the log line below.
    const std::optional<double> reach = ai ? (ai->weaponRange ? ai->weaponRange : ai->attackRange) : std::nullopt;
    if (!ai || !ai->weaponDamage || !reach) {
        S.E.sys->Log("CActor '" + _Name +
                     "': damage without weaponDamage and a reach (weaponRange or attackRange); "
                     "no blow");
        return;
    }

    // 1, 2. Whether the blow reaches: the whole angle, not its half, bounds the facing.
    const Vec3 own{_groundx, _groundy, _groundz};
    const Vec3 other = GroundOf(*enemy);
    const Vec3 to = Sub(other, own);
    const double dist = Length(to);
    const double off = AngDist(angle, std::atan2(to.x, to.z));
    const double maxAngle = ai->attackRangeAngle.value_or(120) * kDeg;
    // Both tests are negated so that a NaN distance or angle counts as a miss. With the default of
    // 120 degrees an enemy 100 degrees to either side is still hit, an arc of 240 degrees in all.
    if (!(dist <= *reach) || !(std::abs(off) < maxAngle)) {
        brain->_lastMissedTime = brain->_currentTime;
        return;
    }

    // The sound.
    if (damageSound) {
        S.E.sound->Play2D(_SoundDirectory + *damageSound, 100, true);
    } else if (s_SubClass->SoundsDefinitions.contains("damage")) {
        PlayRandomSound2D(Value("damage"));
    }

    // The hit: at a joint of an actor, else about the enemy's place.
    if (enemy->TakesDamage()) {
        Vec3 at;
        if (enemy->IsActor()) {
            at = static_cast<const CActor*>(enemy)->Pos;
        } else {
            FromValue(enemy->GetField("Pos"), at);
        }
        // This scattered point holds for enemies of other classes; one whose class is exactly
        // CActor gets the position of a joint instead.
        at = Add(at, {S.FRand(-0.5, 0.5), S.FRand(-0.5, 0.5), S.FRand(-0.5, 0.5)});
        if (enemy->_Class == "CActor") {
            const int joint = static_cast<const CActor*>(enemy)->GetAnyJoint();
            at = S.E.mdl->GetJointPos(enemy->_Entity, joint);
        }
        const double nx = S.FRand(-1, 1), ny = S.FRand(0, 1), nz = S.FRand(-1, 1);
        const Vec3 normal = Unit({nx, ny, nz}, {0, 1, 0});
        enemy->OnDamage({*ai->weaponDamage, this, AttackTypes::AIClose, at, normal});
    }

    // The knock-back, of the player only.
    if (par3 && par4) {
        // The height difference is dropped, so the upward push comes from the draw and par4 alone:
        // par4 = 5 gives a vertical speed between 4.5 and 5.5.
        Vec3 h = Unit({to.x, 0, to.z}, {std::sin(angle), 0, std::cos(angle)});
        h.x *= S.FRand(0.9, 1.1);
        h.z *= S.FRand(0.9, 1.1);
        h.y = S.FRand(0.9, 1.1);
        if (enemy->_Class == "CPlayer" && enemy->_Entity != NoEntity) {
            S.E.impact->PO_SetPlayerFlying(enemy->_Entity, 0.3);
            S.E.entity->SetVelocity(enemy->_Entity, {h.x * *par3, h.y * *par4, h.z * *par3});
        }
    }

    // 6.
    brain->_lastHitTime = brain->_currentTime;
}

}  // namespace grim

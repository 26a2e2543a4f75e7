// The brain's head tracking, once per frame: the actor's head angles follow the seen enemy by
// at most a step a frame, within the template's limit, and return to rest without one.
#include <cmath>
#include <limits>

#include "Classes/Ai/CAiBrain.h"
#include "Classes/CActor/CActor.h"
#include "Classes/CActor/ThrowVectors.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

double LimitSize(double v, double limit) {
    return std::clamp(v, -limit, limit);
}

// Moves an angle toward 0 by `step`; near 0 it rests there and its difference is forgotten.
void TowardZero(double& angle, double& diff, double step) {
    if (angle > 0) {
        angle -= step;
        if (angle < 0.002) angle = 0, diff = 0;
    } else if (angle < 0) {
        angle += step;
        if (angle > -0.002) angle = 0, diff = 0;
    }
}

}  // namespace

void CAiBrain::RotateHead(double delta) {
    CActor* actor = Objactor();
    if (!actor || !actor->HasContext() || !std::isfinite(delta)) return;
    GameContext& S = GameCtx(*actor);
    const ActorSubClass& sub = *actor->s_SubClass;
    const double step = sub.rotateHeadMaxSpeed * delta * 20;
    // Forced tracking follows the local player; without one there is nobody to force.
    if (actor->AiParams && actor->AiParams->forceRotateHead && S.Player) r_closestEnemy = Ref<CObject>(S.Player.get());
    CObject* enemy = r_closestEnemy.get();
    const bool tracking = enemy && (_seeEnemy.value_or(false) || (actor->AiParams && actor->AiParams->forceRotateHead));
    if (tracking) {
        const Vec3 from = actor->GetJointPos(sub.rotateHeadBone.value_or(std::string()));
        const Vec3 at = attack::GroundOf(*enemy);
        const double dx = at.x - from.x, dy = at.y + 1.7 - from.y, dz = at.z - from.z;
        const double limit = sub.rotateHeadAngle.value_or(std::numeric_limits<double>::infinity());
        const double yaw = LimitSize(AngDist(actor->angle, std::atan2(dx, dz)), limit);
        const double pitch = LimitSize(std::atan2(dy, std::hypot(dx, dz)), limit);
        _diffInangleAttackX = AngDist(actor->_angleAttackX, yaw);
        actor->_angleAttackX += LimitSize(_diffInangleAttackX, step);
        _diffInangleAttackY = AngDist(actor->_angleAttackY, pitch);
        actor->_angleAttackY += LimitSize(_diffInangleAttackY, step);
        if (step > 0 && (_diffInangleAttackX != 0 || _diffInangleAttackY != 0) && S.Observer)
            S.Observer->HeadTurned(*actor);
    } else if (!actor->disableRotateHeadToZero) {
        TowardZero(actor->_angleAttackY, _diffInangleAttackY, step);
        TowardZero(actor->_angleAttackX, _diffInangleAttackX, step);
    }
}

}  // namespace grim

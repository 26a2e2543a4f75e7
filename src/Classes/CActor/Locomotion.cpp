// CActor's stops, the idle fallback and the joint position query; walking itself lives here too
// once it is built.
#include "Classes/CActor/CActor.h"
#include "stock/StockContext.h"

namespace grim {

void CActor::Stop() {
    _state = "IDLE";
    _isWalking.reset();
    _flying.reset();
    _lastPitch.reset();
    _notIsWalkingTimer = _notIsWalkingTimerAmount;
}

void CActor::FullStop() {
    Stop();
    if (HasContext() && _Entity != NoEntity) Ctx().E.entity->PO_Move(_Entity, {});
    _angleDest = angle;
    _isRotating = false;
    _NEXTangleDestAnim.reset();
}

bool CActor::SetIdle(std::optional<bool> once) {
    Stop();
    const bool loop = once && *once ? *once : true;  // the idle always loops
    const auto& anims = s_SubClass->Animations;
    if (anims.contains("idle") && SetAnim("idle", loop)) return true;
    const auto& ambients = s_SubClass->Ambients;
    if (!ambients.empty() && anims.contains(ambients.front())) return SetAnim(ambients.front(), loop);
    return false;
}

Vec3 CActor::GetJointPos(const std::string& name) const {
    if (!HasContext() || _Entity == NoEntity) return Pos;
    const Engine& E = Ctx().E;
    const int joint = name.empty() ? -1 : E.mdl->GetJointIndex(_Entity, name);
    return joint < 0 ? E.entity->GetPosition(_Entity) : E.mdl->GetJointPos(_Entity, joint);
}

}  // namespace grim

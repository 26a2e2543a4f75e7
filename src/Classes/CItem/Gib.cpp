// CItem's gib: a model item whose health runs out with a gib threshold is swapped for the
// engine's gib model, whose bones then report their collisions with a sound and blood each.
#include "Classes/CItem/CItem.h"
#include "Main/GameContext.h"

namespace grim {

bool CItem::MakeGib() {
    GameContext& s = S();
    if (!s.E.body || _Entity == NoEntity) return false;
    BODY& body = *s.E.body;
    const EntityHandle old = _Entity;
    const EntityHandle gib = body.MakeGib(old, ECollisionGroups::RagdollNonColliding, std::nullopt);
    if (gib == NoEntity || !s.E.entity->Exists(gib)) return false;
    // `gibGetVelFromJoint` names the joint of the old body whose motion the whole gib takes on.
    const Value& from = gibGetVelFromJoint;
    if (from.IsString()) {
        const int j = s.E.mdl->GetJointIndex(old, from.AsString());
        if (const auto v = j >= 0 ? body.GetVelocitiesFromJoint(old, j) : std::nullopt)
            body.ApplyVelocitiesToAllJoints(gib, *v);
    } else if (!from.IsNil()) {
        s.E.sys->Log(_Name + ": gibGetVelFromJoint is no joint name; the gib starts at rest\n");
    }
    _CurAnimIndex = 0;
    _gibbed = true;
    body.RemoveRagdoll(old);
    s.E.entity->EnableDraw(old, false);
    s.EntityToObject.Erase(old);
    s.E.entity->Release(old);
    _Entity = gib;
    s.EntityToObject.Set(gib, this);
    if (auto h = ItemHooks().CustomOnGib) h(*this);
    if (Killed() || _Entity != gib) return true;  // the hook may have ended the item
    _raggDollPrecomputedCollData.clear();
    if (const auto& set = sub_->common->RagdollCollisionsGib) {
        for (const RagdollCollisionSet::Bone& bone : set->Bones) {
            const int j = s.E.mdl->GetJointIndex(gib, bone.joint);
            if (j < 0) continue;  // a bone the gib lacks reports nothing
            body.EnableCollisionsToRagdoll(gib, j, set->MinTime, set->MinStren);
            _raggDollPrecomputedCollData[j] = {bone.sound, bone.bleeds};
        }
    }
    OnCollisionSlot = CollisionHook::Member<CItem>(&CItem::StdRagdollOnCollision);
    return true;
}

void CItem::StdRagdollOnCollision(const CollisionReport& r) {
    if (!HasContext() || Killed() || _Entity == NoEntity || !S().E.body) return;
    GameContext& s = S();
    const int joint = s.E.body->GetJointFromHavokBody(_Entity, r.ownBody);
    if (joint == -1) return;
    auto it = _raggDollPrecomputedCollData.find(joint);
    if (it == _raggDollPrecomputedCollData.end()) return;
    const bool frozen = _frozen.value_or(false);
    const auto& [sound, bleeds] = it->second;
    // The object base's sound at the contact point: a name as the engine knows it.
    if (frozen) {
        s.E.sound->Play3D("frozenSplash", r.at, 10, 50);
    } else if (sound) {
        s.E.sound->Play3D(*sound, r.at, 10, 50);
    }
    if (bleeds && !frozen && !notBleeding) BloodFX(r.at);
}

}  // namespace grim

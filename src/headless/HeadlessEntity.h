// ENTITY of the headless engine: entities by handle, kept in the shared store.
#pragma once

#include <string>

#include "headless/EntityStore.h"
#include "platform/ENTITY.h"

namespace grim::headless {

class HeadlessEntity final : public ENTITY {
public:
    explicit HeadlessEntity(EntityStore& store) : store_(store) {}

    EntityHandle Create(int type, const std::string& resource) override;
    void Release(EntityHandle e) override;
    bool Exists(EntityHandle e) const override;
    void SetPosition(EntityHandle e, Vec3 p) override;
    Vec3 GetPosition(EntityHandle e) const override;
    void SetRotation(EntityHandle e, Vec3 euler) override;
    Vec3 GetRotation(EntityHandle e) const override;
    void SetVelocity(EntityHandle e, Vec3 v) override;
    Vec3 GetVelocity(EntityHandle e) const override;
    void SetScale(EntityHandle e, double s) override;
    void EnableDraw(EntityHandle e, bool on) override;
    bool IsDrawEnabled(EntityHandle e) const override;
    void EnableGunPass(EntityHandle e, bool on) override;
    void RemoveFromIntersectionSolver(EntityHandle e) override;
    void RemoveRagdollFromIntersectionSolver(EntityHandle e) override;
    void AddToIntersectionSolver(EntityHandle e) override;
    bool IsInIntersectionSolver(EntityHandle e) const override;
    void ReloadDecalSystem() override;
    void EnableDeathZoneTest(EntityHandle e, bool on) override;
    void PO_SetMovedByExplosions(EntityHandle e, bool on) override;

    int DecalSystemReloads() const { return decalReloads_; }

private:
    EntityStore& store_;
    int decalReloads_ = 0;
};

}  // namespace grim::headless

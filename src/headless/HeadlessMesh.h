// MESH of the headless engine: nothing is drawn, so the maps set on each entity are recorded
// for tests to read, the last call winning, and forgotten when the entity goes.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "headless/EntityStore.h"
#include "platform/MESH.h"

namespace grim::headless {

struct MeshLook {
    struct Detail {
        std::string texture;
        double tileU = 0, tileV = 0;
    };
    std::optional<Detail> detail;
    std::optional<std::string> cube, normal;
};

class HeadlessMesh final : public MESH {
public:
    explicit HeadlessMesh(EntityStore& store);
    HeadlessMesh(const HeadlessMesh&) = delete;
    HeadlessMesh& operator=(const HeadlessMesh&) = delete;

    void SetDetailMap(EntityHandle e, const std::string& texture, double tileU, double tileV) override;
    void SetCubeMap(EntityHandle e, const std::string& texture) override;
    void SetNormalMap(EntityHandle e, const std::string& texture) override;

    // Nothing for an entity that never had these calls.
    const MeshLook* Look(EntityHandle e) const;

private:
    MeshLook* Record(EntityHandle e);

    EntityStore& store_;
    std::unordered_map<EntityHandle, MeshLook> looks_;
};

}  // namespace grim::headless

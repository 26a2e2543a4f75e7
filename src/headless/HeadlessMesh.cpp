// MESH of the headless engine.
#include "headless/HeadlessMesh.h"

#include <cmath>

namespace grim::headless {

// Keeps one look per entity in a map. The setters reach it through Record, which makes the entry
// on first use, while Look only searches, so that reading never creates one; the release listener
// erases it.
HeadlessMesh::HeadlessMesh(EntityStore& store) : store_(store) {
    store_.OnRelease([this](EntityHandle e, const EntityState&) { looks_.erase(e); });
}

MeshLook* HeadlessMesh::Record(EntityHandle e) {
    // An absent entity gets no entry, since no release would come to erase it.
    return store_.Contains(e) ? &looks_[e] : nullptr;
}

const MeshLook* HeadlessMesh::Look(EntityHandle e) const {
    auto it = looks_.find(e);
    return it == looks_.end() ? nullptr : &it->second;
}

void HeadlessMesh::SetDetailMap(EntityHandle e, const std::string& texture, double tileU, double tileV) {
    // A tiling the engine could not draw is refused as a whole.
    if (!std::isfinite(tileU) || !std::isfinite(tileV)) return;
    if (MeshLook* r = Record(e)) r->detail = MeshLook::Detail{texture, tileU, tileV};
}

void HeadlessMesh::SetCubeMap(EntityHandle e, const std::string& texture) {
    if (MeshLook* r = Record(e)) r->cube = texture;
}

void HeadlessMesh::SetNormalMap(EntityHandle e, const std::string& texture) {
    if (MeshLook* r = Record(e)) r->normal = texture;
}

}  // namespace grim::headless

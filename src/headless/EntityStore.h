// The headless engine's one store of entities, shared by every library that reads or changes an
// entity (ENTITY, WORLD, MDL, SYSTEM's pawns). Handles are never reused within a run.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Types.h"

namespace grim::headless {

// What the engine knows of one entity. A library that needs more per entity adds a field here
// when every entity has it, or keeps a table of its own keyed by handle and drops the entry when
// the store says the entity went (OnRelease).
struct EntityState {
    int type = 0;
    std::string resource;
    Vec3 pos, rot, vel;
    double scale = 1;
    bool visible = true;
    bool gunPass = false;
    bool inWorld = false;
    bool inTracer = true;
    std::string anim;  // the animation last started on its model
    bool animLoop = false;
    bool deathZoneTest = false;
    bool movedByExplosions = true;
    bool pawn = false;       // made by CreatePlayer
    bool mapEntity = false;  // a named entity of the loaded map, owned by the world
};

class EntityStore {
public:
    using ReleaseListener = std::function<void(EntityHandle, const EntityState&)>;

    EntityStore() = default;
    EntityStore(const EntityStore&) = delete;
    EntityStore& operator=(const EntityStore&) = delete;

    struct Added {
        EntityHandle handle;
        EntityState& state;
    };
    // A new entity under a handle never given before.
    Added Add(int type, const std::string& resource);
    EntityState* Find(EntityHandle e);
    const EntityState* Find(EntityHandle e) const;
    bool Contains(EntityHandle e) const { return entities_.count(e) != 0; }
    // Removes the entity, after telling every listener; an absent handle is ignored.
    void Remove(EntityHandle e);
    std::size_t Count() const { return entities_.size(); }

    // Called with each entity as it is removed, while its state can still be read.
    void OnRelease(ReleaseListener listener) { listeners_.push_back(std::move(listener)); }

private:
    EntityHandle next_ = 1;
    std::unordered_map<EntityHandle, EntityState> entities_;
    std::vector<ReleaseListener> listeners_;
};

}  // namespace grim::headless

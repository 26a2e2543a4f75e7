// EntityToObject: the map from engine entity to a reference of its object.
#include "stock/EntityToObject.h"

#include "stock/CObject.h"

namespace grim {

void EntityMap::Set(EntityHandle e, CObject* obj) {
    if (e == NoEntity) return;
    // Nothing and an unregistered object both end as a null registry, and so take the removal
    // below.
    const RegistryRef r = obj ? obj->RefParts() : RegistryRef{};
    if (!r.registry) {
        map_.erase(e);
        return;
    }
    map_[e] = {r.registry, r.slot, r.serial};
}

CObject* EntityMap::Find(EntityHandle e) const {
    auto it = map_.find(e);
    if (it == map_.end()) return nullptr;
    const Entry& r = it->second;
    return ResolveRef(r.registry, r.slot, r.serial);
}

void EntityMap::EraseIfOf(EntityHandle e, const CObject& obj) {
    auto it = map_.find(e);
    if (it == map_.end()) return;
    const RegistryRef r = obj.RefParts();
    // All three parts must match: if the entity was mapped to another object meanwhile, even one
    // in the same slot with a new serial, that newer entry stays.
    if (it->second.registry == r.registry && it->second.slot == r.slot && it->second.serial == r.serial) map_.erase(it);
}

}  // namespace grim

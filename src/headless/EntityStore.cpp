// The shared entity store: handle allocation, lookup, and removal that tells the libraries.
#include "headless/EntityStore.h"

namespace grim::headless {

EntityStore::Added EntityStore::Add(int type, const std::string& resource) {
    const EntityHandle e = next_++;
    EntityState& s = entities_[e];
    s.type = type;
    s.resource = resource;
    return {e, s};
}

EntityState* EntityStore::Find(EntityHandle e) {
    auto it = entities_.find(e);
    return it == entities_.end() ? nullptr : &it->second;
}

const EntityState* EntityStore::Find(EntityHandle e) const {
    auto it = entities_.find(e);
    return it == entities_.end() ? nullptr : &it->second;
}

void EntityStore::Remove(EntityHandle e) {
    auto it = entities_.find(e);
    if (it == entities_.end()) return;
    for (const ReleaseListener& l : listeners_) l(e, it->second);
    entities_.erase(it);
}

}  // namespace grim::headless

// The shared entity store: handle allocation, lookup, and removal that tells the libraries.
#include "headless/EntityStore.h"

#include <algorithm>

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
    // A work list, not recursion: a long chain of children must not exhaust the stack.
    std::vector<EntityHandle> work{e};
    while (!work.empty()) {
        const EntityHandle h = work.back();
        work.pop_back();
        EntityState* s = Find(h);
        if (!s) continue;
        if (EntityState* p = Find(s->parent)) std::erase(p->children, h);
        s->parent = NoEntity;
        work.insert(work.end(), s->children.rbegin(), s->children.rend());
        for (const ReleaseListener& l : listeners_) l(h, *s);
        // A listener may have removed entities of its own; the state is found again.
        entities_.erase(h);
    }
}

}  // namespace grim::headless

// The shared entity store: handle allocation, lookup, and removal that tells the libraries.
#include "headless/EntityStore.h"

#include <algorithm>

namespace grim::headless {

namespace {

// A used entity's state made new, keeping the capacity of its texts and children.
void Renew(EntityState& s) {
    std::string resource = std::move(s.resource), name = std::move(s.name), anim = std::move(s.anim);
    std::vector<EntityHandle> children = std::move(s.children);
    s = EntityState{};
    resource.clear(), name.clear(), anim.clear(), children.clear();
    s.resource = std::move(resource), s.name = std::move(name), s.anim = std::move(anim);
    s.children = std::move(children);
}

}  // namespace

EntityStore::Added EntityStore::Add(int type, const std::string& resource) {
    const EntityHandle e = next_++;
    EntityState& s = spare_.Insert(entities_, e, Renew);
    // Room for the usual resource names, so that a node used again for a longer name (a sound
    // after a particle effect) does not have to grow it.
    constexpr std::size_t kResourceRoom = 48;
    if (s.resource.capacity() < kResourceRoom) s.resource.reserve(kResourceRoom);
    s.type = type;
    s.resource = resource;
    for (const AddListener& l : addListeners_) l(e, s);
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
    // A work list, not recursion: a long chain of children must not exhaust the stack. A
    // listener may remove entities itself: that removal walks a list of its own.
    if (removeWork_.size() <= removeDepth_) removeWork_.resize(removeDepth_ + 1);
    std::vector<EntityHandle>& work = removeWork_[removeDepth_++];
    work.assign(1, e);
    while (!work.empty()) {
        const EntityHandle h = work.back();
        work.pop_back();
        EntityState* s = Find(h);
        if (!s) continue;
        if (EntityState* p = Find(s->parent)) std::erase(p->children, h);
        s->parent = NoEntity;
        s->parentState = nullptr;
        work.insert(work.end(), s->children.rbegin(), s->children.rend());
        for (const ReleaseListener& l : listeners_) l(h, *s);
        // A listener may have removed entities of its own; the state is found again.
        if (EntityState* gone = Find(h)) {
            for (std::size_t l = 0; l < kWorkLists; ++l) Unlist(*gone, l);
        }
        spare_.Erase(entities_, h);
    }
    --removeDepth_;
}

void EntityStore::List(EntityHandle e, WorkList list, bool in) {
    EntityState* s = Find(e);
    if (!s) return;
    const auto l = static_cast<std::size_t>(list);
    if (!in) {
        Unlist(*s, l);
        return;
    }
    if (s->listed[l] != 0) return;
    lists_[l].push_back({e, s});
    s->listed[l] = static_cast<std::uint32_t>(lists_[l].size());
}

void EntityStore::Unlist(EntityState& s, std::size_t l) {
    if (s.listed[l] == 0) return;
    std::vector<ListedEntity>& list = lists_[l];
    const std::size_t at = s.listed[l] - 1;
    // The last entry takes the place of the one that leaves.
    list[at] = list.back();
    list[at].state->listed[l] = static_cast<std::uint32_t>(at + 1);
    list.pop_back();
    s.listed[l] = 0;
}

}  // namespace grim::headless

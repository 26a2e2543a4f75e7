// The shared entity store: handle allocation, lookup, and removal that tells the libraries.
#include "headless/EntityStore.h"

#include <algorithm>
#include <bit>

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
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        Renew(SlotAt(slot));
    } else {
        slot = static_cast<std::uint32_t>(slotHandle_.size());
        if ((slot >> kBlockBits) == blocks_.size())
            blocks_.push_back(std::make_unique<EntityState[]>(1u << kBlockBits));
        slotHandle_.push_back(NoEntity);
    }
    slotHandle_[slot] = e;
    IndexInsert(e, slot);
    ++live_;
    EntityState& s = SlotAt(slot);
    // Room for the usual resource names, so that a slot used again for a longer name (a sound
    // after a particle effect) does not have to grow it.
    constexpr std::size_t kResourceRoom = 48;
    if (s.resource.capacity() < kResourceRoom) s.resource.reserve(kResourceRoom);
    s.type = type;
    s.resource = resource;
    for (const AddListener& l : addListeners_) l(e, s);
    return {e, s};
}

std::uint32_t EntityStore::SlotOf(EntityHandle e) const {
    if (index_.empty() || e == NoEntity) return kNoSlot;
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = Home(e);; i = (i + 1) & mask) {
        const Bucket& b = index_[i];
        if (b.handle == e) return b.slot;
        if (b.handle == NoEntity) return kNoSlot;
    }
}

void EntityStore::IndexInsert(EntityHandle e, std::uint32_t slot) {
    if (2 * (live_ + 1) > index_.size()) IndexGrow();
    const std::size_t mask = index_.size() - 1;
    std::size_t i = Home(e);
    while (index_[i].handle != NoEntity) i = (i + 1) & mask;
    index_[i] = {e, slot};
}

void EntityStore::IndexErase(EntityHandle e) {
    const std::size_t mask = index_.size() - 1;
    std::size_t i = Home(e);
    while (index_[i].handle != e) {
        if (index_[i].handle == NoEntity) return;
        i = (i + 1) & mask;
    }
    // Backward shift: each later bucket of the run whose probe would pass the hole moves into it,
    // so that no probe ever stops short of its handle.
    for (std::size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
        if (index_[j].handle == NoEntity) break;
        const std::size_t home = Home(index_[j].handle);
        // j's probe walked home .. j (cyclically); it passes i when i lies in that stretch.
        const bool passes = i <= j ? (home <= i || home > j) : (home <= i && home > j);
        if (passes) {
            index_[i] = index_[j];
            i = j;
        }
    }
    index_[i] = Bucket{};
}

void EntityStore::IndexGrow() {
    const std::size_t size = index_.empty() ? 64 : index_.size() * 2;
    std::vector<Bucket> old = std::move(index_);
    index_.assign(size, Bucket{});
    shift_ = 64 - std::countr_zero(size);
    const std::size_t mask = size - 1;
    for (const Bucket& b : old) {
        if (b.handle == NoEntity) continue;
        std::size_t i = Home(b.handle);
        while (index_[i].handle != NoEntity) i = (i + 1) & mask;
        index_[i] = b;
    }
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
        // A listener may have removed entities of its own, this one too: its slot is found again.
        const std::uint32_t slot = SlotOf(h);
        if (slot == kNoSlot) continue;
        EntityState& gone = SlotAt(slot);
        for (std::size_t l = 0; l < kWorkLists; ++l) Unlist(gone, l);
        // The slot is free for the next entity; the handle is never found again.
        IndexErase(h);
        slotHandle_[slot] = NoEntity;
        freeSlots_.push_back(slot);
        --live_;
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

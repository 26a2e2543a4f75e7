// The shared entity store: handle allocation, lookup, and removal that tells the libraries.
#include "headless/EntityStore.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>

namespace grim::headless {

namespace {

// A used entity's state made new, keeping the capacity of its texts and children. Made anew in
// place: no whole second state is built and moved over it. Every field has its initializer, so
// default construction sets them all without clearing the whole state first (most of a physics
// object's room is never written for an entity that has none).
void Renew(EntityState& s) {
    std::string resource = std::move(s.resource), name = std::move(s.name), anim = std::move(s.anim);
    std::vector<EntityHandle> children = std::move(s.children);
    std::destroy_at(&s);
    ::new (static_cast<void*>(&s)) EntityState;
    resource.clear(), name.clear(), anim.clear(), children.clear();
    s.resource = std::move(resource), s.name = std::move(name), s.anim = std::move(anim);
    s.children = std::move(children);
}

}  // namespace

EntityStore::Added EntityStore::Add(int type, const std::string& resource) {
    if (given_ >= kMaxHandles) throw std::length_error("the entity store gave every handle it has");
    if (freeSlots_.empty() && slotHandle_.size() >= kMaxLive) throw std::length_error("the entity store is full");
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
    const EntityHandle e = (++given_ << kSlotBits) | slot;
    slotHandle_[slot] = e;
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
    if (list == WorkList::Bodies) {
        BodySpheres& b = spheres_;
        for (auto* v : {&b.x, &b.y, &b.z, &b.r}) v->emplace_back();
        b.flags.emplace_back();
        ++b.version;
        CopySphere(*s, lists_[l].size() - 1);
    }
}

void EntityStore::CopySphere(const EntityState& s, std::size_t at) {
    BodySpheres& b = spheres_;
    const double r = s.po ? s.po->sphereRay : 0;
    const auto flags =
        static_cast<std::uint8_t>((s.po ? BodySpheres::HasPawn : 0) | (s.inWorld ? BodySpheres::InWorld : 0) |
                                  (s.inTracer ? BodySpheres::InTracer : 0) | (s.pawn ? BodySpheres::PlayerPawn : 0));
    // The version counts changes of the place over x and z and of the ray (compared as bits: a
    // NaN kept a NaN is no change); the height and the flags are read where they lie.
    const auto same = [](double u, double v) {
        return std::bit_cast<std::uint64_t>(u) == std::bit_cast<std::uint64_t>(v);
    };
    if (!same(b.x[at], s.pos.x) || !same(b.z[at], s.pos.z) || !same(b.r[at], r)) ++b.version;
    b.x[at] = s.pos.x, b.y[at] = s.pos.y, b.z[at] = s.pos.z;
    b.r[at] = r;
    b.flags[at] = flags;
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
    if (l == static_cast<std::size_t>(WorkList::Bodies)) {
        BodySpheres& b = spheres_;
        for (auto* v : {&b.x, &b.y, &b.z, &b.r}) {
            (*v)[at] = v->back();
            v->pop_back();
        }
        b.flags[at] = b.flags.back();
        b.flags.pop_back();
        ++b.version;
    }
}

}  // namespace grim::headless

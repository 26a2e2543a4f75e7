// The shared entity store: handle allocation, lookup, and removal that tells the libraries.
#include "headless/EntityStore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>

namespace grim::headless {

namespace {

// The children a parent has room for at its first: a walker's footstep sounds overlap by one or two.
constexpr std::size_t kChildRoom = 4;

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

std::uint32_t EntityStore::TakeSlot() {
    if (given_ >= kMaxHandles) throw std::length_error("the entity store gave every handle it has");
    if (freeSlots_.empty() && slotHandle_.size() >= kMaxLive) throw std::length_error("the entity store is full");
    if (!freeSlots_.empty()) {
        const std::uint32_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    const auto slot = static_cast<std::uint32_t>(slotHandle_.size());
    if ((slot >> kBlockBits) == blocks_.size()) blocks_.push_back(std::make_unique<EntityState[]>(1u << kBlockBits));
    slotHandle_.push_back(NoEntity);
    slotLight_.push_back(kNoSlot);
    // The free list never holds more than the slots: it has their room, so freeing never grows it.
    if (freeSlots_.capacity() < slotHandle_.capacity()) freeSlots_.reserve(slotHandle_.capacity());
    return slot;
}

EntityHandle EntityStore::GiveHandle(std::uint32_t slot) {
    const EntityHandle e = (++given_ << kSlotBits) | slot;
    slotHandle_[slot] = e;
    ++live_;
    return e;
}

void EntityStore::FreeSlot(std::uint32_t slot) {
    // The slot is free for the next entity; the handle is never found again.
    slotHandle_[slot] = NoEntity;
    freeSlots_.push_back(slot);
    --live_;
}

EntityStore::Added EntityStore::Add(int type, const std::string& resource) {
    const bool reused = !freeSlots_.empty();
    const std::uint32_t slot = TakeSlot();
    // A state left by an entity (or never used while its slot held light records) is made new.
    if (reused) Renew(SlotAt(slot));
    const EntityHandle e = GiveHandle(slot);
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

EntityHandle EntityStore::AddLight(int type, std::string_view resource, double scale) {
    const std::uint32_t slot = TakeSlot();
    std::uint32_t at;
    if (!freeLights_.empty()) {
        at = freeLights_.back();
        freeLights_.pop_back();
    } else {
        at = static_cast<std::uint32_t>(lights_.size());
        lights_.emplace_back();
        if (freeLights_.capacity() < lights_.capacity()) freeLights_.reserve(lights_.capacity());
    }
    const EntityHandle e = GiveHandle(slot);
    slotLight_[slot] = at;
    LightRecord& r = lights_[at];
    std::string resourceRoom = std::move(r.resource);
    r = LightRecord{};
    r.resource = std::move(resourceRoom);
    // Room for the usual names, as Add keeps it, so that a record used again does not grow it.
    constexpr std::size_t kResourceRoom = 48;
    if (r.resource.capacity() < kResourceRoom) r.resource.reserve(kResourceRoom);
    r.resource.assign(resource);
    r.handle = e;
    r.type = type;
    if (std::isfinite(scale) && scale > 0) r.scale = scale;
    for (const LightListener& l : addLightListeners_) l(e, r);
    return e;
}

void EntityStore::SetLightParent(LightRecord& r, EntityHandle parent, EntityState* parentState) {
    if (r.parent != NoEntity) {
        if (EntityState* old = FindFull(r.parent)) {
            std::erase(old->children, r.handle);
            if (old->lightChildren > 0) --old->lightChildren;
        }
    }
    r.parent = parentState ? parent : NoEntity;
    if (!parentState) return;
    // Kept while the slot is reused (Renew keeps the children's room).
    if (parentState->children.capacity() == 0) parentState->children.reserve(kChildRoom);
    parentState->children.push_back(r.handle);
    // A parent stays listed while it lives: a walker's footsteps come and go all the time.
    ++parentState->lightChildren;
    if (parentState->listed[static_cast<std::size_t>(WorkList::LightParents)] == 0)
        List(parent, WorkList::LightParents, true);
}

void EntityStore::FreeLight(std::uint32_t slot) {
    freeLights_.push_back(slotLight_[slot]);
    lights_[slotLight_[slot]].handle = NoEntity;
    slotLight_[slot] = kNoSlot;
}

void EntityStore::Promote(std::uint32_t slot) {
    LightRecord& r = lights_[slotLight_[slot]];
    const EntityHandle e = r.handle;
    // Taken out of the pool first: the calls below find the entity full.
    const LightRecord light = r;
    const EntityHandle parent = r.parent;
    if (parent != NoEntity) {
        if (EntityState* p = FindFull(parent); p && p->lightChildren > 0) --p->lightChildren;
    }
    FreeLight(slot);
    EntityState& s = SlotAt(slot);
    Renew(s);
    s.type = light.type;
    s.resource = light.resource;
    s.pos = light.pos;
    s.scale = light.scale;
    s.inWorld = light.inWorld;
    s.addFlag = light.addFlag;
    if (EntityState* p = FindFull(parent)) {
        // Its place among the parent's children stays as it was.
        s.parent = parent;
        s.parentState = p;
        s.parentJoint = light.parentJoint;
        s.childOffset = light.childOffset;
        List(e, WorkList::Children, true);
    }
    for (const PromoteListener& l : promoteListeners_) l(e, light, s);
}

void EntityStore::PromoteAll() {
    if (LightCount() == 0) return;
    for (std::uint32_t slot = 0; slot < slotLight_.size(); ++slot) {
        if (slotLight_[slot] != kNoSlot) Promote(slot);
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
        if (LightRecord* r = FindLight(h)) {
            SetLightParent(*r, NoEntity, nullptr);
            for (const LightListener& l : releaseLightListeners_) l(h, *r);
            // A listener may have removed it already, or made it full: then it goes as a full one.
            if (!FindLight(h)) {
                if (FindFull(h)) work.push_back(h);
                continue;
            }
            const std::uint32_t slot = SlotOf(h);
            FreeLight(slot);
            FreeSlot(slot);
            continue;
        }
        EntityState* s = FindFull(h);
        if (!s) continue;
        if (EntityState* p = FindFull(s->parent)) {
            std::erase(p->children, h);
        }
        s->parent = NoEntity;
        s->parentState = nullptr;
        work.insert(work.end(), s->children.rbegin(), s->children.rend());
        for (const ReleaseListener& l : listeners_) l(h, *s);
        // A listener may have removed entities of its own, this one too: its slot is found again.
        const std::uint32_t slot = SlotOf(h);
        if (slot == kNoSlot || slotLight_[slot] != kNoSlot) continue;
        EntityState& gone = SlotAt(slot);
        for (std::size_t l = 0; l < kWorkLists; ++l) Unlist(gone, l);
        FreeSlot(slot);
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

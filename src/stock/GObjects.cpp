// GObjects: registration, references, the killed-object protocol and the object walks of a frame.
#include "stock/GObjects.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <stdexcept>

#include "stock/StockContext.h"

namespace grim {

CObject* ResolveRef(const GObjectsRegistry* registry, std::uint32_t slot, std::uint32_t serial) {
    return registry->Resolve(slot, serial);
}

GObjectsRegistry::~GObjectsRegistry() {
    Clear();
}

int GObjectsRegistry::IndexOf(unsigned workBit) {
    return std::countr_zero(workBit);
}

CObject* GObjectsRegistry::Add(const std::string& name, std::unique_ptr<CObject> obj) {
    if (!obj) return nullptr;
    // A class that does not derive through Derived<> would be cloned and walked as its base.
    const CObject& made = *obj;
    if (*made.Info().type != typeid(made))
        throw std::logic_error(std::string("class ") + typeid(made).name() + " does not derive through Derived<>");
    if (CObject* old = Find(name)) ToKill(old);
    obj->_Name = name;
    obj->SetContext(&ctx_);
    obj->InitTemplateOnce();
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        // The free slots and the dead of a pass never outnumber the slots: with their room a
        // death allocates nothing.
        if (freeSlots_.capacity() < slots_.capacity()) freeSlots_.reserve(slots_.capacity());
        if (dead_.capacity() < slots_.capacity()) dead_.reserve(slots_.capacity());
    }
    CObject* raw = obj.get();
    raw->reg_ = {};
    raw->reg_.registry = this;
    raw->reg_.slot = slot;
    raw->reg_.serial = slots_[slot].serial;
    raw->reg_.order = nextOrder_++;
    slots_[slot].obj = std::move(obj);
    order_.push_back(raw);
    byName_[name] = raw;
    ListNew(raw);
    return raw;
}

unsigned GObjectsRegistry::WantedLists(const CObject& o) {
    return (o.Info().work & o.WorkMask() & ((1u << kWorkCalls) - 1)) | (o.HasTimers() ? WorkTimers : 0u);
}

void GObjectsRegistry::ListNew(CObject* o) {
    // The newest object comes last in the registry's order, so appending keeps every list in
    // order, even during a walk (which visits only what it found at its start).
    const unsigned want = WantedLists(*o);
    o->reg_.listed = want;
    for (unsigned w = want; w; w &= w - 1) lists_[static_cast<std::size_t>(std::countr_zero(w))].push_back(o);
}

void GObjectsRegistry::WorkChanged(CObject& o) {
    if (o.reg_.registry != this || o.reg_.changed || o.reg_.killed) return;
    o.reg_.changed = true;
    changed_.push_back(&o);
}

namespace {
// The heap's order puts the earliest step on top, and of one step the object added first.
bool LaterWake(std::uint64_t stepA, std::uint64_t orderA, std::uint64_t stepB, std::uint64_t orderB) {
    return stepA != stepB ? stepA > stepB : orderA > orderB;
}
}  // namespace

void GObjectsRegistry::WakeAt(CObject& o, std::uint64_t step) {
    if (o.reg_.registry != this || o.reg_.killed) return;
    if (step <= step_) step = step_ + 1;  // a step begun or past wakes at the next one
    o.reg_.wakeStep = step;
    auto later = [](const Wake& a, const Wake& b) { return LaterWake(a.step, a.order, b.step, b.order); };
    // Replaced and dead wakes stay until their step; when they outnumber the live objects, they
    // go, so that an object rescheduled again and again does not grow the heap.
    if (wakes_.size() >= 2 * (order_.size() + 8)) {
        std::erase_if(wakes_, [this](const Wake& w) {
            const CObject* x = Resolve(w.slot, w.serial);
            return !x || x->reg_.wakeStep != w.step;
        });
        std::make_heap(wakes_.begin(), wakes_.end(), later);
    }
    wakes_.push_back({step, o.reg_.order, o.reg_.slot, o.reg_.serial});
    std::push_heap(wakes_.begin(), wakes_.end(), later);
}

void GObjectsRegistry::RunWakes() {
    auto later = [](const Wake& a, const Wake& b) { return LaterWake(a.step, a.order, b.step, b.order); };
    while (!wakes_.empty() && wakes_.front().step <= step_) {
        const Wake w = wakes_.front();
        std::pop_heap(wakes_.begin(), wakes_.end(), later);
        wakes_.pop_back();
        CObject* o = Resolve(w.slot, w.serial);
        if (!o || o->reg_.wakeStep != w.step) continue;
        o->reg_.wakeStep = 0;
        WorkChanged(*o);
    }
}

void GObjectsRegistry::MoveChanged() {
    // The moves of all changed objects go list by list: one pass drops the leavers, one merge by
    // the registry's order takes the joiners, so many moves cost one pass of each list touched.
    unsigned leaves = 0, joins = 0;
    moves_.clear();
    for (CObject* o : changed_) {
        o->reg_.changed = false;
        if (o->reg_.killed) continue;
        const unsigned want = WantedLists(*o), had = o->reg_.listed;
        if (want == had) continue;
        leaves |= had & ~want;
        joins |= want & ~had;
        o->reg_.listed = want;
        moves_.push_back({o, want & ~had});
    }
    changed_.clear();
    auto byOrder = [](const CObject* a, const CObject* b) { return a->reg_.order < b->reg_.order; };
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        const unsigned bit = 1u << i;
        std::vector<CObject*>& list = lists_[i];
        if (leaves & bit) std::erase_if(list, [bit](const CObject* o) { return !(o->reg_.listed & bit); });
        if (!(joins & bit)) continue;
        joining_.clear();
        for (const auto& [o, joined] : moves_) {
            if (joined & bit) joining_.push_back(o);
        }
        std::sort(joining_.begin(), joining_.end(), byOrder);
        merged_.clear();
        std::merge(list.begin(), list.end(), joining_.begin(), joining_.end(), std::back_inserter(merged_), byOrder);
        list.swap(merged_);
    }
}

void GObjectsRegistry::ToKill(CObject* obj) {
    if (!obj || obj->reg_.killed || obj->reg_.registry != this) return;
    obj->reg_.killed = true;
    ++killedCount_;
    auto it = byName_.find(obj->_Name);
    if (it != byName_.end() && it->second == obj) byName_.erase(it);
}

CObject* GObjectsRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

CObject* GObjectsRegistry::Resolve(std::uint32_t slot, std::uint32_t serial) const {
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    if (s.serial != serial || !s.obj || s.obj->reg_.killed) return nullptr;
    return s.obj.get();
}

std::size_t GObjectsRegistry::WorkListSize(unsigned workBit) {
    if (!changed_.empty() && walking_ == 0) MoveChanged();
    return lists_[static_cast<std::size_t>(IndexOf(workBit))].size();
}

void GObjectsRegistry::Reserve(std::size_t n) {
    slots_.reserve(n);
    freeSlots_.reserve(n);
    order_.reserve(n);
    dead_.reserve(n);
    changed_.reserve(n);
    moves_.reserve(n);
    joining_.reserve(n);
    merged_.reserve(n);
    wakes_.reserve(2 * (n + 8) + 1);
    for (auto& l : lists_) l.reserve(n);
}

template <class F>
void GObjectsRegistry::WalkList(const std::vector<CObject*>& list, F&& f) {
    // Indexing: a call may add objects (appended, first called in the next walk) or kill them;
    // deletions wait until the outermost walk ends, so no listed object goes away meanwhile.
    const std::size_t n = list.size();
    ++walking_;
    for (std::size_t i = 0; i < n; ++i) {
        CObject* o = list[i];
        if (!o->reg_.killed) f(*o);
    }
    --walking_;
}

template <class F>
void GObjectsRegistry::Walk(unsigned workBit, F&& f) {
    if (!changed_.empty() && walking_ == 0) MoveChanged();
    WalkList(lists_[static_cast<std::size_t>(IndexOf(workBit))], f);
}

void GObjectsRegistry::Tick(double delta) {
    Walk(WorkTick, [delta](CObject& o) { o.Tick(delta); });
}

void GObjectsRegistry::Update() {
    ++step_;
    RunWakes();
    Walk(WorkPreUpdate, [](CObject& o) { o.PreUpdate(); });
    ++updateWalks_;
    Walk(WorkUpdate, [](CObject& o) { o.Update(); });
    // The run point of object timers: once per logic step, after every object's Update, so that
    // what a step's updates started (a break, a count) fires in the same order on every machine.
    // A killed object's timers never run.
    Walk(WorkTimers, [](CObject& o) {
        if (o.HasTimers()) o.TickTimers(1.0 / 30);
    });
}
void GObjectsRegistry::Synchronize(double delta) {
    Walk(WorkSynchronize, [delta](CObject& o) { o.Synchronize(delta); });
}
void GObjectsRegistry::Tick2(double delta) {
    Walk(WorkTick2, [delta](CObject& o) { o.Tick2(delta); });
}
void GObjectsRegistry::Tick3(double delta) {
    Walk(WorkTick3, [delta](CObject& o) { o.Tick3(delta); });
    DeleteKilled();
}
void GObjectsRegistry::Render(double delta) {
    Walk(WorkRender, [delta](CObject& o) { o.Render(delta); });
}
void GObjectsRegistry::PostRender(double delta) {
    Walk(WorkPostRender, [delta](CObject& o) { o.PostRender(delta); });
}
void GObjectsRegistry::Apply() {
    WalkList(order_, [](CObject& o) { o.Apply(); });
}
void GObjectsRegistry::AfterLoad() {
    WalkList(order_, [](CObject& o) { o.AfterLoad(); });
}

void GObjectsRegistry::DeleteKilled() {
    if (killedCount_ == 0 || deleting_ || walking_ > 0) return;
    deleting_ = true;
    // A Delete may kill further objects; run until none is left. The compaction keeps the order
    // of the live objects and reuses the buffer of the dead, so a death allocates nothing.
    while (killedCount_ > 0) {
        killedCount_ = 0;
        auto killed = [](const CObject* o) { return o->reg_.killed; };
        for (CObject* o : order_) {
            if (!killed(o)) continue;
            Slot& s = slots_[o->reg_.slot];
            ctx_.EntityToObject.EraseIfOf(o->_Entity, *o);
            dead_.push_back(std::move(s.obj));
            ++s.serial;  // references to the old object never resolve again
            freeSlots_.push_back(o->reg_.slot);
        }
        std::erase_if(order_, killed);
        std::erase_if(changed_, killed);
        for (auto& l : lists_) std::erase_if(l, killed);
        for (std::size_t i = 0; i < dead_.size(); ++i) {
            CObject* o = dead_[i].get();
            if (!o->reg_.deleted) {
                o->reg_.deleted = true;
                o->Delete();
            }
        }
        dead_.clear();
    }
    deleting_ = false;
}

void GObjectsRegistry::Clear() {
    for (CObject* o : order_) {
        if (!o->reg_.killed) {
            o->reg_.killed = true;
            ++killedCount_;
        }
    }
    byName_.clear();
    DeleteKilled();
    wakes_.clear();
}

}  // namespace grim

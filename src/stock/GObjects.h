// GObjects: the object registry. It owns every world object from `Add` until it is killed and
// deleted, runs the objects' per-frame, per-step and drawing calls, and resolves references.
// Each call walks a compact list of the objects with work in it now (their class's calls, less
// what the object's work mask drops), in the order the objects were added, so an idle object
// costs nothing; an object whose work changes tells the registry, which moves it before the next
// walk. Objects with timers have a list of their own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "stock/CObject.h"

namespace grim {

class GObjectsRegistry {
public:
    explicit GObjectsRegistry(StockContext& ctx) : ctx_(ctx) {}
    ~GObjectsRegistry();
    GObjectsRegistry(const GObjectsRegistry&) = delete;
    GObjectsRegistry& operator=(const GObjectsRegistry&) = delete;

    // Registers an object under a name (its `_Name`); an object already registered under the
    // name is killed first. Gives the registered object.
    CObject* Add(const std::string& name, std::unique_ptr<CObject> obj);
    // Marks an object: it gets no further tick, step or timer, and references to it read as
    // absent at once; its Delete runs once, when the registry next deletes the killed ones.
    void ToKill(CObject* obj);
    CObject* Find(std::string_view name) const;
    // The object of a reference's slot and serial, while it lives.
    CObject* Resolve(std::uint32_t slot, std::uint32_t serial) const;

    // Per frame: the Tick of every live object with work in it.
    void Tick(double delta);
    // Per logic step: the wakes due (see WakeAt), every live object's PreUpdate, then every live
    // object's Update, then the timers of every live object with timers, advanced by the step's
    // 1/30 s of game time.
    void Update();
    void Synchronize(double delta);
    void Tick2(double delta);
    // The last call of an active frame: the objects' Tick3, then the killed ones are deleted.
    void Tick3(double delta);
    void Render(double delta);
    void PostRender(double delta);
    // Deletes the killed objects; inside a walk it waits until the walk ends.
    void DeleteKilled();
    // Deletes every object, live or killed, once each, and empties the registry.
    void Clear();
    void Apply();
    void AfterLoad();
    // The object's work mask or timers changed: it joins or leaves the lists before the next walk.
    void WorkChanged(CObject& o);
    // The logic steps begun so far: the first Update is step 1.
    std::uint64_t Step() const { return step_; }
    // The logic steps whose Update walk has begun: an object that joins the list now has its
    // next Update in the step after the last of these.
    std::uint64_t UpdateWalks() const { return updateWalks_; }
    // At the start of logic step `step` the object is told that its work changed (as by
    // WorkChanged), before any of the step's walks; a later call for the object replaces this one.
    // An object that sleeps until a step asks for it here, and its work mask reads the step.
    void WakeAt(CObject& o, std::uint64_t step);

    // Live objects in the order added.
    template <class F>
    void Elements(F&& f) const {
        for (CObject* o : order_) {
            if (!o->reg_.killed) f(*o);
        }
    }
    template <class F>
    void Actors(F&& f) const {
        for (CObject* o : order_) {
            if (!o->reg_.killed && o->IsActor()) f(*o);
        }
    }
    std::size_t LiveCount() const { return order_.size() - killedCount_; }
    // How many live or killed objects the walk of one call visits (for tests and benchmarks);
    // `WorkTimers` gives the objects whose timers the step advances. Pending moves count.
    std::size_t WorkListSize(unsigned workBit);
    // Room for this many objects without reallocation (at level load).
    void Reserve(std::size_t n);

private:
    struct Slot {
        std::unique_ptr<CObject> obj;
        std::uint32_t serial = 1;
    };
    static int IndexOf(unsigned workBit);
    // The lists the object belongs in now.
    static unsigned WantedLists(const CObject& o);
    void ListNew(CObject* o);
    // Moves the objects whose work changed into and out of the lists, keeping the order.
    void MoveChanged();
    template <class F>
    void Walk(unsigned workBit, F&& f);
    template <class F>
    void WalkList(const std::vector<CObject*>& list, F&& f);

    struct Wake {
        std::uint64_t step, order;
        std::uint32_t slot, serial;
    };
    // Tells the objects whose wake step has come; drops replaced and dead wakes.
    void RunWakes();

    StockContext& ctx_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<CObject*> order_;  // live and killed objects not yet deleted, in the order added
    std::array<std::vector<CObject*>, kWorkCalls + 1> lists_;  // the last one: objects with timers
    std::vector<CObject*> changed_;                            // objects to move before the next walk
    // Scratch of a move, reserved: each moved object with the lists it joins, one list's joiners.
    std::vector<std::pair<CObject*, unsigned>> moves_;
    std::vector<CObject*> joining_, merged_;
    std::unordered_map<std::string, CObject*> byName_;
    std::vector<std::unique_ptr<CObject>> dead_;  // the objects being deleted
    std::vector<Wake> wakes_;                     // a min-heap by step, then by the registry's order
    std::size_t killedCount_ = 0;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t step_ = 0, updateWalks_ = 0;
    int walking_ = 0;
    bool deleting_ = false;
};

}  // namespace grim

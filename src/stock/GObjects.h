// GObjects: the object registry. It owns every world object from `Add` until it is killed and
// deleted, and runs the objects' per-frame, per-step and drawing calls.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stock/CObject.h"

namespace grim {

class GObjectsRegistry {
public:
    explicit GObjectsRegistry(StockContext& ctx) : ctx_(ctx) {}
    ~GObjectsRegistry();

    // Registers an object under a name (its `_Name`); an object already registered under the
    // name is killed first. Gives the registered object.
    CObject* Add(const std::string& name, std::unique_ptr<CObject> obj);
    // Marks an object: it gets no further tick, step or timer; its Delete runs once, when the
    // registry next deletes the killed ones.
    void ToKill(CObject* obj);
    CObject* Find(std::string_view name) const;

    // Per frame: every live object's Tick, then its timers.
    void Tick(double delta);
    // Per logic step: every live object's PreUpdate, then every live object's Update.
    void Update();
    void Synchronize(double delta);
    void Tick2(double delta);
    // The last call of an active frame: the objects' Tick3, then the killed ones are deleted.
    void Tick3(double delta);
    void Render(double delta);
    void PostRender(double delta);
    void DeleteKilled();
    // Deletes every object, live or killed, once each, and empties the registry.
    void Clear();
    void Apply();
    void AfterLoad();

    // Live objects in the order added.
    template <class F>
    void Elements(F&& f) const {
        for (const auto& o : objects_) {
            if (!o->_killed) f(*o);
        }
    }
    template <class F>
    void Actors(F&& f) const {
        for (const auto& o : objects_) {
            if (!o->_killed && o->IsActor()) f(*o);
        }
    }
    std::size_t LiveCount() const { return objects_.size() - killedCount_; }
    // Room for this many objects without reallocation (at level load).
    void Reserve(std::size_t n) {
        objects_.reserve(n);
        dead_.reserve(n);
    }

private:
    template <class F>
    void ForLive(F&& f);

    StockContext& ctx_;
    std::vector<std::unique_ptr<CObject>> objects_;
    std::unordered_map<std::string, CObject*> byName_;
    std::vector<std::unique_ptr<CObject>> dead_;  // the objects being deleted
    std::size_t killedCount_ = 0;
    bool deleting_ = false;
};

}  // namespace grim

// CObject: the stock object base of every world object (actors, players, items, processes):
// identity fields, a bag for fields no class declares, timers and methods by name, sounds, and
// the replaceable-operation slot.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"
#include "stock/Fields.h"
#include "stock/Value.h"

namespace grim {

class StockContext;
class CObject;

// A method callable by name (timers, animation events, statement texts, network bodies).
using Method = std::function<void(CObject&, std::span<const Value>)>;

// A class's methods by name, built once at start-up.
class MethodTable {
public:
    MethodTable& Add(std::string name, Method m);
    const Method* Find(std::string_view name) const;

private:
    std::vector<std::pair<std::string, Method>> methods_;
};

class CObject {
public:
    CObject() = default;
    CObject(const CObject& other);
    CObject& operator=(const CObject&) = delete;
    virtual ~CObject();

    // A deep copy of this object, of its own most derived class (templates are cloned by it).
    virtual std::unique_ptr<CObject> Clone() const { return std::make_unique<CObject>(*this); }

    // ---- the registry's calls; the base does nothing ----
    virtual void Tick(double delta) {}
    virtual void PreUpdate() {}
    virtual void Update() {}
    virtual void Synchronize(double delta) {}
    virtual void Tick2(double delta) {}
    virtual void Tick3(double delta) {}
    virtual void Render(double delta) {}
    virtual void PostRender(double delta) {}
    // Releases the object's engine resources; may run more than once and must do no harm then.
    virtual void Delete();
    virtual void Apply() {}
    virtual void AfterLoad() {}
    virtual bool IsActor() const { return false; }

    // ---- fields by name: the class's own fields, else the bag ----
    virtual Value GetField(std::string_view name) const;
    virtual void SetField(std::string_view name, const Value& v);
    const std::map<std::string, Value, std::less<>>& Bag() const { return bag_; }

    // ---- methods by name ----
    virtual const MethodTable& Methods() const;
    // Runs the named method (a replacement first); false when the name resolves to nothing.
    bool CallMethod(std::string_view name, std::span<const Value> args = {});
    // Puts a replacement in the method's slot and gives back what stood there before, so that
    // the replacement can call it.
    Method ReplaceFunction(const std::string& name, Method replacement);

    // ---- timers: the method runs every `seconds` of frame time until removed ----
    void AddTimer(const std::string& method, double seconds);
    void RemoveTimer(std::string_view method);
    void ReleaseTimers();
    bool HasTimers() const { return !timers_.empty(); }
    // Advances the timers by a frame; called by the registry after the object's tick.
    void TickTimers(double delta);

    // ---- sounds ----
    void PlaySound(const std::string& name);
    void PO_Create(int bodyType);

    StockContext& Ctx() const { return *ctx_; }
    bool HasContext() const { return ctx_ != nullptr; }
    void SetContext(StockContext* ctx) { ctx_ = ctx; }
    bool Killed() const { return _killed; }

    // Identity.
    std::string _Name;
    std::string _Class = "CObject";
    std::string BaseObj;
    EntityHandle _Entity = NoEntity;
    CObject* ObjOwner = nullptr;
    int _bodyType = -1;

private:
    friend class GObjectsRegistry;
    struct Timer {
        std::string method;
        double interval = 0, elapsed = 0;
        bool removed = false;
    };
    StockContext* ctx_ = nullptr;
    bool _killed = false;
    bool deleted_ = false;
    std::map<std::string, Value, std::less<>> bag_;
    std::vector<Timer> timers_;
    std::map<std::string, Method, std::less<>> replaced_;
};

// The copy constructor of a derived class is its clone: `CloneAs<T>` gives Clone in one line.
template <class T>
std::unique_ptr<CObject> CloneAs(const T& self) {
    return std::make_unique<T>(self);
}

}  // namespace grim

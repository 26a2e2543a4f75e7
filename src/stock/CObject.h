// CObject: the stock object base of every world object (actors, players, items, processes):
// identity fields, fields by name through the class's field tables and a bag for the rest,
// methods and timers by name, sounds, and references to other objects that cannot dangle.
// A class derives through `Derived<Self, Base>`, which gives it its Clone and its ClassInfo.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Types.h"
#include "stock/ClassInfo.h"
#include "stock/Fields.h"
#include "stock/Hooks.h"
#include "stock/ObjectEvents.h"
#include "stock/Value.h"

namespace grim {

class StockContext;
class GObjectsRegistry;
class CObject;

// The parts of a reference to a registered object: its registry, slot and serial number.
struct RegistryRef {
    const GObjectsRegistry* registry = nullptr;
    std::uint32_t slot = 0, serial = 0;
};

// Resolves a reference through the registry that made it; nothing for a killed or deleted
// object, or for a slot reused since.
CObject* ResolveRef(const GObjectsRegistry* registry, std::uint32_t slot, std::uint32_t serial);

// A reference to a registered object by registry slot and serial number, resolved at each use.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // A reference to a registered object; an unregistered one (or nothing) gives an empty one.
    Ref(T* obj);
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& o)
        : registry_(o.registry_), slot_(o.slot_), serial_(o.serial_) {}

    T* get() const { return registry_ ? static_cast<T*>(ResolveRef(registry_, slot_, serial_)) : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = Ref(); }
    // Whether this was made for an object, whether it still lives or not.
    bool IsSet() const { return registry_ != nullptr; }
    bool operator==(const T* o) const { return get() == o; }
    // Whether this was made for `obj`; unlike get(), it holds while the registry deletes it.
    bool Refers(const CObject* obj) const;
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }

private:
    template <class U>
    friend class Ref;
    const GObjectsRegistry* registry_ = nullptr;
    std::uint32_t slot_ = 0, serial_ = 0;
};

// The hooks the object base calls when an object's class declares them.
struct ObjectHooks {
    // Once the object is loaded from its data file.
    Hook<void(CObject&)> OnInitTemplate{};
    // At every start of play on the level (first time).
    Hook<void(CObject&, bool firstTime)> OnPlay{};
    // On a multiplayer client: a collision of an entity of the object or template, and, on a
    // template, a server entity of it that came, went or got its physics object (the entity, the
    // parameter of its synchro string when it has one, and PO_CREATE's own argument).
    using ClientParam = std::optional<std::string_view>;
    Hook<void(CObject&, const CollisionReport&)> Client_OnCollision{};
    Hook<void(CObject&, EntityHandle, ClientParam)> Client_OnCreateEntity{};
    Hook<void(CObject&, EntityHandle, ClientParam)> Client_OnDeleteEntity{};
    Hook<void(CObject&, EntityHandle, const Value&, ClientParam)> Client_OnCreatePO{};
};

class CObject {
    // What the registry's walks read of every object they visit comes first, beside the vtable
    // pointer, so that a walk over objects that do nothing in a call touches one line of each.
    // The registry's bookkeeping of a registered object; a copy is not registered.
    struct Registration {
        GObjectsRegistry* registry = nullptr;
        std::uint64_t order = 0;  // the registry's order of calls
        // The step of its wake with the registry; 0: none.
        std::uint64_t wakeStep = 0;
        std::uint32_t slot = 0, serial = 0;
        unsigned listed = 0;  // the registry lists it is in (work bits, WorkTimers)
        bool killed = false, deleted = false;
        bool changed = false;  // waiting to be moved between the lists
    };
    StockContext* ctx_ = nullptr;
    Registration reg_;

public:
    using HookSet = ObjectHooks;

    CObject() = default;
    CObject(const CObject& other);
    CObject& operator=(const CObject&) = delete;
    virtual ~CObject();

    // A deep copy of this object, of its own most derived class (templates are cloned by it).
    virtual std::unique_ptr<CObject> Clone() const { return std::make_unique<CObject>(*this); }
    // The class's declarations: fields, methods, work and hooks.
    virtual const ClassInfo& Info() const { return StaticInfo(); }
    static const ClassInfo& StaticInfo();
    const ObjectHooks& Hooks() const { return *static_cast<const ObjectHooks*>(Info().hooks); }

    // ---- the registry's calls; the base does nothing, and the registry calls a class only
    // in those it overrides ----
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
    // The registry calls of its class that this object needs now (an item whose per-step slot is
    // empty drops out of the step, an idle actor out of every frame and step call); after a change
    // the object calls WorkMaskChanged, and it is moved before the registry's next walk.
    virtual unsigned WorkMask() const { return ~0u; }
    void WorkMaskChanged();
    // Runs the class's OnInitTemplate once on this object, whichever path made it (the level
    // loader, AddObject, a template's copy added to the registry, AddItem, a saved game's
    // restore), so that a monster spawned at run time has its brain before its Apply. A copy of
    // the object starts anew.
    void InitTemplateOnce();
    // Declared fields that a data file of the object must carry besides its bag (the editor's
    // save); the base declares none that data sets.
    virtual void AppendDataFields(std::vector<std::pair<std::string, Value>>& out) const {}

    // ---- the damage call and the engine's events; an object answers those whose bits
    // `Answers()` gives, and the base answers none ----
    virtual unsigned Answers() const { return 0; }
    bool TakesDamage() const { return (Answers() & AnswersDamage) != 0; }
    virtual void OnDamage(const DamageCall& hit) {}
    virtual void OnCollision(const CollisionReport& report) {}
    virtual void InDeathZone(Vec3 at, const std::string& zone) {}
    virtual void OnEnter(const Value& arg) {}
    virtual void OnHitGround(double speed) {}
    virtual void OnBreak() {}

    // ---- fields by name: the declared fields of the class and its bases, else the bag ----
    Value GetField(std::string_view name) const;
    // A declared field takes a value of its kind; a value of another kind leaves it as it was
    // and is logged (false). Names no class declares go to the bag (nil removes them).
    bool SetField(std::string_view name, const Value& v);
    // The same, telling `warn` of a refusal and of what the field passed over in the value.
    bool SetField(std::string_view name, const Value& v, const FieldWarn& warn);
    bool DeclaresField(std::string_view name) const { return Info().FindField(name) != nullptr; }
    // A field the class declares or the bag holds: one that reads as nil is still a field.
    bool HasField(std::string_view name) const { return DeclaresField(name) || bag_.contains(name); }
    const std::map<std::string, Value, std::less<>>& Bag() const { return bag_; }

    // ---- methods by name ----
    // Runs the named method (a replacement first); false when the name resolves to nothing.
    bool CallMethod(std::string_view name, std::span<const Value> args = {});
    // Puts a replacement in the method's slot and gives back what stood there before, so that
    // the replacement can call it.
    Method ReplaceFunction(const std::string& name, Method replacement);

    // ---- timers: the method runs every `seconds` of game time until removed, counted in logic
    // steps (1/30 s each, after every object's Update of the step); the name is resolved now, and
    // a name that resolves to nothing makes a timer that does nothing ----
    void AddTimer(const std::string& method, double seconds);
    void RemoveTimer(std::string_view method);
    void ReleaseTimers();
    bool HasTimers() const { return !timers_.empty(); }
    // Advances the timers by `delta` seconds; the registry calls it once per logic step.
    void TickTimers(double delta);

    // ---- sounds ----
    void PlaySound(const std::string& name);
    void PO_Create(int bodyType);

    StockContext& Ctx() const { return *ctx_; }
    bool HasContext() const { return ctx_ != nullptr; }
    void SetContext(StockContext* ctx) { ctx_ = ctx; }
    bool Killed() const { return reg_.killed; }
    bool Registered() const { return reg_.registry != nullptr; }
    // The object's registry slot and serial; empty for an unregistered object.
    RegistryRef RefParts() const {
        return reg_.registry ? RegistryRef{reg_.registry, reg_.slot, reg_.serial} : RegistryRef{};
    }

    // Identity; the entity first, read with the registration by every frame call.
    EntityHandle _Entity = NoEntity;
    std::string _Name;
    std::string _Class = "CObject";
    std::string BaseObj;
    Ref<CObject> ObjOwner;
    int _bodyType = -1;
    // Marks of the engine's event path: the one call of the object's break, the id of the last
    // explosion that reached it, and the frame in which other code already damaged it directly.
    bool _OnBreakRemoved = false;
    Value _Exploded;
    std::optional<double> _GotInstantExplosion;

private:
    friend class GObjectsRegistry;
    template <class T>
    friend class Ref;
    struct Timer {
        std::string method;
        const Method* fn = nullptr;
        double interval = 0, elapsed = 0;
        bool removed = false;
    };
    const Method* ResolveMethod(std::string_view name) const;
    std::string RefusalText(std::string_view name, const Value& v) const;

    std::map<std::string, Value, std::less<>> bag_;
    std::vector<Timer> timers_;
    std::map<std::string, Method, std::less<>> replaced_;
    bool templateInitRan_ = false;  // not copied: the copy constructor leaves it out
};

template <class T>
Ref<T>::Ref(T* obj) {
    if (!obj || !obj->reg_.registry) return;
    registry_ = obj->reg_.registry;
    slot_ = obj->reg_.slot;
    serial_ = obj->reg_.serial;
}

template <class T>
bool Ref<T>::Refers(const CObject* obj) const {
    return obj && registry_ && registry_ == obj->reg_.registry && slot_ == obj->reg_.slot &&
           serial_ == obj->reg_.serial;
}

namespace detail {
// True when Self or a class between CObject and Self overrides the registry call.
template <class Self>
constexpr unsigned WorkOf() {
    unsigned w = 0;
    if constexpr (!std::is_same_v<decltype(&Self::Tick), void (CObject::*)(double)>) w |= WorkTick;
    if constexpr (!std::is_same_v<decltype(&Self::PreUpdate), void (CObject::*)()>) w |= WorkPreUpdate;
    if constexpr (!std::is_same_v<decltype(&Self::Update), void (CObject::*)()>) w |= WorkUpdate;
    if constexpr (!std::is_same_v<decltype(&Self::Synchronize), void (CObject::*)(double)>) w |= WorkSynchronize;
    if constexpr (!std::is_same_v<decltype(&Self::Tick2), void (CObject::*)(double)>) w |= WorkTick2;
    if constexpr (!std::is_same_v<decltype(&Self::Tick3), void (CObject::*)(double)>) w |= WorkTick3;
    if constexpr (!std::is_same_v<decltype(&Self::Render), void (CObject::*)(double)>) w |= WorkRender;
    if constexpr (!std::is_same_v<decltype(&Self::PostRender), void (CObject::*)(double)>) w |= WorkPostRender;
    return w;
}
}  // namespace detail

// The base of every class of world objects: `class CItem : public Derived<CItem, CObject>`.
// The class lists its fields in `static void DeclareFields(FieldList<Self>&)`, when it has
// methods called by name `static void DeclareMethods(MethodList<Self>&)`, and when it defines
// hooks `static void DeclareHooks(HookList<Self>&)`; Clone, the field walk and the registry's
// work lists follow from the class itself.
template <class Self, class Base>
class Derived : public Base {
public:
    using Base::Base;

    std::unique_ptr<CObject> Clone() const override { return std::make_unique<Self>(static_cast<const Self&>(*this)); }
    const ClassInfo& Info() const override { return StaticInfo(); }
    static const ClassInfo& StaticInfo() {
        static const ClassInfo info = [] {
            ClassInfo i;
            i.name = typeid(Self).name();
            i.base = &Base::StaticInfo();
            i.type = &typeid(Self);
            if constexpr (requires(FieldList<Self> & f) { Self::DeclareFields(f); }) {
                FieldList<Self> list(i.fields);
                Self::DeclareFields(list);
            }
            if constexpr (requires(MethodList<Self> & m) { Self::DeclareMethods(m); }) {
                MethodList<Self> list(i.methods);
                Self::DeclareMethods(list);
            }
            i.work = detail::WorkOf<Self>();
            i.hooks = HookSetOf();
            i.IndexFields();
            return i;
        }();
        return info;
    }

private:
    // The base's hook set, with what the class itself declares bound over it; a class without
    // `DeclareHooks` of its own has its base's hooks unchanged.
    static const void* HookSetOf() {
        using Set = typename Self::HookSet;
        using BaseSet = typename Base::HookSet;
        static_assert(std::is_base_of_v<BaseSet, Set>, "a hook set that does not extend its base's");
        static const Set hooks = [] {
            Set h;
            static_cast<BaseSet&>(h) = *static_cast<const BaseSet*>(Base::StaticInfo().hooks);
            if constexpr (requires(HookList<Self, Set> & list) { Self::DeclareHooks(list); }) {
                HookList<Self, Set> list(h);
                Self::DeclareHooks(list);
            } else if constexpr (requires { &Self::DeclareHooks; }) {
                static_assert(
                    requires { &Base::DeclareHooks; } &&
                        std::is_same_v<decltype(&Self::DeclareHooks), decltype(&Base::DeclareHooks)>,
                    "DeclareHooks takes a HookList<Self>&");
            }
            return h;
        }();
        return &hooks;
    }
};

// A member that a copy of its object does not take: the copy starts from T's default (a cache
// that points into the original, say).
template <class T>
struct Transient {
    T value{};
    Transient() = default;
    Transient(const Transient&) {}
    Transient(Transient&&) noexcept {}
    Transient& operator=(const Transient&) { return *this; }
    Transient& operator=(Transient&&) noexcept { return *this; }
};

// An owned part of an object (a player's weapon, a brain, a process) that a copy of the owner
// copies too, by the part's own Clone.
template <class T>
class Owned {
public:
    Owned() = default;
    Owned(std::nullptr_t) {}
    explicit Owned(std::unique_ptr<T> p) : p_(std::move(p)) {}
    Owned(const Owned& o) : p_(o.p_ ? static_cast<T*>(o.p_->Clone().release()) : nullptr) {}
    Owned(Owned&&) noexcept = default;
    Owned& operator=(const Owned& o) {
        if (this != &o) *this = Owned(o);
        return *this;
    }
    Owned& operator=(Owned&&) noexcept = default;

    T* get() const { return p_.get(); }
    T* operator->() const { return p_.get(); }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(std::unique_ptr<T> p = nullptr) { p_ = std::move(p); }

private:
    std::unique_ptr<T> p_;
};

}  // namespace grim

// Hooks: a hook set is a struct of `Hook` slots, one for each hook its callers call. A class
// binds its own members to slots in one place, `static void DeclareHooks(HookList<Self>& h)`,
// by naming the slot and the member: a slot that does not exist, or a member whose parameters or
// result are not the hook's, does not compile. An unbound slot is empty, which its callers tell
// apart from a hook that does nothing.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace grim {

template <class Sig>
class Hook;

namespace detail {

// Whether `M` can fill a slot of signature `Sig` of class `Self`'s hook set: a member of Self
// (or of a base of it) taking the hook's parameters after the object and giving its result, or
// a function (or a lambda without captures) of the hook's own type.
template <class Self, class Sig, class M>
struct HookFits : std::is_convertible<M, typename Hook<Sig>::Function> {};

template <class Self, class R, class Obj, class... A, class C>
struct HookFits<Self, R(Obj&, A...), R (C::*)(A...)>
    : std::bool_constant<std::is_base_of_v<C, Self> && std::is_base_of_v<Obj, Self>> {};
template <class Self, class R, class Obj, class... A, class C>
struct HookFits<Self, R(Obj&, A...), R (C::*)(A...) const>
    : std::bool_constant<std::is_base_of_v<C, Self> && std::is_base_of_v<Obj, Self>> {};
template <class Self, class R, class Obj, class... A, class C>
struct HookFits<Self, R(Obj&, A...), R (C::*)(A...) noexcept>
    : std::bool_constant<std::is_base_of_v<C, Self> && std::is_base_of_v<Obj, Self>> {};
template <class Self, class R, class Obj, class... A, class C>
struct HookFits<Self, R(Obj&, A...), R (C::*)(A...) const noexcept>
    : std::bool_constant<std::is_base_of_v<C, Self> && std::is_base_of_v<Obj, Self>> {};

}  // namespace detail

// One hook: empty, a function of the object and the hook's arguments, or a member of the
// object's class. Copies are cheap and allocate nothing.
template <class R, class Obj, class... A>
class Hook<R(Obj&, A...)> {
public:
    using Function = R (*)(Obj&, A...);

    Hook() = default;
    Hook(std::nullptr_t) {}
    // A function, or a lambda without captures, of the hook's own type; a null function makes an
    // empty hook, so that a set hook can always be called.
    template <class F>
    requires std::is_convertible_v<F, Function> Hook(F f) : fn_(static_cast<Function>(f)) {
        if (fn_) call_ = &CallFunction;
    }

    // The member `m` of Self (or of a base of it), called on the object as a Self: only a hook
    // set that objects of Self alone reach may hold it.
    template <class Self, class M>
    static Hook Member(M m) {
        static_assert(std::is_member_function_pointer_v<M>);
        static_assert(sizeof(M) <= sizeof(member_), "a member pointer larger than the slot");
        Hook h;
        h.call_ = &CallMember<Self, M>;
        std::memcpy(h.member_, &m, sizeof(M));
        return h;
    }

    explicit operator bool() const { return call_ != nullptr; }
    bool operator==(std::nullptr_t) const { return call_ == nullptr; }
    // Whether both run the same function or the same member (or both are empty).
    bool operator==(const Hook& o) const {
        return call_ == o.call_ && fn_ == o.fn_ && std::memcmp(member_, o.member_, sizeof(member_)) == 0;
    }
    R operator()(Obj& o, A... a) const { return call_(*this, o, std::forward<A>(a)...); }

private:
    static R CallFunction(const Hook& h, Obj& o, A... a) { return h.fn_(o, std::forward<A>(a)...); }
    template <class Self, class M>
    static R CallMember(const Hook& h, Obj& o, A... a) {
        M m;
        std::memcpy(&m, h.member_, sizeof(M));
        return (static_cast<Self&>(o).*m)(std::forward<A>(a)...);
    }

    R (*call_)(const Hook&, Obj&, A...) = nullptr;
    Function fn_ = nullptr;
    alignas(void*) unsigned char member_[2 * sizeof(void*)] = {};
};

// The builder that a class's `DeclareHooks` fills: `h.Add(&CActorHooks::OnTick, &Self::OnTick)`.
template <class Self, class Set = typename Self::HookSet>
class HookList {
public:
    explicit HookList(Set& set) : set_(set) {}

    template <class Slots, class Sig, class M>
    HookList& Add(Hook<Sig> Slots::*slot, M fn) {
        static_assert(std::is_base_of_v<Slots, Set>, "a hook of another class's hook set");
        static_assert(detail::HookFits<Self, Sig, M>::value,
                      "the member's parameters or result are not the hook's (or it is no member of the class)");
        if constexpr (std::is_member_function_pointer_v<M>) {
            set_.*slot = Hook<Sig>::template Member<Self>(fn);
        } else {
            set_.*slot = Hook<Sig>(fn);
        }
        return *this;
    }

private:
    Set& set_;
};

// The hook set of a holder of hooks that is no object (a level script): its `DeclareHooks`
// binds functions only.
template <class Script, class Set>
Set HooksOf() {
    Set set;
    HookList<Script, Set> list(set);
    Script::DeclareHooks(list);
    return set;
}

}  // namespace grim

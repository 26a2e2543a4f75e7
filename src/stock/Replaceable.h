// Replaceable: the typed slot of an operation that other code replaces at run time (the port's
// wrappers, a test's stand-in), as CObject::ReplaceFunction is for methods called by name. The
// slot is read at each call, so a replacement made later takes effect at the next call; a
// replacement is handed what stood before it, so that it can call on to it.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace grim {

template <class Sig>
class Replaceable;

template <class R, class... A>
class Replaceable<R(A...)> {
public:
    using Fn = std::function<R(A...)>;

    // `body` is the operation's own, which runs until a replacement is put in.
    explicit Replaceable(Fn body) : current_(std::make_shared<const Fn>(std::move(body))) {}
    // The slot's owner refers to itself through it; it moves with nothing.
    Replaceable(const Replaceable&) = delete;
    Replaceable& operator=(const Replaceable&) = delete;

    // Puts a replacement in the slot and gives back what stood there before. An empty
    // replacement changes nothing (the operation always has a body) and gets the current one.
    Fn Replace(Fn replacement) {
        Fn previous = *current_;
        if (replacement) current_ = std::make_shared<const Fn>(std::move(replacement));
        return previous;
    }

    // Runs what stands in the slot now. A replacement put in during the call runs from the next.
    R operator()(A... args) const {
        const std::shared_ptr<const Fn> running = current_;
        return (*running)(std::forward<A>(args)...);
    }

private:
    std::shared_ptr<const Fn> current_;
};

}  // namespace grim

// ENGINELOG: the engine's record of the calls that only show, shake or sound (quakes, explosions,
// particle effects, positional and non-positional sounds, collision-report switches, ragdoll
// settings, the player's speed), so that tests and the host can read what a level script asked
// for. A record is a call's name and its arguments; nothing is formatted until it is read.
#pragma once

#include <initializer_list>
#include <string_view>

namespace grim {

// One argument of a recorded call: absent (nil), a number, a text or a flag. A text is copied
// by the record; the view need only live for the call.
struct CallArg {
    enum class Kind { Nil, Number, Text, Flag };
    Kind kind = Kind::Nil;
    double number = 0;
    std::string_view text{};
    bool flag = false;

    CallArg() = default;
    CallArg(std::nullptr_t) {}
    CallArg(double n) : kind(Kind::Number), number(n) {}
    CallArg(int n) : kind(Kind::Number), number(n) {}
    CallArg(std::string_view t) : kind(Kind::Text), text(t) {}
    CallArg(const char* t) : kind(Kind::Text), text(t) {}
    CallArg(bool b) : kind(Kind::Flag), flag(b) {}
};

class ENGINELOG {
public:
    virtual ~ENGINELOG() = default;
    // Records one call; the engine keeps its newest records.
    virtual void Record(std::string_view call, std::initializer_list<CallArg> args) = 0;
};

}  // namespace grim

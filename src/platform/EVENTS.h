// EVENTS: the engine's reports of what happens in the physical world (collisions, explosions,
// death zones, regions, landings, broken glass and breakables, and on a multiplayer client the
// synchronised entities), handed to the layer's `Game_GetMsg` by name, mostly while the engine
// runs its physics step.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Types.h"

namespace grim {

// One argument of an engine event: absent, a number (entity handles, client ids and bodies are
// numbers too) or a text. A text lives for the call only.
struct EventArg {
    enum class Type : std::uint8_t { Absent, Number, Text };
    Type type = Type::Absent;
    double number = 0;
    std::string_view text;

    static constexpr EventArg Absent() { return {}; }
    static constexpr EventArg Number(double n) { return {Type::Number, n, {}}; }
    static constexpr EventArg Text(std::string_view t) { return {Type::Text, 0, t}; }
    bool IsNumber() const { return type == Type::Number; }
    bool IsText() const { return type == Type::Text; }
};

// The layer's door for the engine's events.
class EventCallbacks {
public:
    virtual ~EventCallbacks() = default;
    // One event: its kind and its arguments #1 ... #n (args[0] is #1).
    virtual void Game_GetMsg(std::string_view kind, std::span<const EventArg> args) = 0;
    // Whether a collision of the entity's body is of any use to the layer. Asked of each body at
    // every physics step before its contacts are sought, so an answer that changes counts from
    // the next step; a touching pair is reported only when one of its two bodies is of use.
    virtual bool Game_AnswersCollision(EntityHandle e) {
        (void)e;
        return true;
    }
};

}  // namespace grim

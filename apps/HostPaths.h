// Reading the session's records by path, for `print` and `expect`: every global record by its
// name, every template by key and every registered object by its registry name, then fields,
// fields of fields and list elements.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stock/Value.h"

namespace grim {
class Session;
}
namespace grim::headless {
struct DrawCall;
}

namespace grim::host {

// A value read by path, or why there is none.
struct PathValue {
    Value value;
    std::string error;  // empty when the path was read
    // For a record or an object named alone: the names of its fields, in its order.
    std::optional<std::vector<std::string>> fields;
};

// The value at a path: a record's name, then `.NAME` for a field, `.N` for list element N
// (counted from 1) and `["TEXT"]` for a name holding points or blanks, as in
// `Game.CardsAvailable.3`, `TXT.Menu.Back`, `Obj.Player.Health` or
// `Templates["Energy.CItem"].HealthAdd`. An unknown record, object, template or field, and a
// step through nil, are errors; a declared field that holds nothing, and a list element past the
// end, read as nil. A record or an object named alone reads as an empty table, with the names of
// its fields, and so does `Player` or `Lev` when there is one (nil when there is none).
// `engineLog` is the engine's record of calls, read as the record `EngineLog` (a list of texts).
PathValue ReadPath(const Session& s, std::string_view path, std::span<const std::string> engineLog = {});

// A HUD call of the last frame as the `Draw` record lists it: the call's name, its argument
// count, then its arguments (a picture by its texture path, nil for none).
Value DrawCallValue(const headless::DrawCall& d);

}  // namespace grim::host

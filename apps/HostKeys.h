// The engine's side of a key: the key by the name that the console's bind takes, the actions that
// the configuration's key settings give it, and its code in the layer's key table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Main/Definitions.h"

namespace grim {
class CCfg;
class INP;
}  // namespace grim

namespace grim::host {

struct EngineKey {
    std::string shortName;        // the engine's short name as it spells it ("F5", "LShift")
    std::string engName;          // its long name, as the key settings hold it ("Left Shift")
    std::optional<KeyCode> code;  // its code in the layer's key table, when it has one
};

// An action that a key gives: a game action bit, or an interface action.
struct KeyAction {
    bool ui = false;
    std::uint32_t code = 0;
    bool operator==(const KeyAction&) const = default;
};

// An action by the name that the layer's tables give it: an interface action ("QuickSave") or a
// game action ("Fire"); nothing for an unknown name.
std::optional<KeyAction> FindKeyAction(std::string_view name);

// The names of the actions that `FindKeyAction` takes and a key setting can give, sorted.
std::vector<std::string> KeyActionNames();

// The key of a typed name: a short name in any case ("f5", "Enter", "Mouse1"), or a mark that
// the console names ("[" for LBracket); nothing for a key the engine does not know.
std::optional<EngineKey> FindEngineKey(const INP& inp, const std::string& typed);

// The actions whose KeyPrimary... or KeyAlternative... setting holds the engine key name. An
// action the engine has no code for (BulletTime, FireSwitch) gives nothing.
std::vector<KeyAction> ActionsOfKey(const CCfg& cfg, std::string_view engName);

}  // namespace grim::host

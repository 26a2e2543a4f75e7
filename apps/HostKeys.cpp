// Keys as the engine handles them: names, codes and the actions of the key settings.
#include "HostKeys.h"

#include <algorithm>

#include "HUD/Console.h"
#include "Main/Cfg.h"
#include "platform/INP.h"

namespace grim::host {

namespace {

// Short names that the layer's key table spells otherwise (the rest are spelled alike).
struct KeyCodeName {
    // Both views point at string literals, so the rows stay valid for the whole run.
    std::string_view shortName, layerName;
};
constexpr KeyCodeName kKeyCodeNames[] = {
    {"0", "K0"},
    {"1", "K1"},
    {"2", "K2"},
    {"3", "K3"},
    {"4", "K4"},
    {"5", "K5"},
    {"6", "K6"},
    {"7", "K7"},
    {"8", "K8"},
    {"9", "K9"},
    {"LCtrl", "LeftCtrl"},
    {"RCtrl", "RightCtrl"},
    {"LShift", "LeftShift"},
    {"RShift", "RightShift"},
    {"LBracket", "SquareBracketLeft"},
    {"RBracket", "SquareBracketRight"},
    {"Quote", "Apostrophe"},
    {"Plus", "Equal"},
    {"BSlash", "Backslash"},
    {"Tilde", "Tylda"},
    {"NumpadMulti", "NumMultiply"},
    {"NumpadAdd", "NumPlus"},
    {"NumpadSub", "NumMinus"},
    {"NumpadDec", "NumDecimal"},
    {"NumpadDiv", "NumDivide"},
    {"Mouse1", "MouseButtonLeft"},
    {"Mouse2", "MouseButtonRight"},
    {"Mouse3", "MouseButtonMiddle"},
    {"MWheelUp", "MouseWheelForward"},
    {"MWheelDown", "MouseWheelBack"},
};

// Key settings whose action the layer's action tables name otherwise.
struct ActionName {
    std::string_view setting, action;
};
// The loops over these rows go on after a match, so a replaced name is compared with the later
// rows too. Keep any action here from equalling the setting of a later row, or it would be renamed
// twice.
constexpr ActionName kActionNames[] = {
    {"AlternativeFire", "AltFire"}, {"MoveForward", "Forward"}, {"MoveBackward", "Backward"},
    {"StrafeLeft", "Left"},         {"StrafeRight", "Right"},   {"PreviousWeapon", "PrevWeapon"},
};

// "LShift" has a row and is looked up as "LeftShift"; "F5" has none and is looked up as it stands.
// The result is empty when the key table lacks the name.
std::optional<KeyCode> LayerCode(std::string_view shortName) {
    for (const KeyCodeName& k : kKeyCodeNames)
        if (k.shortName == shortName) return FindKeyCode(k.layerName);
    return FindKeyCode(shortName);
}

std::optional<KeyAction> ActionOfSetting(std::string_view action) {
    for (const ActionName& a : kActionNames)
        if (a.setting == action) action = a.action;
    // Stops the name "None" before the lookup, so it gives no action whatever the tables hold.
    if (action == "None") return std::nullopt;
    return FindKeyAction(action);
}

}  // namespace

// Interface actions are tried first, so a name found in both tables gives the interface one. The
// flag records which table the code came from, since the number alone does not tell.
std::optional<KeyAction> FindKeyAction(std::string_view name) {
    if (auto ui = FindUIAction(name)) return KeyAction{true, *ui};
    if (auto game = FindAction(name)) return KeyAction{false, *game};
    return std::nullopt;
}

std::vector<std::string> KeyActionNames() {
    std::vector<std::string> out;
    // Only the setting names of the defaults count here, not their values. An action with no
    // KeyPrimary default is not listed.
    for (const auto& [setting, value] : CCfg::Defaults().fields) {
        std::string_view action = setting;
        if (!action.starts_with("KeyPrimary")) continue;
        action.remove_prefix(std::string_view("KeyPrimary").size());
        for (const ActionName& a : kActionNames)
            if (a.setting == action) action = a.action;
        // Leaves out settings whose action has no code. The view points into the setting's name,
        // so the list takes its own copy.
        if (FindKeyAction(action)) out.emplace_back(action);
    }
    std::sort(out.begin(), out.end());
    // unique drops only equal neighbours, which is why the sort comes first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Goes from the typed text to the long name and back to the short one, so that shortName carries
// the engine's spelling and not the user's. A key can be found and still have an empty code.
std::optional<EngineKey> FindEngineKey(const INP& inp, const std::string& typed) {
    EngineKey key;
    key.engName = inp.GetEngNameByShortName(CConsole::KeyShortName(typed));
    if (key.engName == "None") return std::nullopt;
    key.shortName = inp.GetShortNameByEngName(key.engName);
    key.code = LayerCode(key.shortName);
    return key;
}

std::vector<KeyAction> ActionsOfKey(const CCfg& cfg, std::string_view engName) {
    std::vector<KeyAction> out;
    for (const auto& [setting, value] : cfg.settings.fields) {
        // The long name must match exactly, case included; values that are not strings are passed
        // over.
        if (!value.IsString() || value.AsString() != engName) continue;
        std::string_view action = setting;
        if (action.starts_with("KeyPrimary")) {
            action.remove_prefix(std::string_view("KeyPrimary").size());
        } else if (action.starts_with("KeyAlternative")) {
            action.remove_prefix(std::string_view("KeyAlternative").size());
        } else {
            continue;
        }
        auto a = ActionOfSetting(action);
        // A key set as both primary and alternative for one action gives that action once. The
        // order is that of the settings.
        if (a && std::find(out.begin(), out.end(), *a) == out.end()) out.push_back(*a);
    }
    return out;
}

}  // namespace grim::host

// The fixed registry of operations that action texts may call: the menu module's own, the menu
// library's and the sound library's few that the stock screens use, and the settings' save.
#include "Menu/MenuActions.h"

#include "HUD/GrimMenu.h"
#include "Main/Session.h"
#include "Menu/MenuSupport.h"
#include "port/PortMenu.h"

namespace grim {

namespace {

// Dereferences the pointer without a check, so the session must have its GrimMenu set before an
// operation that goes through here runs.
CGrimMenu& M(Session& s) {
    return *s.GrimMenu;
}
// An argument that was not passed reads as false. One that was passed goes by Truthy(), so a value
// need not be a bool to count as true; operations that must tell a real bool from other values
// test IsBool() themselves.
bool Bool(ActionArgs a, std::size_t i) {
    return i < a.size() && a[i].value.Truthy();
}
// Gives nullopt both for an argument that was not passed and for one that is not a number, so each
// caller decides what that means: a default, a skipped call, or the nullopt handed on. Numbers go
// through WholeNumber<int> rather than a plain cast.
std::optional<int> Int(ActionArgs a, std::size_t i) {
    if (i >= a.size() || !a[i].value.IsNumber()) return std::nullopt;
    return WholeNumber<int>(a[i].value.AsNumber());
}
// An argument that was not passed becomes an empty string, so a callee given this text can't tell
// the two apart. Operations for which absence matters check the size or the type first and pass an
// optional instead.
std::string Text(ActionArgs a, std::size_t i) {
    return i < a.size() ? menu::AsFieldText(a[i].value) : std::string();
}
// The default ActionValue, returned by operations that are run for their effect and have no result
// to give.
ActionValue None() {
    return {};
}
// The tab group of that name on the current screen.
MenuItem* Tab(Session& s, ActionArgs a) {
    // There may be no current screen, or one without items; both count as the group not being
    // found.
    const auto& cur = M(s).currScreen;
    if (!cur || !cur->items) return nullptr;
    MenuItem* g = cur->items->Find(Text(a, 0));
    // An item that has the right name but another type is refused, so the callers only ever hand a
    // tab group to the menu.
    return g && g->Type() == MenuItemTypes::TabGroup ? g : nullptr;
}

// Each entry holds the name as action texts write it, the fewest and the most arguments, and the
// function to run. Functions with a minimum of 1 may index a[0] with no size check, so the counts
// have to be enforced before the call, and lowering a minimum means adding a check to the body.
// The lambdas capture nothing: all they work on comes in through the session and the arguments.
constexpr ActionOp kOps[] = {
    {"GrimMenu:ActivateScreen", 1, 1,
     [](Session& s, ActionArgs a) {
         // A screen travels in the argument's own screen member, not in its value. An argument
         // without one is logged and the current screen stays as it is.
         if (a[0].screen) {
             M(s).ActivateScreen(a[0].screen);
         } else {
             menu::Log(s, "ActivateScreen wants a screen");
         }
         return None();
     }},
    {"GrimMenu:ApplySettings", 0, 1,
     [](Session& s, ActionArgs a) {
         M(s).ApplySettings(Bool(a, 0));
         return None();
     }},
    {"GrimMenu:ApplyVideoSettings", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).ApplyVideoSettings();
         return None();
     }},
    {"GrimMenu:ApplyAudioSettings", 0, 1,
     [](Session& s, ActionArgs a) {
         M(s).ApplyAudioSettings(Bool(a, 0));
         return None();
     }},
    {"GrimMenu:ApplyControlSettings", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).ApplyControlSettings();
         return None();
     }},
    {"GrimMenu:UpdateWheelSensitivity", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).UpdateWheelSensitivity();
         return None();
     }},
    {"GrimMenu:SaveWeaponConfig", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).SaveWeaponConfig();
         return None();
     }},
    {"GrimMenu:SwitchFire", 1, 1,
     [](Session& s, ActionArgs a) {
         // Anything Int can't read as a number is passed on as 0.
         M(s).SwitchFire(Int(a, 0).value_or(0));
         return None();
     }},
    {"GrimMenu:FixFireSwitchTable", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).FixFireSwitchTable();
         return None();
     }},
    {"GrimMenu:VideoChangeGamma", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).VideoChangeGamma();
         return None();
     }},
    {"GrimMenu:SetShadowsQuality", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).SetShadowsQuality();
         return None();
     }},
    {"GrimMenu:SetBloom", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).SetBloom();
         return None();
     }},
    {"GrimMenu:SetWarpEffects", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).SetWarpEffects();
         return None();
     }},
    {"GrimMenu:SetWaterQuality", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).SetWaterQuality();
         return None();
     }},
    {"GrimMenu:EnableApplyButton", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).EnableApplyButton();
         return None();
     }},
    {"GrimMenu:ShowTabGroup", 1, 1,
     [](Session& s, ActionArgs a) {
         // Tab looks the group up by the same text that is passed on as its name. If the current
         // screen has no such tab group, nothing happens and nothing is logged.
         if (MenuItem* g = Tab(s, a)) M(s).ShowTabGroup(*g, Text(a, 0));
         return None();
     }},
    {"GrimMenu:HideTabGroup", 1, 1,
     [](Session& s, ActionArgs a) {
         if (MenuItem* g = Tab(s, a)) M(s).HideTabGroup(*g, Text(a, 0));
         return None();
     }},
    {"GrimMenu:UpdateConnSpeedControl", 0, 1,
     [](Session& s, ActionArgs a) {
         // The optional is handed over as it is, so the menu can tell a call without a number from
         // a call with 0.
         M(s).UpdateConnSpeedControl(Int(a, 0));
         return None();
     }},
    {"GrimMenu:SelectDifficulty", 1, 1,
     [](Session& s, ActionArgs a) {
         // The fallback is -1 rather than 0, which keeps an unreadable argument distinct from a
         // difficulty of 0.
         M(s).SelectDifficulty(Int(a, 0).value_or(-1));
         return None();
     }},
    // Step 1 is also the step of no argument or nil; any other value is the second step.
    {"GrimMenu:SignAPact", 0, 2,
     [](Session& s, ActionArgs a) {
         std::optional<int> step;
         // With no argument or nil, step stays nullopt and is passed on that way, not turned into
         // 1. A value equal to 1 gives 1, and any other gives 2, so 5 ends up as 2.
         if (!a.empty() && !a[0].value.IsNil()) step = a[0].value == Value(1) ? 1 : 2;
         M(s).SignAPact(step, Bool(a, 1));
         return None();
     }},
    {"GrimMenu:AskReturnToMap", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).AskReturnToMap();
         return None();
     }},
    // Wiping everything is asked for with true alone.
    {"Game:ClearLevelsStats", 1, 1,
     [](Session& s, ActionArgs a) {
         // Tests the type instead of using Bool, which would let any truthy value, not just true,
         // ask for the full wipe. A bool of false still makes the call, with false.
         if (a[0].value.IsBool()) {
             s.Game.ClearLevelsStats(a[0].value.AsBool());
         } else {
             menu::Log(s, "Game:ClearLevelsStats wants true or false");
         }
         return None();
     }},
    {"GrimMenu:LoadLevel", 1, 1,
     [](Session& s, ActionArgs a) {
         M(s).LoadLevel(Text(a, 0));
         return None();
     }},
    {"GrimMenu:AskYesNo", 3, 3,
     [](Session& s, ActionArgs a) {
         M(s).AskYesNo(Text(a, 0), Text(a, 1), Text(a, 2));
         return None();
     }},
    {"GMENU.PlayMovie", 1, 2,
     [](Session& s, ActionArgs a) {
         // A second argument that is missing or not a number arrives as nullopt.
         s.E.gmenu->PlayMovie(Text(a, 0), a.size() > 1 ? Int(a, 1) : std::nullopt);
         return None();
     }},
    {"GMENU.Activate", 1, 1,
     [](Session& s, ActionArgs a) {
         s.E.gmenu->Activate(Bool(a, 0));
         return None();
     }},
    {"GMENU.SwitchToMap", 0, 0,
     [](Session& s, ActionArgs) {
         // The name used in action texts differs from the method it runs, so a search for
         // SwitchToMap will not lead to ShowMap.
         s.E.gmenu->ShowMap();
         return None();
     }},
    {"SOUND.StreamPause", 1, 1,
     [](Session& s, ActionArgs a) {
         // Without a readable number the call is dropped. No default is put in its place, since
         // that could pause a stream nobody named.
         if (auto n = Int(a, 0)) s.E.sound->StreamPause(*n);
         return None();
     }},
    {"SOUND.StreamResume", 1, 1,
     [](Session& s, ActionArgs a) {
         if (auto n = Int(a, 0)) s.E.sound->StreamResume(*n);
         return None();
     }},
    {"Cfg:Save", 0, 0,
     [](Session& s, ActionArgs) {
         s.Cfg.Save();
         return None();
     }},
    {"GMENU.IsItemChecked", 1, 1,
     [](Session& s, ActionArgs a) {
         ActionValue v;
         // The one operation in the table that hands a result back to the action text; the others
         // return None().
         v.value = s.E.gmenu->IsItemChecked(Text(a, 0));
         return v;
     }},
    // The port layer's operations, once it is installed; before, they do nothing.
    {"PortMenu:Apply", 0, 0,
     [](Session& s, ActionArgs) {
         if (s.PortMenu) s.PortMenu->Apply();
         return None();
     }},
    {"PortMenu:Sync", 0, 2,
     [](Session& s, ActionArgs a) {
         if (!s.PortMenu) return None();
         std::optional<double> touch, rate;
         // Missing or nil leaves touch empty, which Sync can tell from 0. A bool is turned into a
         // number, true to 1 and false to 0, while other values go through AsNumber with 0 as its
         // argument.
         if (a.size() > 0 && !a[0].value.IsNil())
             touch = a[0].value.IsBool() ? (a[0].value.AsBool() ? 1 : 0) : a[0].value.AsNumber(0);
         // Stricter than touch: only a number sets rate, and a bool here leaves it empty.
         if (a.size() > 1 && a[1].value.IsNumber()) rate = a[1].value.AsNumber();
         s.PortMenu->Sync(touch, rate);
         return None();
     }},
    {"PortMenu:Send", 1, 1,
     [](Session& s, ActionArgs a) {
         // Only a real string is sent. Text would have turned other values into text and sent
         // those too.
         if (s.PortMenu && a[0].value.IsString()) s.PortMenu->Send(a[0].value.AsString());
         return None();
     }},
    {"PortMenu:WarnBloom", 1, 1,
     [](Session& s, ActionArgs a) {
         if (s.PortMenu) s.PortMenu->WarnBloom(Bool(a, 0));
         return None();
     }},
    {"Console:Cmd_NAME", 1, 1,
     [](Session& s, ActionArgs a) {
         s.Console.Cmd_NAME(Text(a, 0));
         return None();
     }},
    {"GrimMenu:ReloadSaveGameList", 1, 2,
     [](Session& s, ActionArgs a) {
         // The second argument counts only if it is a string; a number or nil becomes nullopt
         // instead of being converted. An empty string is still passed as a present value.
         M(s).ReloadSaveGameList(Text(a, 0),
                                 a.size() > 1 && a[1].value.IsString() ? std::optional(Text(a, 1)) : std::nullopt);
         return None();
     }},
    {"GrimMenu:SaveGame", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).SaveGame();
         return None();
     }},
    {"GrimMenu:SaveGameConfirmed", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).SaveGameConfirmed();
         return None();
     }},
    {"GrimMenu:DeleteSaveGame", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).DeleteSaveGame();
         return None();
     }},
    {"GrimMenu:DeleteAutoSaveGame", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).DeleteAutoSaveGame();
         return None();
     }},
    {"GrimMenu:DeleteSaveGameConfirmed", 1, 1,
     [](Session& s, ActionArgs a) {
         M(s).DeleteSaveGameConfirmed(Bool(a, 0));
         return None();
     }},
    {"GrimMenu:JoinServer", 0, 2,
     [](Session& s, ActionArgs a) {
         // The second argument has three states. Called with true alone, JoinServer gets true and
         // nullopt; with true and false, it gets true and false. Reading it with Bool alone would
         // merge not given with false.
         M(s).JoinServer(Bool(a, 0), a.size() > 1 && !a[1].value.IsNil() ? std::optional(Bool(a, 1)) : std::nullopt);
         return None();
     }},
    {"GrimMenu:ReJoinServer", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).ReJoinServer();
         return None();
     }},
    {"GrimMenu:Disconnect", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).Disconnect();
         return None();
     }},
    {"GrimMenu:AddServerToFavorites", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).AddServerToFavorites();
         return None();
     }},
    {"GrimMenu:RemoveServerFromFavorites", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).RemoveServerFromFavorites();
         return None();
     }},
    {"GrimMenu:ReadFavoriteServers", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).ReadFavoriteServers();
         return None();
     }},
    {"GrimMenu:SaveFavoriteServers", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).SaveFavoriteServers();
         return None();
     }},
    {"GrimMenu:AddFavorites", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).AddFavorites();
         return None();
     }},
    {"GrimMenu:SaveMapsOnServer", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).SaveMapsOnServer();
         return None();
     }},
    {"GrimMenu:UpdateMapTable", 2, 2,
     [](Session& s, ActionArgs a) {
         // Both arguments are passed as text, whatever type the action text gave them.
         M(s).UpdateMapTable(Text(a, 0), Text(a, 1));
         return None();
     }},
    {"GrimMenu:PrintMapsOnServer", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).PrintMapsOnServer();
         return None();
     }},
    {"GrimMenu:RefreshServerList", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).RefreshServerList();
         return None();
     }},
    {"GrimMenu:StopServerList", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).StopServerList();
         return None();
     }},
    {"GrimMenu:StartMultiplayerServer", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).StartMultiplayerServer();
         return None();
     }},
    {"GrimMenu:BackToLastScreen", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).BackToLastScreen();
         return None();
     }},
    {"GrimMenu:ChangePlayerModel", 0, 1,
     [](Session& s, ActionArgs a) {
         // Only a string names a model here; no argument, nil or a number all arrive as nullopt.
         M(s).ChangePlayerModel(!a.empty() && a[0].value.IsString() ? std::optional(Text(a, 0)) : std::nullopt);
         return None();
     }},
    {"GrimMenu:ReleasePlayerModel", 0, 1,
     [](Session& s, ActionArgs a) {
         // Unlike ChangePlayerModel, a call without an argument passes an empty string, not
         // nullopt.
         M(s).ReleasePlayerModel(Text(a, 0));
         return None();
     }},
    {"GrimMenu:ReloadBrightskins", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).ReloadBrightskins();
         return None();
     }},
    {"GrimMenu:ReloadWeaponsTextures", 0, 0,
     [](Session& s, ActionArgs) {
         M(s).ReloadWeaponsTextures();
         return None();
     }},
};

}  // namespace

// The span views a constant table that lives as long as the program, so callers may keep it. Its
// length follows the array, so a new entry in kOps shows up here with no other change.
std::span<const ActionOp> MenuActionOps() {
    return kOps;
}

}  // namespace grim

// The console's client settings: view, HUD, mouse, frame rate, the player name, the HUD's display
// switches and leaving the program. Each writes Cfg, which the dispatcher saves after it.
#include "Classes/CPlayer/CPlayer.h"
#include "HUD/ConsoleCommands.h"
#include "Main/Session.h"
#include "stock/MPRequests.h"

namespace grim::console {

namespace {

// Accepts a switch stored as a boolean as well as a number: true reads as 1, false as 0.
double CfgNumber(const Session& S, std::string_view key) {
    const Value& v = S.Cfg.Get(key);
    if (v.IsBool()) return v.AsBool() ? 1 : 0;
    return v.AsNumber(0);
}

// The counterpart for switches: a stored true and any number but 0 both mean on.
bool CfgOn(const Session& S, std::string_view key) {
    const Value& v = S.Cfg.Get(key);
    return v.IsBool() ? v.AsBool() : v.AsNumber(0) != 0;
}

// A switch argument: 1 on, 0 off, anything else nothing.
std::optional<bool> SwitchArg(ConsoleArgs a) {
    // An empty optional equals neither 1.0 nor 0.0, so a missing argument ends at nullopt just as
    // 2 or 0.5 does.
    const auto n = Number(a, 0);
    if (n == 1.0) return true;
    if (n == 0.0) return false;
    return std::nullopt;
}

// A switch setting: the usage line without a number, the setting for 0 or 1.
bool SetSwitch(CConsole& c, ConsoleArgs a, std::string_view key, const char* usage) {
    // The result tells whether a number was given, not whether it was stored: "5" prints no usage
    // line, changes nothing and still returns true.
    if (!Number(a, 0)) {
        c.Say(usage);
        return false;
    }
    if (const auto on = SwitchArg(a)) c.S.Cfg.Set(key, *on);
    return true;
}

}  // namespace

void Cmd_BIND(CConsole& c, ConsoleArgs a) {
    // The dispatcher hands bind its whole text as one argument; with none, the member receives an
    // empty text and deals with it.
    c.Cmd_BIND(a.empty() ? std::string() : a[0], false);
}

void Cmd_NAME(CConsole& c, ConsoleArgs a) {
    if (!Arg(a, 0)) {
        c.Say("name \"nick\" (changes player name)");
        // The current name is shown only in a single game with the console open, the same
        // condition under which CConsole::Cmd_NAME confirms a change.
        if (IsSingleGame(c.S) && c.S.E.console->IsActive())
            c.Say("current player name:  " + c.S.Cfg.Get("PlayerName").AsString());
        return;
    }
    c.Cmd_NAME(a[0]);
}

void Cmd_FOV(CConsole& c, ConsoleArgs a) {
    if (const auto n = Number(a, 0)) {
        c.S.Cfg.Set("FOV", *n);
        // The menu holds its own copy of the field of view, which has to follow the setting.
        if (c.S.GrimMenu) c.S.GrimMenu->cameraFOV = *n;
    } else {
        c.Say("fov value  (sets camera's FOV)");
    }
    // Reads the setting back and applies it on every call, so a bare "fov" also puts the stored
    // value on the camera again.
    c.S.E.r3d->SetCameraFOV(CfgNumber(c.S, "FOV"));
    c.Say("current fov:  " + Shown(CfgNumber(c.S, "FOV")));
}

void Cmd_HUDSIZE(CConsole& c, ConsoleArgs a) {
    if (const auto n = Number(a, 0)) {
        // Above 3 becomes 3, zero and below become 0.1, anything between is kept: 5 gives 3, -1
        // gives 0.1, 0.05 stays 0.05.
        c.S.Cfg.Set("HUDSize", *n > 3.0 ? 3.0 : *n <= 0 ? 0.1 : *n);
    } else {
        c.Say("hudsize value  (sets HUD size)");
    }
    c.Say("current HUD size:  " + Shown(CfgNumber(c.S, "HUDSize")));
}

void Cmd_CROSSHAIR(CConsole& c, ConsoleArgs a) {
    const auto n = Number(a, 0);
    if (!n) {
        c.Say("crosshair value [1-32] (changes crosshair)");
    } else if (*n >= 1 && *n <= 32 && *n == static_cast<int>(*n)) {
        // Only whole numbers from 1 to 32 get here; 12.5 and 33 just print the current value. The
        // range is tested before the cast to int, so a huge number never reaches the cast.
        c.S.Cfg.Set("Crosshair", *n);
        c.S.Cfg.Save();
    }
    c.Say("current crosshair:  " + Shown(CfgNumber(c.S, "Crosshair")));
}

void Cmd_MSENSITIVITY(CConsole& c, ConsoleArgs a) {
    const auto n = Number(a, 0);
    if (!n) {
        c.Say("msensitivity value  (sets mouse sensitivity)");
    } else if (*n >= 0 && *n < 201) {
        // The upper bound is exclusive: 200.5 is accepted, 201 is not. A refused value leaves both
        // the setting and the mouse alone.
        c.S.Cfg.Set("MouseSensitivity", *n);
        c.S.E.mouse->SetSensitivity(*n);
    }
    c.Say("current mouse sensitivity:  " + Shown(CfgNumber(c.S, "MouseSensitivity")));
}

void Cmd_MSMOOTH(CConsole& c, ConsoleArgs a) {
    if (!Number(a, 0)) c.Say("msmooth value  (enables smooth mouse)");
    if (const auto on = SwitchArg(a)) c.S.Cfg.Set("SmoothMouse", *on);
    // Read back after the possible write, so the mouse gets the stored state even when no
    // argument, or one such as 5, was given.
    const bool on = CfgOn(c.S, "SmoothMouse");
    c.S.E.mouse->SetSmooth(on);
    c.Say(on ? "smooth mouse is enabled" : "smooth mouse is disabled");
}

void Cmd_CAMERAINTERPOLATION(CConsole& c, ConsoleArgs a) {
    if (!Number(a, 0)) c.Say("camerainterpolation 0/1  (disables/enables camera interpolation for MP clients)");
    if (const auto on = SwitchArg(a)) c.S.Cfg.Set("CameraInterpolation", *on);
    // Same pattern as msmooth: store, read back, apply, report.
    const bool on = CfgOn(c.S, "CameraInterpolation");
    c.S.E.cam->EnableInterpolation(on);
    c.Say(on ? "camera interpolation is enabled" : "camera interpolation is disabled");
}

void Cmd_SHOWWEAPON(CConsole& c, ConsoleArgs a) {
    SetSwitch(c, a, "ViewWeaponModel", "showweapon 0/1  (disables/enables weapon rendering)");
}

void Cmd_WEAPONSPECULAR(CConsole& c, ConsoleArgs a) {
    SetSwitch(c, a, "WeaponSpecular", "enables weapon specular [1/0]");
    // Runs after every call, also one that only printed the usage line.
    if (c.S.GrimMenu) c.S.GrimMenu->ReloadWeaponsTextures();
}

void Cmd_SPEEDMETER(CConsole& c, ConsoleArgs a) {
    // This flag lives in the Tweak table, not in Cfg like the other switches.
    Table* tweak = c.S.Tweak.AsTable();
    if (!Number(a, 0)) c.Say("shows speed meter [1/0]");
    if (const auto on = SwitchArg(a); on && tweak) {
        // The PlayerMove table must exist before the next line, which dereferences AsTable without
        // a test.
        if (!tweak->Get("PlayerMove").IsTable()) tweak->Set("PlayerMove", Value::NewTable());
        tweak->Get("PlayerMove").AsTable()->Set("ShowSpeedmeter", *on);
    }
    // Without a Tweak table an empty one stands in, so the state is reported as off.
    const Value& move = tweak ? tweak->Get("PlayerMove") : Value::NewTable();
    const bool shown = move.AsTable() && move.AsTable()->Get("ShowSpeedmeter").AsBool(false);
    c.Say(shown ? "current state: on" : "current state: off");
}

void Cmd_SHOWFPS(CConsole& c, ConsoleArgs a) {
    if (!Number(a, 0)) return c.Say("enables FPS display [1/0]");
    if (const auto on = SwitchArg(a)) {
        // The HUD field takes effect at once; the Cfg entry keeps the choice.
        c.S.Hud._showFPS = *on;
        c.S.Cfg.Set("ShowFPS", *on);
    }
}

void Cmd_SHOWTIMER(CConsole& c, ConsoleArgs a) {
    SetSwitch(c, a, "ShowTimer", "enables timer display [1/0]");
}

void Cmd_SHOWTIMERCOUNTUP(CConsole& c, ConsoleArgs a) {
    SetSwitch(c, a, "ShowTimerCountUp", "showtimercountup 0/1  (the match timer counts the time played)");
}

void Cmd_SETMAXFPS(CConsole& c, ConsoleArgs a) {
    if (!Arg(a, 0)) {
        c.Say("Give a new value after this command to change maxfps.");
        c.Say("Give a 0 to remove the limit.");
        return;
    }
    const auto n = Number(a, 0);
    // Text that is no number ends here silently; the help lines appear only when the argument is
    // absent.
    if (!n) return;
    c.S.E.log->Record("SetMaxFPS", {*n});
    // Only a multiplayer client stores the limit; elsewhere it is passed to the engine and not
    // kept.
    if (c.S.Game.GMode == GModes::MultiplayerClient) c.S.Cfg.Set("MaxFpsMP", *n);
}

void Cmd_EXIT(CConsole& c, ConsoleArgs) {
    // The engine ends the program once the callback returns; the headless one records the call.
    c.S.E.log->Record("Exit", {});
}

}  // namespace grim::console

namespace grim {

void CConsole::Cmd_NAME(const std::string& given) {
    // Colour codes are kept; the kill messages' placeholders are not, so that a name can never
    // stand in for them.
    std::string name = S.E.hud->ColorSubstr(given, 16);
    // Taking one "$" away can make another placeholder ("$$PLAYER"), so this runs until none is left.
    for (bool found = true; found;) {
        found = false;
        for (const std::string_view token : {std::string_view("$KILLER"), std::string_view("$PLAYER")}) {
            if (const std::size_t at = name.find(token); at != std::string::npos) {
                // Only the "$" goes, the word stays readable: "$$PLAYER" becomes "$PLAYER" in the
                // first pass and "PLAYER" in the second. Each hit shortens the name by one
                // character, so the loop must end.
                name.erase(at, 1);
                found = true;
            }
        }
    }
    S.Cfg.Set("PlayerName", name);
    const bool single = console::IsSingleGame(S);
    // The request needs both a player, for the client id, and the rules; without either the new
    // name is only stored.
    if (S.Player && !single && S.MPRules) S.MPRules->NewPlayerNameRequest(S.Player->ClientID, name);
    if (single && S.E.console->IsActive()) Say("current player name:  " + name);
}

}  // namespace grim

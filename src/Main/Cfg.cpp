// The settings: their defaults, reading config.ini with the repairs of old and hand-edited files,
// writing it whole and sorted, and keeping key bindings consistent with the settings.
#include "Main/Cfg.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>

#include "Main/Definitions.h"
#include "Main/Session.h"
#include "stock/AssignmentReader.h"
#include "stock/DataFiles.h"

namespace grim {

namespace {

// Weapon order lists (weapon numbers; a 0 ends the part in use).
constexpr int kBestExplosives[] = {0, 41, 32};
constexpr int kBestNonExplosives[] = {72, 71, 62, 61, 52, 51, 42, 31, 22, 21, 12, 11, 0};
constexpr int kBestWeapons1[] = {32, 0, 72, 71, 62, 61, 52, 51, 42, 41, 31, 22, 21, 12, 11};
constexpr int kBestWeapons2[] = {12, 0, 72, 71, 62, 61, 52, 51, 42, 41, 32, 31, 22, 21, 11};
constexpr int kWeaponPriority[] = {72, 71, 62, 61, 52, 51, 42, 41, 32, 31, 22, 21, 12, 11, 0};
constexpr std::string_view kWeaponLists[] = {"BestExplosives", "BestNonExplosives", "BestWeapons1", "BestWeapons2",
                                             "WeaponPriority"};

// Chat macros: the slots of MessagesKeys, MessagesSayAll and (from the language) MessagesTexts.
constexpr int kChatMacros = 10;

// Actions that a key can be bound to, with their primary and alternative keys (engine names).
struct ActionKeys {
    std::string_view action, primary, alternative;
};
constexpr ActionKeys kActionKeys[] = {
    {"AlternativeFire", "Mouse 2", "Right Ctrl"},
    {"BulletTime", "Left Shift", "Return"},
    {"Fire", "Mouse 1", "None"},
    {"FireBestWeapon1", "None", "None"},
    {"FireBestWeapon2", "None", "None"},
    {"FireSwitch", "None", "None"},
    {"FireSwitchToggle", "None", "None"},
    {"Flashlight", "F", "None"},
    {"ForwardRocketJump", "None", "None"},
    {"Jump", "Space", "None"},
    {"Menu", "Escape", "None"},
    {"MoveBackward", "S", "Cursor Down"},
    {"MoveForward", "W", "Cursor Up"},
    {"NextWeapon", "Mouse Wheel Up", "None"},
    {"Pause", "P", "None"},
    {"PreviousWeapon", "Mouse Wheel Down", "None"},
    {"QuickLoad", "F9", "None"},
    {"QuickSave", "F5", "None"},
    {"SayToAll", "T", "None"},
    {"SayToTeam", "Y", "None"},
    {"Scoreboard", "Tab", "None"},
    {"Screenshot", "F12", "None"},
    {"StrafeLeft", "A", "None"},
    {"StrafeRight", "D", "None"},
    {"UseCards", "E", "None"},
    {"Weapon1", "1", "None"},
    {"Weapon2", "2", "None"},
    {"Weapon3", "3", "None"},
    {"Weapon4", "4", "None"},
    {"Weapon5", "5", "None"},
    {"Weapon6", "6", "None"},
    {"Weapon7", "7", "None"},
};

// Settings that older versions kept and this one drops from the file.
constexpr std::string_view kRetiredSettings[] = {"NewPrediction", "FramerateLock", "UseGamespy", "PushLatency",
                                                 "PlayerPrediction"};

// Names of the record's operations: a file line may not turn them into settings.
constexpr std::string_view kOperations[] = {"Save", "Load", "FindMPModel"};

constexpr std::string_view kReadOnlyWarning = "WARNING: config.ini is read-only. Configuration not saved.";
constexpr std::string_view kNoSpaceWarning =
    "WARNING: config.ini could not be written: no space left on the disk. Configuration not saved.";

template <std::size_t N>
Value IntList(const int (&items)[N]) {
    auto t = std::make_shared<Table>();
    for (int i : items) t->list.emplace_back(i);
    return Value(std::move(t));
}

Value RepeatList(const Value& item, int n) {
    auto t = std::make_shared<Table>();
    t->list.assign(static_cast<std::size_t>(n), item);
    return Value(std::move(t));
}

Value StringList(std::initializer_list<const char*> items) {
    auto t = std::make_shared<Table>();
    for (const char* s : items) t->list.emplace_back(s);
    return Value(std::move(t));
}

Table BuildDefaults() {
    Table t;
    auto set = [&t](std::string_view key, Value v) { t.Set(key, std::move(v)); };

    // Multiplayer rules and the server.
    set("AllowBrightskins", true);
    set("AllowBunnyhopping", true);
    set("AllowForwardRJ", true);
    set("BrightskinEnemy", "Red");
    set("BrightskinTeam", "Blue");
    set("FixedColors", true);
    set("CaptureLimit", 10);
    set("ConnectionSpeed", 4);
    set("DedicatedServer", false);
    set("FragLimit", 0);
    set("GameMode", "Free For All");
    set("TimeLimit", 10);
    set("LMSLives", 3);
    set("MaxPlayers", 8);
    set("MaxSpectators", 0);
    set("MaxFpsMP", 125);
    set("ServerFPS", 30);
    set("PowerupDrop", false);
    set("Powerups", true);
    set("WeaponsStay", false);
    set("WeaponRespawnTime", 20);
    set("TeamDamage", false);
    set("ClientConsoleLockdown", false);
    set("PublicServer", true);
    set("ServerName", "grimvane server");
    set("ServerPassword", "");
    set("ServerPort", 3455);
    set("ServerMaps", StringList({"DM_Sacred"}));
    for (const char* key : {"ServerMapsCTF", "ServerMapsDUE", "ServerMapsFFA", "ServerMapsLMS", "ServerMapsTDM",
                            "ServerMapsTLB", "ServerMapsTVK", "ServerMapsVSH"})
        set(key, Value::NewTable());
    // The network preset of ConnectionSpeed 4 (local network).
    set("NetcodeClientMaxBytesPerSecond", -1);
    set("NetcodeEnemyPredictionInterpolation", true);
    set("NetcodeLocalPlayerSynchroEveryNFrames", 1);
    set("NetcodeMaxPlayerActionsPassed", 1);
    set("NetcodeMinUpstreamFrameSize", 0);
    set("NetcodeServerFramerate", 30);
    set("NetcodeStatsNumberToAverageFrom", 1);
    set("NetcodeStatsUpdateDelay", 1000);
    set("PredictionWarning", true);

    // The player.
    set("PlayerName", "Player");
    set("PlayerModel", 1);
    set("Team", 0);
    set("Language", "english");
    set("OnyxEdition", false);

    // Weapons.
    set("AutoChangeWeapon", true);
    set("BestExplosives", IntList(kBestExplosives));
    set("BestNonExplosives", IntList(kBestNonExplosives));
    set("BestWeapons1", IntList(kBestWeapons1));
    set("BestWeapons2", IntList(kBestWeapons2));
    set("WeaponPriority", IntList(kWeaponPriority));
    set("StartupWeapon", 0);
    set("NoAmmoSwitch", false);
    set("SwitchFire", RepeatList(false, 7));
    set("ViewWeaponModel", true);
    set("WeaponNormalMap", true);
    set("WeaponSpecular", true);

    // Sound.
    set("AmbientSounds", true);
    set("AmbientVolume", 77);
    set("DisturbSound3DFreq", 0.1);
    set("EAXAcoustics", true);
    set("MasterVolume", 100);
    set("MusicVolume", 70);
    set("SfxVolume", 100);
    set("SpeakersSetup", 0);
    set("SoundPan", 0);
    set("ReverseStereo", false);
    set("SoundProvider3D", "Software");
    set("LowQualityMultiplayerSFX", false);

    // Picture.
    set("Bloom", true);
    set("Brightness", 0.5);
    set("CharacterShadow", "Off");
    set("ClipPlane", 100);
    set("Contrast", 0.5);
    set("Coronas", true);
    set("Decals", false);
    set("DecalsStay", false);
    set("DecalsStayTime", 0.4);
    set("DetailTextures", true);
    set("DynamicLights", 1);
    set("FOV", 95);
    set("Fullscreen", true);
    set("Gamma", 1);
    set("GraphicsQuality", 0);
    set("Resolution", "1024X768");
    set("TextureQuality", 0);
    set("TextureQualityArchitecture", 0);
    set("TextureQualityCharacters", 0);
    set("TextureQualitySkies", 0);
    set("TextureQualityWeapons", 0);
    set("TextureFiltering", "Trilinear");
    set("Multisample", "x0");
    set("ParticlesDetail", 2);
    set("Projectors", true);
    set("RenderSky", 2);
    set("Shadows", 1);
    set("WarpEffects", true);
    set("WaterFX", true);
    set("WeatherEffects", true);

    // HUD and view.
    set("Crosshair", 1);
    set("CrosshairR", 255);
    set("CrosshairG", 255);
    set("CrosshairB", 255);
    set("CrosshairSize", 1);
    set("CrosshairTrans", 100);
    set("HUDSize", 1);
    set("HUDTransparency", 25);
    set("HeadBob", 100);
    set("CameraInterpolation", true);
    set("ShowFPS", false);
    set("ShowTimer", false);
    set("ShowTimerCountUp", false);
    set("PredictionWarning", false);

    // Other.
    set("Credits", true);

    // Input.
    set("InvertMouse", false);
    set("MouseSensitivity", 100);
    set("SmoothMouse", false);
    set("WheelSensitivity", 1);
    for (const ActionKeys& a : kActionKeys) {
        set("KeyPrimary" + std::string(a.action), Value(a.primary));
        set("KeyAlternative" + std::string(a.action), Value(a.alternative));
    }
    set("MessagesKeys", RepeatList("None", kChatMacros));
    set("MessagesSayAll", RepeatList(1, kChatMacros));
    return t;
}

bool IsNumber(const Value& v) {
    return v.IsNumber() && !std::isnan(v.AsNumber());
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A key for a log line: at most 40 bytes, control bytes shown as "?".
std::string Shown(std::string_view key) {
    std::string out(key.substr(0, 40));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (key.size() > 40) out += "...";
    return out;
}

// A scalar as config.ini writes it; false for a value that cannot be written (a table, nil, or
// a number that is not finite and so would not read back).
bool AppendScalar(std::string& out, const Value& v) {
    if (v.IsNumber()) {
        if (!std::isfinite(v.AsNumber())) return false;
        out += FormatNumber(v.AsNumber());
        return true;
    }
    if (v.IsBool() || v.IsString()) {
        out += FormatValue(v);
        return true;
    }
    return false;
}

}  // namespace

const Table& CCfg::Defaults() {
    static const Table defaults = BuildDefaults();
    return defaults;
}

CCfg::CCfg(Session& s) : S(s) {
    for (const auto& [key, v] : Defaults().fields) settings.fields.emplace(key, v.DeepCopy());
    RefreshFrame();
}

namespace {
constexpr std::string_view kFrameKeys[] = {"HeadBob",     "AllowForwardRJ", "ViewWeaponModel",         "NoAmmoSwitch",
                                           "InvertMouse", "SwitchFire",     "LowQualityMultiplayerSFX"};
}  // namespace

void CCfg::Changed(std::string_view key) {
    for (std::string_view k : kFrameKeys) {
        if (k == key) return RefreshFrame();
    }
}

void CCfg::RefreshFrame() {
    FrameSettings f;
    const Value& bob = Get("HeadBob");
    if (bob.IsNumber() && std::isfinite(bob.AsNumber())) f.headBob = bob.AsNumber();
    f.allowForwardRJ = Get("AllowForwardRJ").Truthy();
    f.viewWeaponModel = Get("ViewWeaponModel").Truthy();
    f.noAmmoSwitch = Get("NoAmmoSwitch").Truthy();
    f.invertMouse = Get("InvertMouse").Truthy();
    f.lowQualityMultiplayerSFX = Get("LowQualityMultiplayerSFX").Truthy();
    if (const Table* t = Get("SwitchFire").AsTable()) {
        for (int slot = 1; slot <= FrameSettings::kSwitchFireSlots; ++slot)
            f.switchFire[slot - 1] = t->At(static_cast<std::size_t>(slot)).Truthy();
    }
    frame_ = f;
}

bool CCfg::SwitchFire(int slot) const {
    if (slot >= 1 && slot <= FrameSettings::kSwitchFireSlots) return frame_.switchFire[slot - 1];
    const Table* t = Get("SwitchFire").AsTable();
    return t && slot >= 1 && t->At(static_cast<std::size_t>(slot)).Truthy();
}

void CCfg::Load() {
    if (LoadWrapper) {
        LoadWrapper(*this);
    } else {
        LoadFile();
    }
}

int CCfg::FindMPModel(std::string_view modelName) {
    for (int i = 1; i <= 7; ++i)
        if (MPModels(i) == modelName) return i;
    return 2;
}

void CCfg::LoadFile() {
    const std::string file(CfgFile);
    const auto text = ReadWholeFile(*S.E.fs, *S.E.sys, file);
    // Start-up reads the file twice; a text whose problems were told already is read quietly.
    std::optional<std::size_t> textHash;
    if (text) textHash = std::hash<std::string_view>{}(*text);
    const bool quiet = textHash && textHash == reportedText_;
    reportedText_ = textHash;
    BadLineLog log(
        [this, quiet](const std::string& m) {
            if (!quiet) S.E.sys->Log(m);
        },
        file);
    std::vector<std::pair<std::string, Value>> lines;
    if (text) {
        for (Assignment& a : ReadAssignments(*text, file, log.Sink())) {
            const std::string where = file + ":" + std::to_string(a.line) + ": ";
            if (a.record != "Cfg") {
                log(where + "only Cfg settings are read; line skipped");
                continue;
            }
            bool operation = false;
            for (std::string_view op : kOperations) operation = operation || a.field == op;
            if (operation) {
                log(where + a.field + " is an operation of Cfg, not a setting; line skipped");
                continue;
            }
            lines.emplace_back(std::move(a.field), std::move(a.value));
        }
    }
    log.Finish();
    auto apply = [&] {
        for (const auto& [key, v] : lines) Set(key, v);
    };
    apply();
    // A French keyboard has A and Z where others have Q and W; the file's own choice wins.
    if (Get("Language") == Value("french")) {
        Set("KeyPrimaryStrafeLeft", "Q");
        Set("KeyPrimaryMoveForward", "Z");
    }
    apply();
    Repair();
    RefreshFrame();  // the repairs may have changed lists in place
}

void CCfg::Repair() {
    const Table& defaults = Defaults();
    // A number setting; anything else first becomes `fallback`.
    auto number = [this](std::string_view key, double fallback) {
        const Value& v = Get(key);
        if (IsNumber(v)) return v.AsNumber();
        Set(key, fallback);
        return fallback;
    };
    auto numberOrDefault = [&](std::string_view key) { return number(key, defaults.Get(key).AsNumber()); };
    auto reset = [&](std::string_view key) { Set(key, defaults.Get(key).DeepCopy()); };

    // Texts left in number settings by old files; any other value that is no number gets the
    // same repair, so that nothing but a number leaves these steps.
    number("TextureQuality", 0);
    number("TimeLimit", 10);
    number("FragLimit", 15);
    if (!IsNumber(Get("MaxPlayers"))) {
        Set("MaxPlayers", 8);
        Set("MaxSpectators", 0);
    }

    if (Get("Language") == Value("german")) {
        Table* tweak = S.Tweak.AsTable();
        if (tweak && tweak->Get("GlobalData").IsNil()) tweak->Set("GlobalData", Value::NewTable());
        if (Table* global = tweak ? tweak->Get("GlobalData").AsTable() : nullptr) {
            global->Set("DisableGibs", true);
            global->Set("GermanVersion", true);
        }
    }

    // PlayerModel indexes MPModels: a name becomes its position, anything else outside 1 to 7
    // (or not a whole number) the first model.
    if (Get("PlayerModel").IsString()) Set("PlayerModel", FindMPModel(Get("PlayerModel").AsString()));
    {
        const double m = number("PlayerModel", 1);
        if (m < 1 || m > 7 || m != std::floor(m)) Set("PlayerModel", 1);
    }

    {
        const double fps = number("MaxFpsMP", 125);
        if (fps <= 0 || fps > 125) Set("MaxFpsMP", 125);
    }
    {
        const double players = number("MaxPlayers", 8);
        if (players < 1 || players > 16) Set("MaxPlayers", 8);
        const double spectators = number("MaxSpectators", 0);
        if (spectators < 0 || spectators > 8) Set("MaxSpectators", 0);
    }
    {
        const double serverFps = numberOrDefault("ServerFPS");
        if (serverFps < 30) Set("ServerFPS", 30);
        if (serverFps > 120) Set("ServerFPS", 120);
    }

    // The weapon order lists go back to their defaults together when an old file left texts in
    // them, a short priority list, or anything but lists of numbers.
    {
        const Table* explosives = Get("BestExplosives").AsTable();
        const Table* priority = Get("WeaponPriority").AsTable();
        bool bad = !explosives || explosives->At(1).IsString() || !priority || priority->Length() < 15;
        for (std::string_view key : kWeaponLists) {
            const Table* list = Get(key).AsTable();
            if (!list) {
                bad = true;
                continue;
            }
            for (const Value& e : list->Sequence()) bad = bad || !IsNumber(e);
        }
        if (bad)
            for (std::string_view key : kWeaponLists) reset(key);
    }

    if (Get("ConnectionSpeed").IsString()) Set("ConnectionSpeed", 5);
    {
        const double speed = number("ConnectionSpeed", 5);
        if (speed < 1 || speed > 5) Set("ConnectionSpeed", 5);
    }
    {
        const double wheel = numberOrDefault("WheelSensitivity");
        if (wheel < 0) Set("WheelSensitivity", 0);
        if (wheel > 4) Set("WheelSensitivity", 4);
    }
    {
        // Old files kept the mouse sensitivity as a fraction. A negative value would grow at
        // every reading without ever becoming sound, so it takes the default instead; a fraction
        // still below 1 once multiplied would grow at the next reading again, so it takes 1, the
        // smallest value that reading keeps (0, the mouse switched off, is kept as it is).
        const double mouse = numberOrDefault("MouseSensitivity");
        if (mouse < 0) {
            reset("MouseSensitivity");
        } else if (mouse > 0 && mouse < 1) {
            Set("MouseSensitivity", std::max(mouse * 400, 1.0));
        }
    }
    if (numberOrDefault("DecalsStayTime") > 1) Set("DecalsStayTime", 2);
    if (Get("RenderSky").IsBool()) Set("RenderSky", 2);
    numberOrDefault("RenderSky");

    // Quick messages: each flag is 1 (to all) or 0 (to the team); the three lists must be lists.
    if (Table* sayAll = Get("MessagesSayAll").AsTable()) {
        for (Value& flag : sayAll->list)
            if (!flag.IsNil() && !(flag.IsNumber() && flag.AsNumber() == 0)) flag = Value(1);
    } else {
        reset("MessagesSayAll");
    }
    if (!Get("MessagesKeys").IsTable()) reset("MessagesKeys");
    // Without a list of its own, the language gives the macro texts again.
    if (!Get("MessagesTexts").IsNil() && !Get("MessagesTexts").IsTable()) Set("MessagesTexts", Value());

    {
        const double quality = numberOrDefault("GraphicsQuality");
        if (quality > 6) Set("GraphicsQuality", 6);
        if (quality < 0) Set("GraphicsQuality", 0);
    }

    {
        const Value& name = Get("PlayerName");
        std::string text;
        if (name.IsString()) {
            text = name.AsString();
        } else if (name.IsNumber() || name.IsBool()) {
            text = FormatValue(name);
        } else {
            text = defaults.Get("PlayerName").AsString();
        }
        Set("PlayerName", S.E.hud->ColorSubstr(text, 16));
    }

    {
        const double size = numberOrDefault("CrosshairSize");
        if (size > 3) Set("CrosshairSize", 3);
        if (size < 0.2) Set("CrosshairSize", 0.2);
    }

    for (std::string_view key : kRetiredSettings) Set(key, Value());

    if (Get("DynamicLights").IsBool()) Set("DynamicLights", Get("DynamicLights").AsBool() ? 2 : 0);
    numberOrDefault("DynamicLights");

    Set("OnyxEdition", S.E.sys->IsOnyxEdition());

    {
        const double weapon = number("StartupWeapon", 0);
        if (weapon < 0 || weapon > 7) Set("StartupWeapon", 0);
    }

    // Settings that the steps above compare as texts or walk as lists.
    if (!Get("Language").IsString()) reset("Language");
    if (!Get("SwitchFire").IsTable()) reset("SwitchFire");
}

std::string CCfg::Render(std::vector<std::string>* skipped) const {
    std::string out;
    out.reserve(settings.fields.size() * 40);
    std::string line;
    // The map keeps its keys in byte order, the order of the file.
    for (const auto& [key, v] : settings.fields) {
        const bool list = v.IsTable();
        if (!list && key[0] == '_') continue;
        line = "Cfg.";
        line += key;
        line += " = ";
        bool ok = IsAssignmentName(key);
        if (list) {
            const Table* t = v.AsTable();
            line += '{';
            for (const Value& e : t->Sequence()) {
                if (!ok) break;
                if (e.IsTable()) continue;  // only scalars are written
                ok = AppendScalar(line, e);
                line += ',';
            }
            line += '}';
        } else {
            ok = ok && AppendScalar(line, v);
        }
        if (!ok) {
            if (skipped) skipped->push_back(key);
            continue;
        }
        line += '\n';
        out += line;
    }
    return out;
}

std::string CCfg::SavedText() const {
    return Render(nullptr);
}

void CCfg::Save() {
    std::vector<std::string> skipped;
    const std::string text = Render(&skipped);
    for (const std::string& key : skipped)
        S.E.sys->Log("config.ini: the setting \"" + Shown(key) + "\" cannot be written (its name or value); not saved");
    const WriteStatus written = S.E.fs->Write(std::string(CfgFile), text);
    if (written != WriteStatus::Written) {
        const std::string warning(written == WriteStatus::NoSpace ? kNoSpaceWarning : kReadOnlyWarning);
        S.Game.Print(warning);
        S.E.sys->Log(warning);
    }
}

void CCfg::FreeKey(const std::string& engKeyName) {
    const Value name(engKeyName);
    for (auto& [key, v] : settings.fields) {
        const bool actionKey =
            key.find("KeyAlternative") != std::string::npos || key.find("KeyPrimary") != std::string::npos;
        if (actionKey && v == name) v = Value("None");
    }
    if (Table* keys = Get("MessagesKeys").AsTable()) {
        for (Value& k : keys->list)
            if (k == name) k = Value("None");
    }
    const std::string shortName = S.E.inp->GetShortNameByEngName(engKeyName);
    if (!shortName.empty() && shortName != "None") Set("Bind_" + Upper(shortName), Value());
}

void Cfg_ClearKeyBinding(Session& S, const std::string& engKeyName) {
    S.Cfg.FreeKey(engKeyName);
    S.Cfg.Save();
}

void Cfg_BindKeyCommands(Session& S) {
    // Each bind removes its record and stores it again, so the walk goes over a copy.
    std::vector<std::pair<std::string, std::string>> binds;
    for (const auto& [key, v] : S.Cfg.settings.fields) {
        if (key.rfind("Bind_", 0) != 0) continue;
        if (v.IsString()) {
            binds.emplace_back(key.substr(5), v.AsString());
        } else if (IsNumber(v)) {
            binds.emplace_back(key.substr(5), FormatNumber(v.AsNumber()));
        } else {
            S.E.sys->Log("config.ini: the bind " + Shown(key) + " holds no command line; not bound");
        }
    }
    for (const auto& [keyName, line] : binds) S.Console.Cmd_BIND(keyName + " " + line, true);
}

}  // namespace grim

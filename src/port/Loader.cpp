// The loader's fixed order of modules, the object classes it registers, the configuration wrapper
// with the launcher's language table, and the optional local settings.
#include "port/Loader.h"

#include <algorithm>
#include <cctype>

#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Classes/CWeapon/CWeapon.h"
#include "Main/Game/CardProcesses.h"
#include "Main/MatchRules.h"
#include "Main/Session.h"
#include "Templates/TemplateClasses.h"
#include "Templates/Weapons/DriverElectro/DriverElectro.h"
#include "Templates/Weapons/GrimVane/GrimVane.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "Templates/Weapons/RifleFlameThrower/RifleFlameThrower.h"
#include "stock/AssignmentReader.h"
#include "stock/StockClasses.h"
#include "stock/Tweak.h"

namespace grim {

namespace {

struct LauncherLanguage {
    std::string_view code;
    std::string_view name;
};
constexpr LauncherLanguage kLauncherLanguages[] = {
    {"en", "English"}, {"ru", "Russian"}, {"de", "German"}, {"fr", "French"},
    {"it", "Italian"}, {"es", "Spanish"}, {"pl", "Polish"}, {"cs", "Czech"},
};

template <class T>
std::unique_ptr<CObject> Make() {
    return std::make_unique<T>();
}

// The object classes in the order they come up; a class without behaviour of its own here is an
// object of the base carrying its class name.
struct ClassEntry {
    std::string_view name;
    std::unique_ptr<CObject> (*make)();
};
constexpr ClassEntry kToLoadClasses[] = {
    {"CObject", &Make<CObject>},      {"CItem", &Make<CItem>},         {"CActor", &Make<CActor>},
    {"CPlayer", &Make<CPlayer>},      {"CProcess", &Make<CObject>},    {"CLevel", &Make<CLevel>},
    {"CLight", &Make<CObject>},       {"CBillboard", &Make<CObject>},  {"CSound", &Make<CSound>},
    {"CArea", &Make<CObject>},        {"CBox", &Make<CObject>},        {"CWeapon", &Make<CWeapon>},
    {"CAcousticEnv", &Make<CObject>}, {"CMusicEnv", &Make<CObject>},   {"CAction", &Make<CObject>},
    {"CSpawnPoint", &Make<CObject>},  {"CParticleFX", &Make<CObject>}, {"CEnvironment", &Make<CObject>},
};

constexpr std::string_view kEntityClasses[] = {"EMesh", "EVolumetric"};

// The stock list of sound properties: a sound kind, a value and a time in seconds.
const SoundProperty kSoundsProperties[] = {
    {"footsteps", 0.8, 0.25},
    {"impacts", 1.0, 0.1},
    {"ambient", 0.6, 2.0},
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string ResolveGameLanguage(Session& S) {
    std::string name = "English";
    if (S.launcherLanguage) {
        if (auto n = LauncherLanguageName(*S.launcherLanguage)) name = std::string(*n);
    }
    if (!S.E.fs->Exists(std::string(LScriptsPath) + "Main/Lang_" + name + ".txt")) name = "English";
    return Lower(name);
}

// The user's local settings: "Cfg.Key = literal" lines. A file with any line that cannot be read
// is not used at all, and says nothing, like a missing one.
void ApplyLocalSettings(Session& S) {
    const std::string path = std::string(LScriptsPath) + "local.ini";
    auto text = S.E.fs->ReadFile(path);
    if (!text) return;
    bool malformed = false;
    auto lines = ReadAssignments(*text, path, [&](const std::string&) { malformed = true; });
    if (malformed) return;
    for (const Assignment& a : lines) {
        if (a.record == "Cfg") S.Cfg.Set(a.field, a.value);
    }
}

}  // namespace

std::optional<std::string_view> LauncherLanguageName(std::string_view code) {
    for (const LauncherLanguage& l : kLauncherLanguages) {
        if (l.code == code) return l.name;
    }
    return std::nullopt;
}

void InstallCfgWrapper(Session& S) {
    auto resolved = std::make_shared<std::optional<std::string>>();
    Session* s = &S;
    S.Cfg.LoadWrapper = [s, resolved](CCfg& cfg) {
        cfg.LoadFile();
        if (!*resolved) *resolved = ResolveGameLanguage(*s);
        cfg.Set("Language", **resolved);
    };
}

void RunLoader(Session& S) {
    // The engine's fixed order of modules; those of the stock library that have nothing to set up
    // here (Network, Profiler, the type classes, GObjects, SaveGame, Cache, ...) keep no line.
    // Main/Utils:
    S.SoundsProperties.assign(std::begin(kSoundsProperties), std::end(kSoundsProperties));
    // Main/Cfg comes up, and its load is wrapped at once:
    InstallCfgWrapper(S);
    // Main/Tweak:
    LoadTweak(S);
    // The object classes, in their order; each takes the object base's operations only once all
    // of them are up.
    for (const ClassEntry& c : kToLoadClasses) S.Classes.Add(std::string(c.name), c.make);
    AddTemplateClasses(S.Classes);
    RegisterPlayerNetMethods(S);
    RegisterItemNetMethods(S);
    RegisterPlayerDamageNetMethods(S);
    RegisterMatchRulesNetMethods(S);
    MiniGunRL::RegisterNetMethods(S);
    DriverElectro::RegisterNetMethods(S);
    RifleFlameThrower::RegisterNetMethods(S);
    GrimVane::RegisterNetMethods(S);
    // Classes/Entities:
    for (std::string_view e : kEntityClasses) S.EntityClasses.Add(std::string(e), &Make<EEntity>);
    // Main/Languages: its load runs the first configuration load, through the wrapper.
    S.Languages.Load(S);
    // HUD/GrimMenu:
    S.GrimMenu = std::make_unique<CGrimMenu>(S);
    // Last, the user's local settings.
    ApplyLocalSettings(S);
}

}  // namespace grim

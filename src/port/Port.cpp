// The port layer's installation sequence, PortValues, Apply, the HUD size base, the one-time
// defaults and the bloom warning.
#include "port/Port.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "Main/Session.h"
#include "port/PortMenu.h"
#include "port/PortSteps.h"

namespace grim {

namespace {

// Brings the port layer up once the menus stand, then carries settings between Cfg and the host.
// InstallPort copies the host's PortValues into Cfg, settles the HUD size base, runs the one-time
// defaults and installs the hooks and screens, in that order. After that Cfg is the source: Apply
// and SendSettings turn it back into "set/" commands, closed by "apply". HUDSize is a derived
// value, recomputed from a base that is kept apart from it.
void Log(Session& S, const std::string& text) {
    S.E.sys->Log("PortMenu: " + text);
}

// The overlay's own numbering of its languages.
struct OverlayLanguage {
    std::string_view name;
    int id;
};
constexpr OverlayLanguage kOverlayLanguages[] = {
    {"english", 1}, {"russian", 2}, {"czech", 3},  {"french", 4},
    {"german", 5},  {"italian", 6}, {"polish", 7}, {"spanish", 8},
};

// Matches exact lower-case names, the form in which the loader stores Language: "polish" gives 7,
// while "Polish", an empty name or an unknown one gives 1, English.
int OverlayLanguageId(std::string_view language) {
    for (const OverlayLanguage& l : kOverlayLanguages)
        if (l.name == language) return l.id;
    return 1;
}

// The language name of Cfg, or "" when it is no text.
std::string CfgLanguage(Session& S) {
    const Value& v = S.Cfg.Get("Language");
    return v.IsString() ? v.AsString() : std::string();
}

// InstallPort asks this before it creates or changes anything, so a call that comes too early can
// simply be repeated. The later steps rely on it when they use S.GrimMenu.
bool MenusDefined(Session& S) {
    if (!S.GrimMenu) return false;
    const MenuScreenRef options = S.GrimMenu->FindScreen("OptionsMenu");
    const MenuScreenRef video = S.GrimMenu->FindScreen("VideoOptions");
    return options && options->items && video && video->items;
}

// The number that a finite setting holds, else nothing.
std::optional<double> FiniteNumber(const Value& v) {
    if (!v.IsNumber() || !std::isfinite(v.AsNumber())) return std::nullopt;
    return v.AsNumber();
}

// Overwrites what Cfg held: the host's value wins, or the setting's fallback when the host gives
// none. A flag is stored as a boolean, which PortWholeSetting later turns back into 1 or 0.
void CopySettings(Session& S) {
    for (const PortSetting& p : kPortSettings) {
        const double v = PortValue(S, p.key, p.fallback);
        if (p.flag) {
            S.Cfg.Set(p.cfg, v != 0);
        } else {
            S.Cfg.Set(p.cfg, v);
        }
    }
}

bool ContainsRsx(std::string_view provider) {
    // Written as i + 3 because size() - 3 would wrap around for a name shorter than three
    // characters.
    for (std::size_t i = 0; i + 3 <= provider.size(); ++i) {
        auto lower = [&](std::size_t k) { return std::tolower(static_cast<unsigned char>(provider[i + k])); };
        if (lower(0) == 'r' && lower(1) == 's' && lower(2) == 'x') return true;
    }
    return false;
}

double CfgNumber(Session& S, std::string_view key, double fallback) {
    return FiniteNumber(S.Cfg.Get(key)).value_or(fallback);
}

// SetBloom of GrimMenu, wrapped once: the kept operation, then the warning.
void WrapSetBloom(Session& S, CPortMenu& port) {
    // A kept operation means the wrap stands already. Replacing twice would keep the wrap as its
    // own previous operation, and it would call itself without end.
    if (port.SetBloom) return;
    Session* s = &S;
    port.SetBloom = S.GrimMenu->SetBloomSlot.Replace([s] {
        CPortMenu* p = s->PortMenu.get();
        if (!p || !p->SetBloom) return;
        p->SetBloom();
        p->WarnBloom(s->Cfg.Get("Bloom").Truthy());
    });
}

// The bloom checkbox of the video screen's advanced tab warns as soon as it is ticked.
void SetBloomCheckboxAction(Session& S) {
    const MenuScreenRef video = S.GrimMenu->FindScreen("VideoOptions");
    MenuItem* tab = video && video->items ? video->items->Find("AdvancedTab") : nullptr;
    MenuItem* bloom = tab ? tab->items.Find("Bloom") : nullptr;
    if (bloom) bloom->Set("action", "PortMenu:WarnBloom(GMENU.IsItemChecked('Bloom'))");
}

}  // namespace

double PortValue(Session& S, std::string_view key, double fallback) {
    const Table* values = S.PortValues.AsTable();
    if (!values) return fallback;
    const Value& v = values->Get(key);
    if (v.IsNil()) return fallback;
    if (v.IsBool()) return v.AsBool() ? 1 : 0;
    if (!v.IsNumber() || !WholeNumber<int>(v.AsNumber())) {
        Log(S, "PortValues." + std::string(key) + " is no number the host can take; it keeps its default " +
                   FormatNumber(fallback));
        return fallback;
    }
    return v.AsNumber();
}

std::optional<int> PortWholeSetting(Session& S, std::string_view cfgKey) {
    const Value& v = S.Cfg.Get(cfgKey);
    if (v.IsBool()) return v.AsBool() ? 1 : 0;
    if (v.IsNil()) return 0;
    if (!v.IsNumber()) return std::nullopt;
    // The fraction goes before the range check, so 2147483647.9 still fits as 2147483647. The
    // check must come before the cast, which is undefined for NaN, infinity or a value outside
    // int.
    const double cut = std::trunc(v.AsNumber());
    if (!std::isfinite(cut) || cut < std::numeric_limits<int>::min() || cut > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(cut);
}

void SetHudSizeBase(Session& S, CPortMenu& port) {
    // The stored base is asked first because ApplyHudScale overwrites HUDSize with the scaled
    // size. With a base of 1 and a scale of 150, HUDSize becomes 1.5; taking that as the next base
    // would give 2.25.
    std::optional<double> base = FiniteNumber(S.Cfg.Get("PortHudSizeBase"));
    if (!base) base = port.baseHudSize;
    if (!base) base = FiniteNumber(S.Cfg.Get("HUDSize"));
    if (!base) {
        Log(S, "HUDSize is no finite number; the HUD size base is 1");
        base = 1;
    }
    port.baseHudSize = *base;
    S.Cfg.Set("PortHudSizeBase", *base);
    ApplyHudScale(S, port);
}

void ApplyHudScale(Session& S, CPortMenu& port) {
    const double base = port.baseHudSize.value_or(CfgNumber(S, "PortHudSizeBase", 1));
    double scale = CfgNumber(S, "PortHudScale", 100);
    // A base of 2 at a scale of 125 gives 2.5. Two finite factors can still overflow, as 1e308
    // times 100 does, hence the check on the result.
    const double size = base * scale / 100;
    if (!std::isfinite(size)) {
        Log(S, "the HUD size from its base and PortHudScale is not finite; HUDSize keeps the base");
        S.Cfg.Set("HUDSize", base);
        return;
    }
    S.Cfg.Set("HUDSize", size);
}

void RunOneTimeDefaults(Session& S) {
    CGrimMenu& menu = *S.GrimMenu;
    // Each marker is saved together with the values it guards, so a choice the user makes later is
    // not overwritten on the next start.
    if (!S.Cfg.Has("PortDefaults")) {
        S.Cfg.Set("Bloom", false);
        S.Cfg.Set("SmoothMouse", false);
        if (S.E.mouse && S.E.mouse->OffersSetSmooth()) S.E.mouse->SetSmooth(false);
        menu.SetBloom();
        const Value& provider = S.Cfg.Get("SoundProvider3D");
        if (provider.IsString() && ContainsRsx(provider.AsString())) {
            S.Cfg.Set("SoundProvider3D", "Miles Fast 2D Positional Audio");
            S.E.sound->ApplySoundSettings(CfgNumber(S, "MasterVolume", 100), 100, CfgNumber(S, "SfxVolume", 100),
                                          CfgNumber(S, "SpeakersSetup", 0), CfgNumber(S, "SoundPan", 0),
                                          S.Cfg.Get("ReverseStereo").Truthy(), S.Cfg.Get("SoundProvider3D").AsString());
        }
        S.Cfg.Set("PortDefaults", 1);
        S.Cfg.Save();
    }
    if (!S.Cfg.Has("PortEaxDefaulted")) {
        S.Cfg.Set("EAXAcoustics", false);
        S.Cfg.Set("PortEaxDefaulted", true);
        if (S.E.sound->OffersSetRoomType()) S.E.sound->SetRoomType(0, 0, 0);
        S.Cfg.Save();
    }
    // Apart from PortDefaults, so a configuration that carries that marker but not this one has
    // bloom turned off once more. A configuration with no markers passes through all three blocks
    // in one call.
    if (!S.Cfg.Has("PortBloomDefaulted")) {
        S.Cfg.Set("Bloom", false);
        S.Cfg.Set("PortBloomDefaulted", true);
        menu.SetBloom();
        S.Cfg.Save();
    }
}

void InstallPort(Session& S) {
    if (S.PortMenu && S.PortMenu->installed) return;
    if (!MenusDefined(S)) {
        Log(S, "the menus are not defined; the port layer is not installed");
        return;
    }
    if (!S.PortMenu) {
        S.PortMenu = std::make_unique<CPortMenu>(S);
        if (S.E.porthost) S.E.porthost->SetCallbacks(S.PortMenu.get());
    }
    CPortMenu& port = *S.PortMenu;
    const std::string language = CfgLanguage(S);
    port.text.SetLanguage(language);
    CopySettings(S);
    port.fixes.gameplay = PortValue(S, "fixesGameplay", 0) != 0;
    if (port.fixes.gameplay) InstallCardResetHook(S, port);
    SetHudSizeBase(S, port);
    RunOneTimeDefaults(S);
    WrapSetBloom(S, port);
    SetBloomCheckboxAction(S);
    // Set only when missing, so a user's false survives.
    if (!S.Cfg.Has("PortDamageBlur")) S.Cfg.Set("PortDamageBlur", true);
    InstallHitBlur(S, port);
    AddHitBlurCheckbox(S, port);
    InstallHudFitting(S, port);
    InstallJoinWraps(S, port);
    DefinePortScreens(S, port);
    const double hz = PortValue(S, "displayHz", 60);
    port.displayHz = hz;
    port.Sync();
    port.Send("set/uiLanguage=" + std::to_string(OverlayLanguageId(language)));
    port.Send("apply");
    port.applyFov();
    ReplaceWeaponClientTick2(S, port);
    BuildRenderResolutions(S, port);
    InstallGameHooks(S, port);
    port.installed = true;
    port.Send("installed");
}

// ---- CPortMenu's operations of the settings ----

void CPortMenu::Apply() {
    applyFov();
    SendSettings();
}

void CPortMenu::SendSettings() {
    std::string command;
    for (const PortSetting& p : kPortSettings) {
        std::optional<int> v = PortWholeSetting(S, p.cfg);
        // A value that no int can carry goes out as 0 rather than being skipped, so the host still
        // gets a command for it; Cfg keeps the value.
        if (!v) {
            Log(S, std::string(p.cfg) + " is no number the host can take; sent as 0");
            v = 0;
        }
        command.assign("set/").append(p.key).append("=").append(std::to_string(*v));
        Send(command);
    }
    ApplyHudScale(S, *this);
    Send("apply");
}

void CPortMenu::WarnBloom(bool enabled) {
    // A call with bloom off does not use up the single warning; the first one with bloom on does,
    // for the life of this CPortMenu.
    if (!enabled || bloomWarningSent) return;
    bloomWarningSent = true;
    Send("set/bloomWarning=1");
    Send("apply");
}

}  // namespace grim

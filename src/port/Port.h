// The port layer's installation and what it reads from the host: the settings of PortValues, the
// HUD size base, the one-time defaults and the bloom warning's wraps.
#pragma once

#include <optional>
#include <string_view>

namespace grim {

class CPortMenu;
class Session;

// Installs the layer once a run, after the menus: nothing happens, and nothing is sent, when they
// are missing or the layer stands already.
void InstallPort(Session& S);

// A number of PortValues by key: the default when the record or the key is missing, or when the
// entry is no finite whole-number-sized number (logged).
double PortValue(Session& S, std::string_view key, double fallback);

// The HUD size base from the configuration, the record or HUDSize, stored in both places; HUDSize
// becomes base x PortHudScale / 100.
void SetHudSizeBase(Session& S, CPortMenu& port);
// HUDSize from the stored base and PortHudScale.
void ApplyHudScale(Session& S, CPortMenu& port);

// The three one-time defaults of a configuration, each behind its own marker.
void RunOneTimeDefaults(Session& S);

// A setting of Cfg as the host takes it: true 1, false or missing 0, a number with its fraction
// cut; nothing for a value that no whole number can carry (logged by the callers).
std::optional<int> PortWholeSetting(Session& S, std::string_view cfgKey);

// "Hit blur" in the video screen's advanced tab, when the tab stands and lacks it.
void AddHitBlurCheckbox(Session& S, CPortMenu& port);
// The option screens, the options menu's entries and the hit-blur checkbox.
void DefinePortScreens(Session& S, CPortMenu& port);
// The render-resolution choices of the display.
void BuildRenderResolutions(Session& S, CPortMenu& port);
// ClientTick2 of the weapons run with FOV reading 95.
void ReplaceWeaponClientTick2(Session& S, CPortMenu& port);

}  // namespace grim

// What the weapon templates with modules of their own share: the table of their network effect
// methods (registered name, delivery, reliability, signature), the way they send and receive them,
// the out-of-ammunition sound, the one-at-a-time muzzle light, the material swap, the precache
// lists and the ammunition panel of the HUD. Each template gives its own rows; the rules are here.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Classes/CWeapon/CWeapon.h"
#include "Main/GameContext.h"
#include "stock/Network.h"

namespace grim {

class CPlayer;

// One tunable of a weapon template with its bounds: a value outside them, or no finite number,
// is refused and the default kept.
template <class T>
struct TunableBound {
    std::string_view name;
    double T::*member;
    double lo, hi;
    bool whole = false;
    bool openLow = false;  // `lo` itself is refused
};

// Takes each bounded tunable the template gives into `r`; a refused one is logged (with `where`
// naming the template) and keeps its default.
template <class T>
void ReadBoundedTunables(const WeaponTunables& t, std::span<const TunableBound<T>> bounds, T& r, SYSTEM* log,
                         const std::string& where) {
    for (const TunableBound<T>& b : bounds) {
        auto it = t.Numbers.find(b.name);
        if (it == t.Numbers.end()) continue;
        const double v = it->second;
        if (std::isfinite(v) && (b.openLow ? v > b.lo : v >= b.lo) && v <= b.hi && (!b.whole || v == std::floor(v))) {
            r.*b.member = v;
        } else if (log) {
            log->Log(where + "." + std::string(b.name) + " = " + FormatNumber(v) + " refused (it must be a " +
                     (b.whole ? "whole " : "") + "number " + (b.openLow ? "above " : "from ") + FormatNumber(b.lo) +
                     " to " + FormatNumber(b.hi) + "); " + FormatNumber(r.*b.member) + " is used");
        }
    }
}

// One network effect method of the weapons. `clientIdFirst`: its caller gives the owner's client
// id before the signature's arguments.
struct WeaponNetRow {
    std::string_view name;
    Delivery delivery;
    Reliability reliability;
    std::string_view signature;
    bool clientIdFirst;
};

// Every effect method of the weapon templates, in the order of their definition.
std::span<const WeaponNetRow> WeaponNetRows();
const WeaponNetRow* FindWeaponNetRow(std::string_view name);

// The body of an effect method as a template writes it: the arguments are those of the
// signature, never of a client's choosing (the sender was checked).
using WeaponFXBody = void (*)(GameContext& S, std::span<const Value> args);

struct WeaponFXMethod {
    std::string_view name;
    WeaponFXBody body;
};
// Registers methods of the table with their rows' delivery, reliability and signature. A body
// runs only when the call came from the server or was made on this machine itself; anything
// else is refused with a log line. At most kMaxEffectsPerStep of these bodies run in one logic
// step on one machine; the rest are skipped, with one log line per step.
void RegisterWeaponFX(GameContext& S, std::span<const WeaponFXMethod> methods);
inline constexpr int kMaxEffectsPerStep = 256;

// Sends an effect method as its callers do (the client id first when its row says so). A byte
// of the signature that the caller does not give goes as 0. A method delivered to all clients
// runs here as well on a machine that has a local player (a single game, a listen server), so
// that its player hears it. False when the method could not be sent.
bool SendWeaponFX(GameContext& S, std::string_view name, std::span<const Value> args);

// A count received by an effect method: a whole number of 0 or more (anything else reads as 0).
double ReceivedCount(const Value& v);

// The player of an effect method's entity argument, or nothing.
CPlayer* EffectPlayer(GameContext& S, const Value& entity);

// Plays a weapon template's sound attached to an entity, or in two dimensions. A template's
// sound is its own sample under "weapons/<template>/".
void WeaponSndEnt(GameContext& S, std::string_view templateName, std::string_view sound, EntityHandle e);
void WeaponSnd2D(GameContext& S, std::string_view templateName, std::string_view sound);
void WeaponSnd3D(GameContext& S, std::string_view templateName, std::string_view sound, Vec3 at);

// The stock quad-damage sound of a shot: the entity's player, when it has quad damage, is heard
// with it.
void QuadSound(GameContext& S, EntityHandle e);

// The out-of-ammunition sound of the templates that have one: the body of "<template>.OutOfAmmoFX".
void OutOfAmmoSound(GameContext& S, std::string_view templateName, std::span<const Value> args);

// The muzzle light of a weapon: one at a time. A new light starts only when the weapon has none
// or its last light has ended; true when it started (the caller then lights its muzzle flash, so
// that a refused light gives no flash either). The light line's last three times give its life.
bool MuzzleLight(CWeapon& w, std::string& lightName, double& lightEnds, std::string_view line);
// The twelve numbers of a "Light:" line in its order (position, colour, near and far range,
// intensity, the three times); a caller that has them need not write the line. Not all finite:
// no light, with a log line.
using LightNumbersT = std::array<double, 12>;
bool MuzzleLight(CWeapon& w, std::string& lightName, double& lightEnds, const LightNumbersT& a);

// The material swap of a weapon's view model: nothing without an entity; with normal maps on,
// the material is swapped for its variant without specular highlights unless specular is on (then
// it is put back); the view model's normal maps follow the setting.
void SwapWeaponMaterial(CWeapon& w, const std::string& material, const std::string& noSpecular);

// What a weapon template asks the session's precache for besides its HUD data: its particle
// effects, the templates of the items it makes (one missing is logged) and its decals.
struct WeaponPrecache {
    std::span<const std::string_view> effects, items, decals;
};
void PrecacheWeapon(GameContext& S, const WeaponPrecache& list);

// ---- the ammunition panel ----
// One row: its icon, its point (a distance from the right edge, a row offset) on the HUD's
// 1024 x 768 grid, and the ammunition kind it counts.
struct AmmoPanelRow {
    MaterialHandle icon;
    double a, b;
    std::string_view kind;
};
// The screen point of a panel point at screen size w x h, HUD scale `hudSize` and the height
// `frameHeight` of the HUD's lower-left frame image, in texels.
Vec3 PanelPoint(double a, double b, int w, int h, double hudSize, double frameHeight);
// Whether the rows change places: the engine's fire switch, or exactly one of the game's and
// the player's switch flags of the slot.
bool PanelRowsSwapped(bool fireSwitched, bool gameFlag, bool playerFlag);
// The ammunition count as the panel draws it: padded with zeros to `digits`, its last three
// characters, written into `out` (four bytes with the end mark).
std::string_view PanelCount(double count, int digits, std::array<char, 16>& out);
// Draws a weapon's panel over the HUD's right-hand frame: two icons with `Quad` at the HUD scale and,
// for a row that names an ammunition kind, the local player's count of it beside the icon with
// `DrawDigitsText` (the counts' rows at (118, 16) and (118, 50), scale 0.9 of the HUD's, red at or
// below the kind's `AmmoWarning`). `swapped` replaces `normal` when the rows change places for `slot`.
void DrawAmmoPanel(GameContext& S, int slot, std::span<const AmmoPanelRow, 2> normal,
                   std::span<const AmmoPanelRow, 2> swapped, int digits);

}  // namespace grim

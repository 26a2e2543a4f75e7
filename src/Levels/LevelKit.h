// The campaign levels' shared script parts: the starting kits, the card conditions and the card
// status they give, one table row per level, and the level-script helpers that build on them.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "stock/CLevel.h"

namespace grim {

class CGame;
class CPlayer;

// When a level's failure test is applied.
enum class CardTestKind { AnyTime, AtLevelEnd, AfterAmbushes, AmbushesOrLevelEnd, Never };

// The eleven ammunition kinds in the kits' order.
inline constexpr std::array<std::string_view, 11> kKitAmmoKinds = {"Shotgun",      "MiniGun",   "Grenades",  "Stakes",
                                                                   "IceBullets",   "Shurikens", "Electro",   "Rifle",
                                                                   "FlameThrower", "Bolt",      "HeaterBomb"};

// The standard template of weapon slots 1 to 7.
inline constexpr std::array<std::string_view, 7> kKitWeapons = {
    "GrimVane", "Shotgun", "StakeGunGL", "MiniGunRL", "DriverElectro", "RifleFlameThrower", "BoltGunHeater"};

struct LevelKit {
    unsigned slots;               // bit k-1 set: slot k has its standard template
    std::array<double, 11> ammo;  // by kKitAmmoKinds
};

// Whether the card's condition has failed; the player may be absent.
using CardFailureTest = bool (*)(const CGame& g, const CPlayer* p, const CLevel& lev);

struct CampaignLevel {
    std::string_view folder;
    LevelKit kit;
    int cardIndex;  // 1 to 34
    int taskText;   // the language text of the condition
    CardTestKind kind;
    CardFailureTest fails;  // null for the kind Never
};

// The 34 campaign levels in campaign order.
std::span<const CampaignLevel> CampaignLevels();
// The row of a level folder; null for a folder that is no campaign level.
const CampaignLevel* FindCampaignLevel(std::string_view folder);

// Sets the card fields of the level (its card index and the condition's text).
void AttachCard(CLevel& lev, const CampaignLevel& row);
// Replaces the local player's weapons, ammunition and health with the kit.
void GiveKit(CLevel& lev, const LevelKit& kit);
// 1 won, 0 failed, -1 open, by the row's failure test and its kind.
int CardStatusOf(CLevel& lev, const CampaignLevel& row);

// Whether a weapon of slots 1 to `lastSlot` has a use counter that the rule forbids: `allowed`
// tells, by slot, which counters may be above 0 (bit 0 fire, 1 alternative fire, 2 combo).
bool WeaponUseBreaks(const CPlayer* p, int lastSlot, std::span<const unsigned> allowed);

}  // namespace grim

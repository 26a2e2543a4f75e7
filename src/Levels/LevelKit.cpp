// The campaign table of kits and card conditions, and the card status.
#include "Levels/LevelKit.h"

#include "Classes/CPlayer/CPlayer.h"
#include "Classes/CWeapon/CWeapon.h"
#include "HUD/MagicCards.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

using K = CardTestKind;
using G = const CGame&;
using P = const CPlayer*;
using L = const CLevel&;

// Sets the lowest `last` bits, bit 0 standing for slot 1: Slots(3) is 8 - 1 = 0b111, slots 1 to 3,
// and Slots(5) is 31, slots 1 to 5.
constexpr unsigned Slots(int last) {
    return (1u << last) - 1;
}
// Bits 0, 1, 2 and 5 are set, which are slots 1, 2, 3 and 6; slots 4 and 5 stay off.
constexpr unsigned kSlots1236 = 0b100111;

// clang-format off
//                                 Shot Mini Gren Stak Ice  Shur Elec Rifl Flam Bolt Heat
constexpr std::array<double, 11> kNone       {};
// Entries left out at the end of a row are zero. Columns are matched by position to kKitAmmoKinds
// in GiveKit, so a new kind must be added at the same place in both.
constexpr std::array<double, 11> kShot       {40};
// The zeros in the middle are needed to reach the fourth column; without them the 5 would land in
// the second.
constexpr std::array<double, 11> kShotStakes {40, 0,   0,   5};
// Several rows of the level table share this set, among them C1L5_Enclave and C2L1_Bridge, so a
// change here reaches all of them.
constexpr std::array<double, 11> kGrenades   {40, 0,   5,   20};
constexpr std::array<double, 11> kAsylum     {40, 0,   5,   20,  5};
constexpr std::array<double, 11> kTown       {40, 0,   5,   20,  5,   30};
constexpr std::array<double, 11> kTrain      {40, 0,   5,   20,  10,  30,  30};
// The most widely shared set, used from C3L3_Military_Base to C5L4_Hell with the exception of
// C4L4_Alastor. A level that needs other amounts wants a set of its own, as that one has.
constexpr std::array<double, 11> kMilitary   {40, 80,  5,   20,  10,  30,  30};
constexpr std::array<double, 11> kAlastor    {40, 80,  5,   20,  5,   30,  30};
constexpr std::array<double, 11> kLoony      {40, 0,   5,   20,  10};
// The first set to fill the last four columns; the rows that use it also open seven slots.
constexpr std::array<double, 11> kPentagon   {40, 80,  5,   20,  10,  30,  30,  50,  50,  50,  50};
// Used by both C6L5_Leningrad and C6L8_Mines, whereas C6L9_Mine has its own set, which differs
// only in the ninth column.
constexpr std::array<double, 11> kLeningrad  {40, 80,  5,   20,  10,  30,  30,  100, 50,  30,  10};
constexpr std::array<double, 11> kColloseum  {40, 80,  5,   20,  10,  50,  30,  100, 30,  30,  10};
constexpr std::array<double, 11> kMine       {40, 80,  5,   20,  10,  30,  30,  100, 30,  30,  10};
// clang-format on

// Counter bits of the weapon-use rules.
constexpr unsigned kFire = 1, kAlt = 2, kCombo = 4, kAll = 7;
// Rule tables are indexed by slot - 1 and hold the counters that may rise. Here slot 1 may be used
// in every way, and any counted use of slots 2 to 5 breaks the condition.
constexpr unsigned kAsylumRule[] = {kAll, 0, 0, 0, 0};
// Only the plain fire counter of slot 3 may rise; its alternate and combo counters break the
// condition like any use of the other four slots.
constexpr unsigned kTownRule[] = {0, 0, kFire, 0, 0};
// The zeros are written for all six slots on purpose of the lookup: a slot past the end of a rule
// table would count as fully allowed.
constexpr unsigned kLabRule[] = {0, 0, 0, 0, 0, 0};

// Card indexes start at 1 and the vectors at 0. An index of 0 would wrap to a huge number in the
// cast and fail the size test, so it is skipped. Both flags must be set, so a card won but not
// selected does not count.
bool AnySilverWonAndSelected(G g) {
    for (const MagicCardRow& row : MagicCards().permCards) {
        const auto i = static_cast<std::size_t>(row.index - 1);
        if (i < g.CardsAvailable.size() && g.CardsAvailable[i] && g.CardsSelected[i]) return true;
    }
    return false;
}

// clang-format off
constexpr CampaignLevel kLevels[] = {
    {"C1L4_Cemetery",        {Slots(1), kNone},       6,  396, K::Never, nullptr},
    {"C1L2_Atrium_Complex",  {Slots(2), kShot},       8,  397, K::AtLevelEnd, [](G g, P, L) { return g.PlayerDestroyedItems < g.TotalDestroyed; }},
    {"C1L3_Catacombs",       {Slots(3), kShotStakes}, 14, 398, K::AfterAmbushes, [](G g, P, L) { return g.BodyCountTotal != g.TotalActors; }},
    {"C1L1_Cathedral",       {Slots(3), kShotStakes}, 11, 399, K::AtLevelEnd, [](G g, P p, L) { return p && g.PlayerMoneyFound - p->BonusItems < 500; }},
    {"C1L5_Enclave",         {Slots(3), kGrenades},   17, 400, K::AnyTime, [](G g, P, L) { return g.LevelTime > 120; }},
    {"C2L2_Prison",          {Slots(3), kGrenades},   19, 401, K::AnyTime, [](G, P p, L) { return p && p->ExplosiveFired; }},
    {"C2L3_Opera",           {Slots(3), kGrenades},   1,  402, K::AtLevelEnd, [](G, P p, L) { return p && p->TotalSoulsCount < 100; }},
    {"C2L4_Asylum",          {Slots(3), kAsylum},     3,  403, K::AnyTime, [](G, P p, L) { return WeaponUseBreaks(p, 5, kAsylumRule); }},
    {"C2L1_Bridge",          {Slots(3), kGrenades},   16, 404, K::AtLevelEnd, [](G g, P p, L) { return p && p->SecretsFound != g.TotalSecrets; }},
    {"C2L5_Town",            {0b10111, kTown},        9,  405, K::AnyTime, [](G, P p, L) { return WeaponUseBreaks(p, 5, kTownRule); }},
    {"C2L6_Swamp",           {0b10111, kTown},        2,  406, K::AnyTime, [](G g, P, L) { return g.LevelTime > 240; }},
    {"C3L1_Train_Station",   {0b10111, kTrain},       13, 407, K::AnyTime, [](G, P p, L) { return p && p->TotalSoulsCount > 0; }},
    {"C3L2_Factory",         {Slots(5), kTrain},      21, 408, K::AtLevelEnd, [](G g, P, L) { return g.MaxKilledInDemonMode < 30; }},
    {"C3L3_Military_Base",   {Slots(5), kMilitary},   20, 409, K::AfterAmbushes, [](G g, P, L) { return g.BodyCountTotal != g.TotalActors; }},
    {"C3L5_Ruins",           {Slots(5), kMilitary},   7,  410, K::AnyTime, [](G g, P, L) { return g.LevelTime > 80; }},
    {"C3L4_Castle",          {Slots(5), kMilitary},   4,  411, K::AtLevelEnd, [](G g, P p, L) { return p && p->HolyItems != g.TotalHolyItems; }},
    {"C4L1_Oriental_Castle", {Slots(5), kMilitary},   18, 412, K::AnyTime, [](G, P p, L) { return p && p->ArmorFound > 0; }},
    {"C4L2_Babel",           {Slots(5), kMilitary},   12, 413, K::AtLevelEnd, [](G g, P, L) { return g.PlayerAmmoFound != g.TotalAmmo; }},
    {"C3L6_Forest",          {Slots(5), kMilitary},   23, 414, K::AnyTime, [](G g, P, L) { return g.GoldenCardsUseCount > 0 || AnySilverWonAndSelected(g); }},
    {"C4L4_Alastor",         {Slots(5), kAlastor},    10, 415, K::AnyTime, [](G g, P, L) { return g.LevelTime > 300; }},
    {"C5L1_City_On_Water",   {Slots(5), kMilitary},   24, 416, K::AtLevelEnd, [](G g, P p, L) { return p && p->SecretsFound != g.TotalSecrets; }},
    {"C5L2_Docks",           {Slots(5), kMilitary},   5,  417, K::AtLevelEnd, [](G g, P, L) { return g.DemonMorphCount < 3; }},
    {"C5L3_Monastery",       {Slots(5), kMilitary},   15, 418, K::AnyTime, [](G, P p, L) { return p && p->MinimalHealth < 50; }},
    {"C5L4_Hell",            {Slots(5), kMilitary},   22, 419, K::Never, nullptr},
    {"C6L1_Orphanage",       {Slots(1), kNone},       25, 812, K::AnyTime, [](G, P p, L) { return p && p->WasHurt; }},
    {"C6L2_LoonyPark",       {kSlots1236, kLoony},    26, 806, K::AmbushesOrLevelEnd, [](G g, P, L) { return g.BodyCountTotal > 88; }},
    {"C6L3_Lab",             {kSlots1236, kNone},     27, 834, K::AnyTime, [](G, P p, L) { return WeaponUseBreaks(p, 6, kLabRule); }},
    {"C6L4_Pentagon",        {Slots(7), kPentagon},   31, 814, K::AnyTime, [](G g, P, L) { return g.LevelTime > 240; }},
    {"C6L4_City",            {Slots(7), kPentagon},   28, 811, K::AnyTime, [](G g, P, L) { return g.LevelTime > 1200; }},
    {"C6L5_Leningrad",       {Slots(7), kLeningrad},  33, 808, K::AtLevelEnd, [](G g, P, L) { return g.LastPlayerHealth <= 200; }},
    {"C6L6_Colloseum",       {Slots(7), kColloseum},  29, 809, K::AtLevelEnd, [](G g, P, L) { return g.DemonMorphCount < 5; }},
    {"C6L8_Mines",           {Slots(7), kLeningrad},  34, 807, K::AmbushesOrLevelEnd, [](G g, P, L) { return g.BodyCountTotal < g.TotalActors; }},
    {"C6L9_Mine",            {Slots(7), kMine},       32, 810, K::AtLevelEnd, [](G g, P p, L) { return p && p->SecretsFound != g.TotalSecrets; }},
    {"C6L10_Shadowland",     {Slots(1), kNone},       30, 815, K::AnyTime, [](G g, P, L) { return g.LevelTime > 240; }},
};
// clang-format on

}  // namespace

std::span<const CampaignLevel> CampaignLevels() {
    return kLevels;
}

// The folder name must match exactly, including case. The result points into the constant table,
// so it stays valid for the whole run and must not be freed; an unknown folder gives null, which
// callers have to test.
const CampaignLevel* FindCampaignLevel(std::string_view folder) {
    for (const CampaignLevel& l : kLevels) {
        if (l.folder == folder) return &l;
    }
    return nullptr;
}

// The card index is set even without a context; only the task text needs one, because it is looked
// up in the loaded language.
void AttachCard(CLevel& lev, const CampaignLevel& row) {
    lev._MagicCardIndex = row.cardIndex;
    if (lev.HasContext()) lev._CardTask = GameCtx(lev).Languages.Text(row.taskText);
}

// Both tables are built aside and then replace the player's own as a whole, so weapons and ammo
// carried in from before are lost, not added to. Without a context or a player nothing changes.
void GiveKit(CLevel& lev, const LevelKit& kit) {
    if (!lev.HasContext()) return;
    CPlayer* p = GameCtx(lev).Player.get();
    if (!p) return;
    std::map<int, std::string> weapons;
    for (std::size_t i = 0; i < kKitWeapons.size(); ++i) {
        // Bit i becomes key i + 1: the mask 0b10111 gives the keys 1, 2, 3 and 5, and slot 4 gets
        // no entry at all.
        if (kit.slots & (1u << i)) weapons.emplace(static_cast<int>(i) + 1, std::string(kKitWeapons[i]));
    }
    AmmoTable ammo;
    // Every ammo kind gets an entry, also those with an amount of 0, so a kind missing from the
    // kit reads as zero.
    for (std::size_t i = 0; i < kKitAmmoKinds.size(); ++i) ammo.emplace(std::string(kKitAmmoKinds[i]), kit.ammo[i]);
    p->EnabledWeapons = std::move(weapons);
    p->Ammo = std::move(ammo);
    p->Health = 100;
}

// Gives 1 when the card is already won, 0 when its condition is broken, and -1 while neither is
// settled. A condition that holds so far also gives -1; this function does not award the card.
int CardStatusOf(CLevel& lev, const CampaignLevel& row) {
    if (!lev.HasContext()) return -1;
    const GameContext& ctx = GameCtx(lev);
    const CGame& g = ctx.Game;
    const auto i = static_cast<std::size_t>(row.cardIndex - 1);
    // The won card is tested first, so breaking the condition when the level is played again does
    // not turn the status to 0.
    if (i < g.CardsAvailable.size() && g.CardsAvailable[i]) return 1;
    bool applies = false;
    // The kind says when `fails` may be believed. Tests such as `PlayerDestroyedItems <
    // TotalDestroyed` are true from the start of a level and would report failure at once, so they
    // wait for its end; limits such as `LevelTime > 120` can be judged at any moment.
    switch (row.kind) {
        case K::AnyTime:
            applies = true;
            break;
        case K::AtLevelEnd:
            applies = g.EndOfLevelActive;
            break;
        case K::AfterAmbushes:
            applies = lev.AmbushesDisabled;
            break;
        case K::AmbushesOrLevelEnd:
            applies = lev.AmbushesDisabled || g.EndOfLevelActive;
            break;
        case K::Never:
            break;
    }
    // Rows of kind Never carry a null `fails`, hence the test before the call. The player may be
    // null too, so conditions that read it check the pointer themselves and then count as not
    // broken.
    if (applies && row.fails && row.fails(g, ctx.Player.get(), lev)) return 0;
    return -1;
}

// Only slots 1 to `lastSlot` are looked at, and the counters are read from the weapons the player
// holds now. Without a player nothing counts as broken.
bool WeaponUseBreaks(const CPlayer* p, int lastSlot, std::span<const unsigned> allowed) {
    if (!p) return false;
    for (int slot = 1; slot <= lastSlot; ++slot) {
        auto it = p->Weapons.find(slot);
        if (it == p->Weapons.end() || !it->second) continue;  // an empty slot
        const CWeapon& w = *it->second;
        // The table may be shorter than `lastSlot`; a slot without an entry is unrestricted.
        const unsigned ok = static_cast<std::size_t>(slot - 1) < allowed.size() ? allowed[slot - 1] : kAll;
        // A counter breaks the rule when it is above zero and its bit is missing. With kTownRule,
        // slot 3 has kFire alone: a FireCount of 12 passes, but an AltFireCount of 1 returns true.
        if ((w.FireCount > 0 && !(ok & kFire)) || (w.AltFireCount > 0 && !(ok & kAlt)) ||
            (w.ComboFireCount > 0 && !(ok & kCombo)))
            return true;
    }
    return false;
}

}  // namespace grim

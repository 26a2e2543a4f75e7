// One use of the selected golden (timed) cards and their icons. A card's effect follows from its
// row in the card table; the countdown that ends a use is the frame loop's.
#include <algorithm>

#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "HUD/MagicCards.h"
#include "Main/Session.h"

namespace grim {

namespace {

constexpr int kGoldenRows = 17;

// Whether the card of golden row `row` (1 to 17) is selected; a row outside the table never is.
bool TimeSelected(const CGame& g, int row) {
    if (row < 1 || row > kGoldenRows) return false;
    const int index = MagicCards().timeCards[static_cast<std::size_t>(row - 1)].index;
    return index >= 1 && index <= static_cast<int>(g.CardsSelected.size()) &&
           g.CardsSelected[static_cast<std::size_t>(index - 1)];
}

bool AnyTimeSelected(const CGame& g) {
    for (int row = 1; row <= kGoldenRows; ++row) {
        if (TimeSelected(g, row)) return true;
    }
    return false;
}

// Golden rows 8, 9 and 10: slow motion at these speeds.
void SlowMotionRow(CGame& g, double speed) {
    g.BulletTimeSlowdown = speed;
    g.EnableBulletTime(true);
}

// Golden row 1: haste. The player's speed rises by half (unless poison slows it) and the jump
// strength falls by as much, which the golden reset gives back.
void HasteRow(Session& s, CPlayer* player) {
    s.Game.SpeedFactor = 1.5;
    double speed = 0, jump = 0;
    s.E.sys->GetPlayerSpeed(speed, jump);
    if (!player) return;
    double newSpeed = player->PlayerSpeed * 1.5;
    if (player->_slowDown.value_or(false)) {
        const double slow = player->_poison && player->_poison->SlowDown ? *player->_poison->SlowDown : 1;
        newSpeed = player->PlayerSpeed * slow;
    }
    s.E.sys->SetPlayerSpeed(newSpeed, jump / 1.5);
}

// Golden row 17: rebirth. Health up to the capacity and the armour of its kind made whole.
void RebirthRow(Session& s, CPlayer* player) {
    if (!player) return;
    if (player->Health < s.Game.HealthCapacity) player->Health = s.Game.HealthCapacity;
    const char* armor = nullptr;
    switch (player->ArmorType) {
        case ArmorTypes::Weak:
            armor = "ArmorWeak.CItem";
            break;
        case ArmorTypes::Medium:
            armor = "ArmorMedium.CItem";
            break;
        case ArmorTypes::Strong:
            armor = "ArmorStrong.CItem";
            break;
        default:
            break;
    }
    if (armor) {
        if (const auto* t = dynamic_cast<const ArmorPickup*>(s.Templates.Find(armor))) {
            if (std::isfinite(t->ArmorAdd)) player->Armor = t->ArmorAdd;
        }
    }
    s.E.console->AddMessage(s.Languages.TXT->Text("Cheats.GVHealth"));
}

// The effects of rows 1 to 10 and 13 to 17, in row order; rows 11 and 12 set the duration.
using GoldenEffect = void (*)(Session&, CPlayer*);
constexpr GoldenEffect kGoldenEffects[kGoldenRows] = {
    [](Session& s, CPlayer* p) { HasteRow(s, p); },
    [](Session& s, CPlayer*) { s.Game.ReloadSpeedFactor = 0.5; },
    [](Session& s, CPlayer*) { s.Game.DamageFactor = 2; },
    [](Session& s, CPlayer*) { s.Game.DamageFactor = 4; },
    [](Session& s, CPlayer*) { s.Game.ConfuseEnemies = true; },
    [](Session& s, CPlayer*) { s.Game.PlayerDamageFactor = 0.5; },
    [](Session& s, CPlayer*) { s.Game.PlayerNoDamage = true; },
    [](Session& s, CPlayer*) { SlowMotionRow(s.Game, 1.0 / 2); },
    [](Session& s, CPlayer*) { SlowMotionRow(s.Game, 1.0 / 4); },
    [](Session& s, CPlayer*) { SlowMotionRow(s.Game, 1.0 / 8); },
    nullptr,
    nullptr,
    [](Session& s, CPlayer* p) {
        // A modifier the player already holds is neither taken over nor removed.
        if (!p || p->HasWeaponModifier) return;
        p->HasWeaponModifier = true;
        p->_WeaponModifierCounter = 9999999;
        s.Game.WeaponModCard = true;
    },
    [](Session& s, CPlayer*) { s.Game.NoAmmoLoss = true; },
    [](Session& s, CPlayer*) { s.Game.WeakEnemies = true; },
    [](Session& s, CPlayer*) { s.Game.EnableDemon(true); },
    [](Session& s, CPlayer* p) { RebirthRow(s, p); },
};

}  // namespace

void CGame::EnableGoldenCards() {
    ResetGoldenCardsVars();
    if (!AnyTimeSelected(*this)) return;
    RestoreGoldenIcons(true);
    const double now = S.E.inp->GetTime();
    if (GoldenCardsUseLeft < 1 && !GoldenCardsUseUnlimited) {
        S.E.sound->Play2D("misc/card-cannot_use", 100, true);
        GoldenEnabledStart = now;
        GoldenEnabledLeft = 1;
        GCIconsColor = {255, 0, 0};
        GCIconsDraw = true;
        return;
    }
    if (!GoldenCardsUseUnlimited) --GoldenCardsUseLeft;
    ++GoldenCardsUseCount;
    GoldenEnabledStart = now;
    GoldenEnabled = true;
    GCIconsColor = {255, 255, 255};
    GCCount = 0;
    S.E.sound->Play2D("specials/bullet-time/bullet-time-start", 100, true);
    if (TimeSelected(*this, 11)) GoldenEnableTime += 10;
    if (TimeSelected(*this, 12)) GoldenEnableTime += 20;
    // The player is looked up before each effect: demon mode may change what it holds.
    for (int row = 1; row <= kGoldenRows; ++row) {
        const GoldenEffect effect = kGoldenEffects[static_cast<std::size_t>(row - 1)];
        if (effect && TimeSelected(*this, row)) effect(S, S.Player.get());
    }
    GoldenEnabledLeft = GoldenEnableTime;
    RestoreGoldenIcons();
}

void CGame::RestoreGoldenIcons(bool force) {
    GCCount = 0;
    for (int row = 1; row <= kGoldenRows; ++row) {
        if (!TimeSelected(*this, row)) continue;
        ++GCCount;
        // The strip has room for as many icons as the board has golden places.
        if (GCCount > static_cast<int>(GCIcons.size())) continue;
        MaterialHandle& icon = GCIcons[static_cast<std::size_t>(GCCount - 1)];
        if (force && icon != NoMaterial) {
            S.E.hud->ReleaseMaterial(icon);
            icon = NoMaterial;
        }
        if (icon == NoMaterial)
            icon = S.E.hud->GetMaterial(std::string(MagicCards().timeCards[static_cast<std::size_t>(row - 1)].texture));
    }
}

}  // namespace grim

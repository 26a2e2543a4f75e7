// The whole-level (silver) card values, set at every level load, and the golden reset that ends a
// golden-card use. A card's effect follows from its row in the card table; its index says whether
// it is selected.
#include "Classes/CPlayer/CPlayer.h"
#include "HUD/MagicCards.h"
#include "Main/Session.h"

namespace grim {

namespace {
bool PermSelected(const CGame& g, int row) {
    const int index = MagicCards().permCards[static_cast<std::size_t>(row - 1)].index;
    return g.CardsSelected[static_cast<std::size_t>(index - 1)];
}

// What each silver row sets, in row order; row 11 sets nothing here.
using SilverEffect = void (*)(CGame&);
constexpr SilverEffect kSilverEffects[17] = {
    [](CGame& g) { g.SoulCatchDistance = 10; },
    [](CGame& g) { g.SoulStayFactor = 1.5; },
    [](CGame& g) { g.SoulHealthFactor = 2; },
    [](CGame& g) { g.Demon_HowManyCorpses = g.Demon_Counter = 50; },
    [](CGame& g) { g.InitialHealth = 150; },
    [](CGame& g) { g.InitialHealth = g.HealthCapacity = 150; },
    [](CGame& g) { g.AmmoFoundFactor = 2; },
    [](CGame& g) { g.TreasureFoundFactor = 2; },
    [](CGame& g) { g.GoldenCardsUseLeft = 2; },
    [](CGame& g) { g.GoldenCardsUseLeft = 3; },
    nullptr,
    [](CGame& g) { g.PlayerRegenerateWhenDying = true; },
    [](CGame& g) { g.StealHealth = true; },
    [](CGame& g) { g.HealthRegen = true; },
    [](CGame& g) { g.ArmorRegen = true; },
    [](CGame& g) { g.FearCard = true; },
    [](CGame& g) { g.InitialAmmo = 666; },
};

}  // namespace

void CGame::ResetSilverCardsVars() {
    ResetSilverCardsVarsSlot();
}

void CGame::BaseResetSilverCardsVars() {
    static_cast<GameSilverCards&>(*this) = GameSilverCards{};
    Demon_Counter = Demon_HowManyCorpses;
}

void CGame::ResetSilverCardsVarsVAEL() {
    InitialAmmo = 100;
    StealHealth = false;
    FearCard = false;
    HealthRegen = false;
    ArmorRegen = false;
}

void CGame::EnableSilverCards() {
    ResetSilverCardsVars();
    // Row order: where two selected rows set one field, the later one wins.
    for (int row = 1; row <= 17; ++row) {
        const SilverEffect effect = kSilverEffects[static_cast<std::size_t>(row - 1)];
        if (effect && PermSelected(*this, row)) effect(*this);
    }
}

void CGame::ResetGoldenCardsVars() {
    CPlayer* player = S.Player.get();
    if (SpeedFactor != 1) {
        double speed = 0, jump = 0;
        S.E.sys->GetPlayerSpeed(speed, jump);
        if (player) S.E.sys->SetPlayerSpeed(player->PlayerSpeed, jump * SpeedFactor);
    }
    static_cast<GameGoldenCards&>(*this) = GameGoldenCards{};
    // Only the modifier that the card gave goes; one the player picked up stays.
    if (player && player->HasWeaponModifier && WeaponModCard) {
        player->HasWeaponModifier = false;
        player->_WeaponModifierCounter = 0;
        WeaponModCard = false;
    }
}

}  // namespace grim

// The new game: the campaign choice with the two questions that guard a running campaign and the
// progress earned, the difficulty choice that opens the map, the way back to the map from a
// running level, the cheats' reset, and the version text of the menu screens.
#include <string>

#include "Classes/CPlayer/CPlayer.h"
#include "HUD/GrimMenu.h"
#include "Main/Definitions.h"
#include "Main/Session.h"
#include "Menu/MenuSupport.h"

namespace grim {

namespace {

// Language texts of the three questions.
constexpr int kAskAbandonCampaign = 686;
constexpr int kAskWipeProgress = 636;
constexpr int kAskLeaveLevel = 687;

// The engine state that the campaign choice switches to first.
constexpr int kCampaignChoiceState = 2;

// Cards from this index on are the expansion's.
constexpr std::size_t kFirstExpansionEntry = 24;

// Whether starting over would lose something: an expansion card won while either campaign flag
// points at the expansion, the campaign's first level finished, or gold.
bool HasProgress(const Session& S, bool addOn) {
    const CGame& g = S.Game;
    if (addOn || g.AddOn) {
        for (std::size_t i = kFirstExpansionEntry; i < g.CardsAvailable.size(); ++i)
            if (g.CardsAvailable[i]) return true;
    }
    const LevelTable& table = S.Levels ? *S.Levels : LevelsMain();
    if (!table.chapters.empty() && !table.chapters[0].empty()) {
        const Table* all = g.LevelsStats.AsTable();
        const Table* first = all ? all->Get(table.chapters[0][0].folder).AsTable() : nullptr;
        if (first && first->Get("Finished").AsBool(false)) return true;
    }
    return g.PlayerMoney > 0;
}

}  // namespace

void CGrimMenu::SignAPact(std::optional<int> step, bool addOn) {
    S.E.world->SwitchToState(kCampaignChoiceState);
    CGame& g = S.Game;
    const std::string flag = addOn ? "true" : "false";
    if ((!step || *step == 1) && g.GameInProgress) {
        AskYesNo(S.Languages.Text(kAskAbandonCampaign),
                 "Game.GameInProgress = false; Game.LevelStarted = false; Game:ClearLevelsStats(false); "
                 "GrimMenu:SignAPact(2," +
                     flag + ")",
                 "GrimMenu:ActivateScreen(GameMenu)");
        return;
    }
    if (HasProgress(S, addOn)) {
        const std::string choose =
            "Game.AddOn = " + flag + "; Game.GameInProgress = false; Game.LevelStarted = false; ";
        AskYesNo(S.Languages.Text(kAskWipeProgress),
                 choose + "if Game then Game.AddOn = " + flag +
                     "; Game:ClearLevelsStats(true) end; GrimMenu:ActivateScreen(NewGameMenu)",
                 choose + "GrimMenu:ActivateScreen(NewGameMenu)");
        return;
    }
    g.GameInProgress = false;
    g.LevelStarted = false;
    g.AddOn = addOn;
    ActivateScreen(FindScreen("NewGameMenu"));
}

void CGrimMenu::SelectDifficulty(int difficulty) {
    if (difficulty < 0 || difficulty > 3) {
        menu::Log(S, "no difficulty " + std::to_string(difficulty));
        return;
    }
    CGame& g = S.Game;
    S.E.gmenu->PlayMovie(g.AddOn ? "../Data/Movies/vael_intro.bik" : "../Data/Movies/intro.bik", movSndTrack);
    g.ClearLevelsStats(false);
    ResetCheats();
    g.GameInProgress = true;
    g.LevelStarted = false;
    g.Difficulty = difficulty;
    S.E.gmenu->MapReset();
    S.E.gmenu->ShowMap();
}

void CGrimMenu::AskReturnToMap() {
    if (!S.Game.LevelStarted) {
        S.E.gmenu->ShowMap();
        return;
    }
    AskYesNo(S.Languages.Text(kAskLeaveLevel), "Game.LevelStarted = false; GMENU.SwitchToMap()",
             "GrimMenu:ActivateScreen(MainMenu)");
}

void CGrimMenu::ResetCheats() {
    CGame& g = S.Game;
    S.GOD = false;
    g.Cheat_AlwaysGib = g.Cheat_WeakEnemies = g.GoldenCardsUseUnlimited = g.Cheat_KeepBodies = g.Cheat_KeepDecals =
        false;
    if (CPlayer* p = S.Player.get()) {
        p->HasWeaponModifier = false;
        p->_WeaponModifierCounter = 0;
    }
}

void GrimMenu_PrintGameVersion(Session& S) {
    constexpr const char* kFont = "timesbd";
    constexpr int kSize = 16;
    int w = 0, h = 0;
    S.E.r3d->ScreenSize(w, h);
    HUD& hud = *S.E.hud;
    hud.SetFont(kFont, kSize);
    std::string text = "Version: ";
    text += S.GV_VERSION;
    const double tw = hud.GetTextWidth(text);
    hud.PrintXY(w - tw - 54.0 * w / 1024, 54.0 * h / 768, text, kFont, 0, 0, 0, kSize);
    hud.PrintXY(w - tw - 53.0 * w / 1024, 53.0 * h / 768, text, kFont, 255, 186, 122, kSize);
}

}  // namespace grim

// CGrimMenu: loading a level from the menu and starting a new campaign.
#include "HUD/GrimMenu.h"

#include "Main/Session.h"

namespace grim {

void CGrimMenu::LoadLevel(const std::string& folder) {
    S.E.gmenu->Activate(false);
    S.E.mouse->Show(false);
    // Must precede the message below, whose reload works from this name; without a level object
    // nothing is renamed.
    if (S.Lev) S.Lev->_Name = folder;
    S.E.editor->PostMessage(1, 0);
}

void CGrimMenu::SelectDifficulty(int difficulty) {
    // Checked before any state changes, so a refused 4 or -1 leaves the current campaign
    // untouched.
    if (difficulty < 0 || difficulty > 3) {
        S.E.sys->Log("GrimMenu: no difficulty " + std::to_string(difficulty));
        return;
    }
    CGame& g = S.Game;
    g.ClearLevelsStats(false);
    g.Cheat_WeakEnemies = g.Cheat_AlwaysGib = g.Cheat_KeepBodies = g.Cheat_KeepDecals = false;
    S.GOD = false;
    g.GameInProgress = true;
    g.LevelStarted = false;
    g.Difficulty = difficulty;
    // Comes last, so the map opens with the new difficulty already set.
    S.E.gmenu->ShowMap();
}

}  // namespace grim

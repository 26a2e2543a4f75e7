// GMENU: the menu library: its activation, the loading screen, the map screen and the engine's
// stored bonus flags.
#pragma once

#include <optional>
#include <string>

namespace grim {

class GMENU {
public:
    virtual ~GMENU() = default;
    // Shows (true) or hides the menu.
    virtual void Activate(bool on) = 0;
    // Opens (true) or closes the loading screen: the level's campaign row, its sketch image or
    // none, and the level's name.
    virtual void ActivateLoadingScreen(bool on, int level, const std::optional<std::string>& sketch,
                                       const std::string& name) = 0;
    // The loading bar's number of steps, and the engine's own second figure.
    virtual void SetLoadingScreenOverall(int steps, int extra) = 0;
    // Advances the loading bar by one step.
    virtual void LoadingProgress() = 0;
    // Shows the campaign map screen.
    virtual void ShowMap() = 0;
    // The three bonus flags that the engine keeps between runs.
    virtual bool GetRegistryBonus1() const = 0;
    virtual bool GetRegistryBonus2() const = 0;
    virtual bool GetRegistryBonus3() const = 0;
    // Pauses and resumes the game's sounds (the menu's own keep playing).
    virtual void PauseSounds() = 0;
    virtual void ResumeSounds() = 0;
};

}  // namespace grim

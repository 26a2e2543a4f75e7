// GMENU of the headless engine: the menu's activation, the loading screen and its bar, the map
// screen, and the stored bonus flags that the driver sets.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/GMENU.h"

namespace grim::headless {

// The loading screen as the menu library shows it.
struct LoadingScreenState {
    bool active = false;
    int level = 0;
    std::optional<std::string> sketch;
    std::string name;
    int steps = 0, extra = 0;
    int progress = 0;  // steps advanced since it was last opened
    int opened = 0;    // times it was opened
};

class HeadlessMenus final : public GMENU {
public:
    void Activate(bool on) override;
    void ActivateLoadingScreen(bool on, int level, const std::optional<std::string>& sketch,
                               const std::string& name) override;
    void SetLoadingScreenOverall(int steps, int extra) override;
    void LoadingProgress() override;
    void ShowMap() override;
    bool GetRegistryBonus1() const override;
    bool GetRegistryBonus2() const override;
    bool GetRegistryBonus3() const override;
    void PauseSounds() override { soundsPaused_ = true; }
    void ResumeSounds() override { soundsPaused_ = false; }
    bool SoundsPaused() const { return soundsPaused_; }

    void SetRegistryBonuses(bool b1, bool b2, bool b3) { bonus_ = {b1, b2, b3}; }
    bool Active() const { return active_; }
    const LoadingScreenState& LoadingScreen() const { return loading_; }
    int MapShown() const { return mapShown_; }

private:
    bool active_ = false;
    LoadingScreenState loading_;
    int mapShown_ = 0;
    std::array<bool, 3> bonus_{};
    bool soundsPaused_ = false;
};

}  // namespace grim::headless

// GMENU of the headless engine: opening the loading screen restarts its bar.
#include "headless/HeadlessMenus.h"

namespace grim::headless {

void HeadlessMenus::Activate(bool on) {
    active_ = on;
}

void HeadlessMenus::ActivateLoadingScreen(bool on, int level, const std::optional<std::string>& sketch,
                                          const std::string& name) {
    loading_.active = on;
    if (!on) return;
    loading_.level = level;
    loading_.sketch = sketch;
    loading_.name = name;
    loading_.progress = 0;
    ++loading_.opened;
}

void HeadlessMenus::SetLoadingScreenOverall(int steps, int extra) {
    loading_.steps = steps, loading_.extra = extra;
}
void HeadlessMenus::LoadingProgress() {
    ++loading_.progress;
}
void HeadlessMenus::ShowMap() {
    ++mapShown_;
}
bool HeadlessMenus::GetRegistryBonus1() const {
    return bonus_[0];
}
bool HeadlessMenus::GetRegistryBonus2() const {
    return bonus_[1];
}
bool HeadlessMenus::GetRegistryBonus3() const {
    return bonus_[2];
}

}  // namespace grim::headless

// INP of the headless engine: what the driver holds is latched into what a frame reports; real
// time and the time multiplier; key names and bindings.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/INP.h"

namespace grim::headless {

class HeadlessInput final : public INP {
public:
    HeadlessInput();

    bool Action(std::uint32_t action) const override;
    std::uint32_t GetActionStatus() const override { return frameActions_; }
    bool UIAction(std::uint32_t uiAction) const override;
    void RemoveAction(std::uint32_t action) override;
    int Key(int code) const override;
    double GetTime() const override;
    double GetTimeMultiplier() const override;
    void SetTimeMultiplier(double m) override;
    void TakeScreenshot() override;
    std::string GetEngNameByShortName(const std::string& shortName) const override;
    std::string GetShortNameByEngName(const std::string& engName) const override;
    // The menus show an engine key name as it stands.
    std::string GetKeyNameByEngName(const std::string& engName) const override { return engName; }
    // Every key's short name, as the engine spells it, in alphabetical order.
    std::vector<std::string> ShortNames() const {
        std::vector<std::string> out;
        for (const auto& [eng, shortName] : engToShort_) out.push_back(shortName);
        std::sort(out.begin(), out.end());
        return out;
    }
    void BindKeyCommand(const std::string& shortName, const std::string& line) override;
    void LoadBindings() override;
    void ResetTimer() override;
    void Reset() override;
    void Reinit(bool exclusive) override { reinits_.push_back(exclusive); }

    // ---- the driver's side ----
    void PressAction(std::uint32_t action);
    void ReleaseAction(std::uint32_t action);
    void PressUIAction(std::uint32_t uiAction);
    void ReleaseUIAction(std::uint32_t uiAction);
    void PressKey(int code);
    void ReleaseKey(int code);
    // Registers a key name pair ("RCTRL" <-> "Right Ctrl") beyond the built-in ones.
    void AddKeyName(const std::string& shortName, const std::string& engName);
    // At the start of a frame: what is held becomes what the frame reports, and real time advances.
    void BeginFrame(double realDelta);
    // Real time from a source of the driver's instead of the frames run; an empty one restores the
    // frames' clock.
    void SetTimeSource(std::function<double()> source) { timeSource_ = std::move(source); }

    const std::map<std::string, std::string>& KeyBinds() const { return keyBinds_; }
    int Screenshots() const { return screenshots_; }
    bool BindingsLoaded() const { return bindingsLoaded_; }
    int TimerResets() const { return timerResets_; }
    int Resets() const { return resets_; }
    const std::vector<bool>& Reinits() const { return reinits_; }

private:
    double realTime_ = 0;
    std::function<double()> timeSource_;
    double timeMultiplier_ = 1;
    // What the driver holds, and what the running frame reports.
    std::uint32_t heldActions_ = 0, frameActions_ = 0;
    std::set<std::uint32_t> heldUIActions_, frameUIActions_;
    std::set<int> heldKeys_;
    std::unordered_map<int, int> keyState_;  // code -> 1 (went down this frame) or 2 (held)
    std::map<std::string, std::string> shortToEng_, engToShort_;
    std::map<std::string, std::string> keyBinds_;
    bool bindingsLoaded_ = false;
    int screenshots_ = 0, timerResets_ = 0, resets_ = 0;
    std::vector<bool> reinits_;
};

}  // namespace grim::headless

// INP: the player's input and the clocks: actions, interface actions, keys, key bindings, real
// time and the time multiplier, screenshots.
#pragma once

#include <cstdint>
#include <string>

namespace grim {

class INP {
public:
    virtual ~INP() = default;
    // True while the game action (one bit of the Actions mask) is reported in this frame.
    virtual bool Action(std::uint32_t action) const = 0;
    // Every game action held in this frame, as one mask of Actions bits.
    virtual std::uint32_t GetActionStatus() const = 0;
    // True while the interface action (a UIActions code) is reported in this frame.
    virtual bool UIAction(std::uint32_t uiAction) const = 0;
    // Withdraws a game action for the rest of the frame.
    virtual void RemoveAction(std::uint32_t action) = 0;
    // 1 in the frame the key goes down, 2 while it is held, 0 otherwise.
    virtual int Key(int code) const = 0;
    // Real time in seconds.
    virtual double GetTime() const = 0;
    virtual double GetTimeMultiplier() const = 0;
    virtual void SetTimeMultiplier(double m) = 0;
    virtual void TakeScreenshot() = 0;
    // Whether the engine's fire-switch key is held; an engine without one reports false.
    virtual bool IsFireSwitched() const { return false; }
    // Key names: the engine's long name ("Right Ctrl") and the console's short name ("RCTRL");
    // "None" for a name the engine does not know.
    virtual std::string GetEngNameByShortName(const std::string& shortName) const = 0;
    virtual std::string GetShortNameByEngName(const std::string& engName) const = 0;
    // Binds a key (short name) to running a console line.
    virtual void BindKeyCommand(const std::string& shortName, const std::string& line) = 0;
    // Loads the engine's key bindings of the game actions.
    virtual void LoadBindings() = 0;
    // Restarts the input timer, so that a long load counts as no frame time.
    virtual void ResetTimer() = 0;
    // Forgets every held action and key.
    virtual void Reset() = 0;
    // Starts the input devices again; `exclusive` takes the mouse for the game alone.
    virtual void Reinit(bool exclusive) = 0;
    // The name that the menus show for an engine key name.
    virtual std::string GetKeyNameByEngName(const std::string& engName) const = 0;
};

class MOUSE {
public:
    virtual ~MOUSE() = default;
    virtual void GetPos(double& x, double& y) const = 0;
    virtual bool IsLocked() const = 0;
    virtual void Lock(bool on) = 0;
    virtual void Show(bool on) = 0;
    virtual void SetSensitivity(double s) = 0;
    // The pointer's movement since the last call, in camera degrees.
    virtual void GetDelta(double& dx, double& dy) = 0;
    // ---- the menus' control settings ----
    virtual void SetWheelSensitivity(double s) = 0;
    virtual void SetInverse(bool on) = 0;
    virtual void SetSmooth(bool on) = 0;
    // Not every build of the engine offers SetSmooth: false where it is missing.
    virtual bool OffersSetSmooth() const = 0;
};

}  // namespace grim

// CCfg: the game's settings, one field per setting, persisted in config.ini; and the two global
// operations that keep the engine's key bindings in step with the stored settings.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stock/Value.h"

namespace grim {

class Session;

// The configuration file, in the home (working) folder.
inline constexpr std::string_view CfgFile = "config.ini";

// The settings that the frame reads, typed once when they change instead of looked up by name in
// every frame. Each holds what the frame's reads of the setting gave: a setting that is absent or
// of another kind reads as its field's fallback here.
struct FrameSettings {
    static constexpr int kSwitchFireSlots = 16;
    double headBob = 100;  // HeadBob when it is a finite number
    bool allowForwardRJ = false, viewWeaponModel = false, noAmmoSwitch = false, invertMouse = false,
         lowQualityMultiplayerSFX = false;
    // SwitchFire's entries for slots 1 to kSwitchFireSlots; whether each is truthy.
    bool switchFire[kSwitchFireSlots] = {};
};

class CCfg {
public:
    // Every setting starts at its default.
    explicit CCfg(Session& s);

    // A setting by key; nil when there is none.
    const Value& Get(std::string_view key) const { return settings.Get(key); }
    // Sets a setting, adding it when new; nil removes it.
    void Set(std::string_view key, Value v) {
        settings.Set(key, std::move(v));
        Changed(key);
    }
    bool Has(std::string_view key) const { return !Get(key).IsNil(); }

    // The settings the frame reads. Kept current by Set and the loads; whoever changes a setting's
    // value in place (an entry of a list) calls Changed with its key after.
    const FrameSettings& Frame() const { return frame_; }
    void Changed(std::string_view key);
    // Whether SwitchFire's toggle of a weapon slot is on (absent is off).
    bool SwitchFire(int slot) const;

    // Reads the configuration: through LoadWrapper when one is installed (the start-up wrapper
    // that makes the launcher's language win), else LoadFile.
    void Load();
    // Reads config.ini into the settings, then repairs and clamps the settings that old or
    // hand-edited files get wrong. A missing file changes nothing; the repairs run all the same.
    void LoadFile();
    // Writes every saved setting to config.ini, whole and atomically. On failure the old file
    // stays and the warning goes to the developer log and the engine's log.
    void Save();
    // Position (1 to 7) of a model name in MPModels; 2 for a name it lacks.
    static int FindMPModel(std::string_view modelName);

    // Frees an engine key name from every action-key setting, quick-message key and console bind,
    // in memory only: the caller saves.
    void FreeKey(const std::string& engKeyName);

    // config.ini's text for the current settings, as Save writes it.
    std::string SavedText() const;

    // Every setting at its default: shared, read-only data; copy (DeepCopy) what is to be changed.
    static const Table& Defaults();

    std::function<void(CCfg&)> LoadWrapper;
    Session& S;
    Table settings;

private:
    // The text of config.ini; `skipped` gets the keys of settings that cannot be written.
    std::string Render(std::vector<std::string>* skipped) const;
    void Repair();
    void RefreshFrame();
    FrameSettings frame_;

    // The hash of the last text of config.ini that was read, whose bad lines are logged already.
    std::optional<std::size_t> reportedText_;
};

// Frees an engine key name (CCfg::FreeKey), then saves.
void Cfg_ClearKeyBinding(Session& S, const std::string& engKeyName);
// Re-applies every stored "Bind_" setting through the console's bind command, silently. It writes
// nothing: config.ini already holds what it re-applies.
void Cfg_BindKeyCommands(Session& S);

}  // namespace grim

// SaveGame: the stock save-game module. Saves go to "../SaveGames/<slot>/" in the home folder,
// with an information file; a quick save and a level-start save share slot 0.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stock/Value.h"

namespace grim {

class StockContext;

// A pending save, served by the game's tick.
struct SaveRequestT {
    std::string Slot;
    std::string SType;
    bool Demo = false;
};

// A pending load, served by the game's tick.
struct LoadRequestT {
    std::string Slot;
    bool LoadOnly = false;
    bool Demo = false;
};

struct SaveInfo {
    std::string slot;
    std::string type;
    long long sequence = 0;  // order of saving: the newest has the highest
};

class SaveGame {
public:
    explicit SaveGame(StockContext& ctx) : ctx_(ctx) {}

    // Saves to a slot with a type ("Quick", "LevelStart", ...); clears `SaveRequest` whatever the
    // outcome. False when the save could not be written.
    bool Save(const std::string& slot, const std::string& type, const Value& value, bool demo);
    // The slot of the newest save of a type, or nothing.
    std::optional<std::string> FindLastSave(const std::string& type) const;
    // Loads a slot; clears `LoadRequest` whatever the outcome. False for a missing or bad save.
    bool Load(const std::string& slot, bool loadOnly, bool demo);

    const std::vector<SaveInfo>& Saves() const { return saves_; }
    std::optional<std::string> LastLoaded() const { return lastLoaded_; }

private:
    StockContext& ctx_;
    std::vector<SaveInfo> saves_;
    long long nextSequence_ = 1;
    std::optional<std::string> lastLoaded_;
};

}  // namespace grim

// SaveGame: the stock save-game module. Saves go to "../SaveGames/<slot>/" in the home folder,
// with an information file; a quick save and a level-start save share slot 0. A save holds the
// game's own records, every registered object with its declared fields (references between
// objects by registry name) and the random generator, in a strict text of assignments that the
// project's one reader reads back; nothing of it is ever run.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stock/Value.h"

namespace grim {

class CObject;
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

// Fields by name, in the order they were taken.
using SavedFields = std::vector<std::pair<std::string, Value>>;

// The content of a save game.
struct SaveData {
    std::string version;  // the data version of the game that wrote it
    std::string type;     // "Quick", "StartLevel", ...
    std::string level;    // the level's folder name
    std::string random;   // the random generator's state
    // The game's own records ("Game", "Lev"), by name.
    std::map<std::string, SavedFields, std::less<>> records;
    struct Object {
        std::string name;  // its registry name
        SavedFields fields;
    };
    std::vector<Object> objects;  // in the registry's order
};

// What a save's information file tells the save list. A field that the file lacks, or holds in
// a form that is not its own, is absent (empty for the texts).
struct SaveGameInfo {
    std::optional<std::string> Type;
    std::optional<double> Version;
    std::string Level;
    std::optional<double> LevelTime;
    std::string Date, Time;
    std::optional<int> Difficulty;  // 0 to 3
    std::optional<double> Timestamp;
};

// The most bytes of an information file that is read at all.
inline constexpr std::uint64_t kMaxSaveInfoBytes = 64 * 1024;

// Reads an information file by the literal reader (`o.<Field> = literal`), never running it: a
// line it cannot read, and a field of the wrong form or out of its bounds, is skipped with a line
// to `log`.
SaveGameInfo ReadSaveGameInfo(std::string_view text, std::string_view fileName,
                              const std::function<void(const std::string&)>& log);

// Whether a folder name can be a save's slot: one plain path part of at most 255 bytes, not "."
// or "..", without "/", a backslash or NUL.
bool IsSaveSlotName(std::string_view slot);

// The fields of an object that a save holds and a load sets again: every declared field that can
// be set, its owner by registry name (`ObjOwner`), and the fields of its bag.
SavedFields SavedFieldsOf(const CObject& o);

// The most bytes of a save's state file, written or read.
inline constexpr std::uint64_t kMaxSaveBytes = 16u << 20;

// The text of a save. A value that the text cannot hold (a number that is not finite, a table
// key that is no name, a table nested too deep) is left out, and `dropped` names it.
std::string WriteSave(const SaveData& save, std::vector<std::string>& dropped);
// Reads a save's text strictly: nothing, with the reason, for a text that is not one whole save
// of this form (a line that cannot be read, a record out of place, a count that does not match).
std::optional<SaveData> ReadSave(std::string_view text, std::string& why);

class SaveGame {
public:
    explicit SaveGame(StockContext& ctx) : ctx_(ctx) {}

    // The version of the save form that this module writes into every information file.
    static constexpr int SaveGameVersion = 1;

    // The menu's save: into `slot`, or into a new slot when there is none; the slot saved, or
    // nothing when the save could not be written (logged).
    std::optional<std::string> Save(const std::optional<std::string>& slot, const std::string& mode);
    // Deletes a save folder with its files; false, logged, when it is not a save folder or could
    // not be removed whole.
    bool Delete(const std::string& slot);

    // Saves to a slot with a type ("Quick", "LevelStart", ...); clears `SaveRequest` whatever the
    // outcome. False when the save could not be written.
    bool Save(const std::string& slot, const std::string& type, const Value& value, bool demo);
    // The slot of the newest save of a type, or nothing.
    std::optional<std::string> FindLastSave(const std::string& type) const;
    // Loads a slot; clears `LoadRequest` whatever the outcome. False, with a line in the engine's
    // log and nothing changed, for a missing, corrupt or too big save or one of another data
    // version.
    bool Load(const std::string& slot, bool loadOnly, bool demo);

    const std::vector<SaveInfo>& Saves() const { return saves_; }
    std::optional<std::string> LastLoaded() const { return lastLoaded_; }

private:
    // The registry's objects take the saved fields back: objects that the save does not hold are
    // killed, those it holds that are gone are made again from their templates.
    void RestoreObjects(const SaveData& save);

    StockContext& ctx_;
    std::vector<SaveInfo> saves_;
    long long nextSequence_ = 1;
    std::optional<std::string> lastLoaded_;
};

}  // namespace grim

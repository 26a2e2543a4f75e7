// The campaign's level tables (base campaign and expansion), the two look-ups that the level load
// makes, and the operations that the engine's map and loading screens call by name. The tables are
// constant data shared by every session; which one is in play is session state (`Levels`).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace grim {

// One campaign level, in order of play within its chapter.
struct LevelRow {
    std::string_view folder;                // folder under "../Data/Levels/", also the level's name
    int name;                               // language text number of the display name
    std::string_view sketch;                // map picture, a texture under "HUD/Map/"
    int condition;                          // language text number of the card condition
    int cardIndex;                          // index (1 to 34) of the card the level awards
    int minDifficulty;                      // lowest difficulty (0 to 3) on which the level is played
    std::optional<std::string_view> movie;  // chapter-end movie, on a chapter's last row only
};

using LevelChapter = std::span<const LevelRow>;

// A row's place: both numbers count from 1, the chapter within its own table.
struct LevelPlace {
    int row;
    int chapter;
    bool operator==(const LevelPlace&) const = default;
};

struct LevelTable {
    std::span<const LevelChapter> chapters;

    // The first row with this folder name; nothing when the table has none.
    std::optional<LevelPlace> Find(std::string_view folder) const;
    const LevelRow& At(LevelPlace place) const { return chapters[place.chapter - 1][place.row - 1]; }
    std::size_t RowCount() const;
};

// The base campaign: five chapters. Its rows hold the card indexes 1 to 24.
const LevelTable& LevelsMain();
// The expansion: one chapter of ten rows. Its rows hold the card indexes 25 to 34.
const LevelTable& LevelsAddOn();

// Row and chapter of a level, the expansion searched before the base campaign whichever is in play;
// nothing for a folder that neither table holds.
std::optional<LevelPlace> Levels_GetLevelByDir(std::string_view folder);

// The loading screen's picture of a level: "HUD/Map/" and the row's sketch, or the multiplayer
// sketch for the multiplayer maps; nothing without a folder or for one found nowhere.
std::optional<std::string> Levels_GetSketchByDir(std::optional<std::string_view> folder);

class Session;

// A level's status on the map, as the menu library takes it.
struct MapLevelStatus {
    static constexpr int Locked = 0;
    static constexpr int Current = 1;
    static constexpr int Finished = 2;
    static constexpr int BelowDifficulty = 3;
};

// Fills the map with the campaign in play (`Levels` follows `AddOn` of Game). Every row shown gets
// its statistics record; a row below the difficulty counts as finished from now on. The first row
// that is neither finished nor below the difficulty is current and every row after it locked; on
// Trauma the chapters from the fifth on are not shown. A locked row shows no name, sketch or card.
void Levels_FillMap(Session& S);
// The level after `folder` in the campaign in play that the difficulty allows, wrapping to the
// first level; nothing for no folder or one that the table in play lacks.
std::optional<std::string> Levels_GetNextLevel(Session& S, std::optional<std::string_view> folder);
// "C02E03 - " and the name in the base campaign, "Vael E03 - " and the name in the expansion;
// nothing for no folder or one that the table in play lacks.
std::optional<std::string> Levels_GetLevelName(Session& S, std::optional<std::string_view> folder);

// The loading screen's ring of progress icons, clockwise.
struct ProgressIcon {
    double x, y;
    std::string_view texture;
};
std::span<const ProgressIcon, 30> ProgressIcons();
// Hands the 30 icons to the loading screen as icons 0 to 29.
void LoadScreen_FillIcons(Session& S);

}  // namespace grim

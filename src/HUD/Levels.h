// The campaign's level tables (base campaign and expansion) and the two look-ups that the level load
// makes. The tables are constant data shared by every session; which one is in play is session state.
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

}  // namespace grim

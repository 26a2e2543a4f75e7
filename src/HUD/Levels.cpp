// The rows of the two campaign tables and the level load's look-ups of a level's place and sketch.
// The rows are fixed data: their order is the order of play and the card indexes tie each level to
// its card in the card table.
#include "HUD/Levels.h"

#include <array>

namespace grim {
namespace {

// Name and condition stay language text numbers: the text is taken in the language in use when shown.
constexpr LevelRow Chapter1[] = {
    {"C1L4_Cemetery", 283, "sketch_cmentarz", 396, 6, 0, std::nullopt},
    {"C1L2_Atrium_Complex", 284, "sketch_atrium", 397, 8, 0, std::nullopt},
    {"C1L3_Catacombs", 285, "sketch_katakumby", 398, 14, 0, std::nullopt},
    {"C1L1_Cathedral", 286, "sketch_chaos", 399, 11, 0, std::nullopt},
    {"C1L5_Enclave", 287, "sketch_enclave", 400, 17, 0, "end_of_chapter_1.bik"},
};

constexpr LevelRow Chapter2[] = {
    {"C2L2_Prison", 288, "sketch_prison", 401, 19, 2, std::nullopt},
    {"C2L3_Opera", 289, "sketch_opera", 402, 1, 0, std::nullopt},
    {"C2L4_Asylum", 290, "sketch_asylum", 403, 3, 0, std::nullopt},
    {"C2L1_Bridge", 291, "sketch_most", 404, 16, 0, std::nullopt},
    {"C2L5_Town", 292, "sketch_town", 405, 9, 0, std::nullopt},
    {"C2L6_Swamp", 293, "sketch_swamp_arena", 406, 2, 0, "end_of_chapter_2.bik"},
};

constexpr LevelRow Chapter3[] = {
    {"C3L1_Train_Station", 294, "sketch_dworzec", 407, 13, 0, std::nullopt},
    {"C3L2_Factory", 295, "sketch_fabryka", 408, 21, 1, std::nullopt},
    {"C3L3_Military_Base", 296, "sketch_baza", 409, 20, 0, std::nullopt},
    {"C3L5_Ruins", 297, "sketch_ruins", 410, 7, 0, "end_of_chapter_3.bik"},
};

constexpr LevelRow Chapter4[] = {
    {"C3L4_Castle", 298, "sketch_zamek", 411, 4, 0, std::nullopt},
    {"C4L1_Oriental_Castle", 299, "sketch_arabski", 412, 18, 0, std::nullopt},
    {"C4L2_Babel", 300, "sketch_babel", 413, 12, 0, std::nullopt},
    {"C3L6_Forest", 301, "sketch_forest", 414, 23, 3, std::nullopt},
    {"C4L4_Alastor", 302, "sketch_alastor", 415, 10, 0, "end_of_chapter_4.bik"},
};

constexpr LevelRow Chapter5[] = {
    {"C5L1_City_On_Water", 303, "sketch_wenecja", 416, 24, 0, std::nullopt},
    {"C5L2_Docks", 304, "sketch_doki", 417, 5, 0, std::nullopt},
    {"C5L3_Monastery", 305, "sketch_opactwo", 418, 15, 0, std::nullopt},
    {"C5L4_Hell", 306, "sketch_pieklo", 419, 22, 0, "end_of_chapter_5.bik"},
};

constexpr LevelRow AddOnChapter1[] = {
    {"C6L1_Orphanage", 816, "sketch_orphanage", 812, 25, 0, std::nullopt},
    {"C6L2_LoonyPark", 817, "sketch_loony", 806, 26, 0, std::nullopt},
    {"C6L3_Lab", 818, "sketch_lab", 834, 27, 0, std::nullopt},
    {"C6L4_Pentagon", 822, "sketch_pentagon", 814, 31, 2, std::nullopt},
    {"C6L4_City", 819, "sketch_city", 811, 28, 0, std::nullopt},
    {"C6L5_Leningrad", 820, "sketch_leningrad", 808, 33, 0, std::nullopt},
    {"C6L6_Colloseum", 821, "sketch_colloseum", 809, 29, 0, std::nullopt},
    {"C6L8_Mines", 823, "sketch_underworld", 807, 34, 0, std::nullopt},
    {"C6L9_Mine", 824, "sketch_stonepit", 810, 32, 0, std::nullopt},
    {"C6L10_Shadowland", 825, "sketch_shadowland", 815, 30, 0, "vael_outro.bik"},
};

constexpr LevelChapter MainChapters[] = {Chapter1, Chapter2, Chapter3, Chapter4, Chapter5};
constexpr LevelChapter AddOnChapters[] = {AddOnChapter1};

constexpr LevelTable MainTable{MainChapters};
constexpr LevelTable AddOnTable{AddOnChapters};

constexpr std::string_view SketchFolder = "HUD/Map/";
constexpr std::string_view MultiplayerSketch = "HUD/Map/sketch_mp";
// The multiplayer maps are told by these marks anywhere in their names.
constexpr std::array<std::string_view, 3> MultiplayerMarks = {"DM_", "DMTVK_", "CTF_"};

}  // namespace

std::optional<LevelPlace> LevelTable::Find(std::string_view folder) const {
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t r = 0; r < chapters[c].size(); ++r) {
            if (chapters[c][r].folder == folder) {
                return LevelPlace{static_cast<int>(r + 1), static_cast<int>(c + 1)};
            }
        }
    }
    return std::nullopt;
}

std::size_t LevelTable::RowCount() const {
    std::size_t n = 0;
    for (const LevelChapter& chapter : chapters) n += chapter.size();
    return n;
}

const LevelTable& LevelsMain() {
    return MainTable;
}
const LevelTable& LevelsAddOn() {
    return AddOnTable;
}

std::optional<LevelPlace> Levels_GetLevelByDir(std::string_view folder) {
    if (auto place = AddOnTable.Find(folder)) return place;
    return MainTable.Find(folder);
}

std::optional<std::string> Levels_GetSketchByDir(std::optional<std::string_view> folder) {
    if (!folder) return std::nullopt;
    for (const LevelTable* table : {&AddOnTable, &MainTable}) {
        if (auto place = table->Find(*folder)) {
            std::string path(SketchFolder);
            path += table->At(*place).sketch;
            return path;
        }
    }
    if (*folder == "C6L0_TVKHQ") return std::string(MultiplayerSketch);
    for (std::string_view mark : MultiplayerMarks) {
        if (folder->find(mark) != std::string_view::npos) return std::string(MultiplayerSketch);
    }
    return std::nullopt;
}

}  // namespace grim

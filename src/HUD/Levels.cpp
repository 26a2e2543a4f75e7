// The rows of the two campaign tables and the level load's look-ups of a level's place and sketch.
// The rows are fixed data: their order is the order of play and the card indexes tie each level to
// its card in the card table.
#include "HUD/Levels.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "Main/Session.h"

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

// The first row needs difficulty 2. Below that it is passed over, and C2L3_Opera becomes the
// chapter's first level to play.
constexpr LevelRow Chapter2[] = {
    {"C2L2_Prison", 288, "sketch_prison", 401, 19, 2, std::nullopt},
    {"C2L3_Opera", 289, "sketch_opera", 402, 1, 0, std::nullopt},
    {"C2L4_Asylum", 290, "sketch_asylum", 403, 3, 0, std::nullopt},
    {"C2L1_Bridge", 291, "sketch_most", 404, 16, 0, std::nullopt},
    {"C2L5_Town", 292, "sketch_town", 405, 9, 0, std::nullopt},
    {"C2L6_Swamp", 293, "sketch_swamp_arena", 406, 2, 0, "end_of_chapter_2.bik"},
};

// C2 and C3 prefixes are no guide to these tables: C3L4 and C3L6 are absent here because their
// rows stand in the fourth chapter.
constexpr LevelRow Chapter3[] = {
    {"C3L1_Train_Station", 294, "sketch_dworzec", 407, 13, 0, std::nullopt},
    {"C3L2_Factory", 295, "sketch_fabryka", 408, 21, 1, std::nullopt},
    {"C3L3_Military_Base", 296, "sketch_baza", 409, 20, 0, std::nullopt},
    {"C3L5_Ruins", 297, "sketch_ruins", 410, 7, 0, "end_of_chapter_3.bik"},
};

// The chapter number comes from a row's place, not its folder name: C3L4_Castle is row 1 of
// chapter 4.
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

// Two folders begin with C6L4, so only the full folder name identifies a row. The row number also
// departs from the name: C6L4_City is row 5.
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

// The position in this array plus one is the chapter number that the look-ups return and the map
// receives, so reordering it renumbers the chapters.
constexpr LevelChapter MainChapters[] = {Chapter1, Chapter2, Chapter3, Chapter4, Chapter5};
constexpr LevelChapter AddOnChapters[] = {AddOnChapter1};

constexpr LevelTable MainTable{MainChapters};
constexpr LevelTable AddOnTable{AddOnChapters};

constexpr std::string_view SketchFolder = "HUD/Map/";
constexpr std::string_view MultiplayerSketch = "HUD/Map/sketch_mp";
// The multiplayer maps are told by these marks anywhere in their names.
constexpr std::array<std::string_view, 3> MultiplayerMarks = {"DM_", "DMTVK_", "CTF_"};

// The array index is the icon number passed to the menu. Nine textures are shared among the 30
// positions, and the length must stay 30 to match the fixed span of ProgressIcons.
constexpr ProgressIcon Icons[30] = {
    {275, 92, "HUD/loading/s_1"},  {300, 98, "HUD/loading/s_2"},  {323, 109, "HUD/loading/s_3"},
    {347, 124, "HUD/loading/s_4"}, {367, 142, "HUD/loading/s_5"}, {404, 202, "HUD/loading/s_6"},
    {411, 223, "HUD/loading/s_7"}, {415, 248, "HUD/loading/s_2"}, {410, 275, "HUD/loading/s_8"},
    {406, 300, "HUD/loading/s_9"}, {373, 363, "HUD/loading/s_5"}, {354, 381, "HUD/loading/s_1"},
    {333, 394, "HUD/loading/s_4"}, {305, 408, "HUD/loading/s_6"}, {279, 416, "HUD/loading/s_3"},
    {218, 415, "HUD/loading/s_8"}, {193, 409, "HUD/loading/s_7"}, {168, 396, "HUD/loading/s_9"},
    {142, 381, "HUD/loading/s_2"}, {123, 360, "HUD/loading/s_5"}, {92, 304, "HUD/loading/s_1"},
    {87, 280, "HUD/loading/s_4"},  {85, 254, "HUD/loading/s_8"},  {87, 227, "HUD/loading/s_3"},
    {93, 204, "HUD/loading/s_6"},  {123, 148, "HUD/loading/s_9"}, {142, 129, "HUD/loading/s_2"},
    {168, 109, "HUD/loading/s_7"}, {195, 98, "HUD/loading/s_8"},  {220, 92, "HUD/loading/s_5"},
};

constexpr std::string_view LockedSketch = "HUD/Map/sketch_question";
// On Trauma (difficulty 3) the map shows no chapter from the fifth on.
constexpr int Trauma = 3;
// Applied as an upper limit, so it shortens the base campaign from five chapters to four and
// leaves the single-chapter expansion whole.
constexpr std::size_t TraumaChapters = 4;

// The table that the campaign in play uses, made the session's table in play.
const LevelTable& ChooseTable(Session& S) {
    // The choice is made afresh on each call, so S.Levels follows a change of AddOn only once one
    // of the functions that call this has run.
    S.Levels = S.Game.AddOn ? &AddOnTable : &MainTable;
    return *S.Levels;
}

// The record of a level in LevelsStats, when there is one.
Table* StatsRecord(Session& S, std::string_view folder) {
    // The pointer returned is into the live statistics, not a copy: Levels_FillMap writes through
    // it. It is null when LevelsStats is no table or has no record for the folder.
    const Table* all = S.Game.LevelsStats.AsTable();
    return all ? all->Get(folder).AsTable() : nullptr;
}

bool Finished(Session& S, std::string_view folder) {
    // A missing record or a missing Finished field both count as not finished.
    const Table* r = StatsRecord(S, folder);
    return r && r->Get("Finished").AsBool(false);
}

}  // namespace

std::optional<LevelPlace> LevelTable::Find(std::string_view folder) const {
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t r = 0; r < chapters[c].size(); ++r) {
            if (chapters[c][r].folder == folder) {
                // Indexes from 0 become places from 1, which At turns back. C2L3_Opera, at index 1
                // of chapter index 1, gives row 2, chapter 2.
                return LevelPlace{static_cast<int>(r + 1), static_cast<int>(c + 1)};
            }
        }
    }
    return std::nullopt;
}

std::size_t LevelTable::RowCount() const {
    // Sums the chapter lengths: 5 + 6 + 4 + 5 + 4 = 24 for the base campaign and 10 for the
    // expansion.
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
    // Searches both constant tables directly and leaves S.Levels alone, so it needs no session.
    // The place returned does not say which table it came from.
    if (auto place = AddOnTable.Find(folder)) return place;
    return MainTable.Find(folder);
}

std::optional<std::string> Levels_GetSketchByDir(std::optional<std::string_view> folder) {
    if (!folder) return std::nullopt;
    // The tables are searched before the multiplayer marks, so a campaign folder gets its own
    // sketch even if its name should contain a mark.
    for (const LevelTable* table : {&AddOnTable, &MainTable}) {
        if (auto place = table->Find(*folder)) {
            std::string path(SketchFolder);
            path += table->At(*place).sketch;
            return path;
        }
    }
    // This folder has no row in either table and none of the marks, so it is matched by its full
    // name.
    if (*folder == "C6L0_TVKHQ") return std::string(MultiplayerSketch);
    for (std::string_view mark : MultiplayerMarks) {
        // The mark may stand anywhere and case counts: MyDM_Arena matches, dm_arena does not.
        if (folder->find(mark) != std::string_view::npos) return std::string(MultiplayerSketch);
    }
    return std::nullopt;
}

std::span<const ProgressIcon, 30> ProgressIcons() {
    return Icons;
}

void LoadScreen_FillIcons(Session& S) {
    // The loop index serves as the icon's number, so the order of the array decides which icon is
    // which on the loading screen.
    for (std::size_t i = 0; i < std::size(Icons); ++i)
        S.E.gmenu->SetProgressIcon(static_cast<int>(i), Icons[i].x, Icons[i].y, std::string(Icons[i].texture));
}

void Levels_FillMap(Session& S) {
    // Comes first because everything below, down to the number of chapters, depends on the table
    // in play.
    const LevelTable& table = ChooseTable(S);
    CGame& g = S.Game;
    const std::size_t chapters =
        g.Difficulty == Trauma ? std::min(table.chapters.size(), TraumaChapters) : table.chapters.size();
    // The type is checked before the text is read, so a Language setting that is not a string
    // falls through to the language file.
    const Value& language = S.Cfg.Get("Language");
    // The Polish text of the locked row is the game's own, whatever the language file says.
    const std::string locked = language.IsString() && language.AsString() == "polish"
                                   ? std::string("Zablokowany")
                                   : S.Languages.TXT->Text("SPStats.Locked");
    // Carried across rows and chapters: once one row is current, it locks every later row on the
    // map.
    bool currentFound = false;
    std::string folder, sketch;
    for (std::size_t c = 0; c < chapters; ++c) {
        const LevelChapter& chapter = table.chapters[c];
        for (std::size_t r = 0; r < chapter.size(); ++r) {
            const LevelRow& row = chapter[r];
            folder.assign(row.folder);
            // The record has to exist before it is looked up two lines on, since both the Finished
            // flag read there and the one written for a low difficulty live in it.
            g.MakeEmptyLevelStats(folder);
            int status = MapLevelStatus::Locked;
            Table* rec = StatsRecord(S, row.folder);
            if (rec && rec->Get("Finished").AsBool(false)) status = MapLevelStatus::Finished;
            // Overrides Finished, and marks the record finished so that the next row's check of
            // its predecessor succeeds. On difficulty 0, C2L2_Prison (minimum 2) is passed over
            // and C2L3_Opera can become current. The mark is written even when the row ends up
            // locked below.
            if (g.Difficulty < row.minDifficulty) {
                status = MapLevelStatus::BelowDifficulty;
                if (rec) rec->Set("Finished", true);
            }
            if (status == MapLevelStatus::Locked) {
                const bool first = c == 0 && r == 0;
                // The predecessor of a chapter's first row is the last row of the chapter before,
                // so finishing C1L5_Enclave opens the second chapter.
                const bool afterFinished = r > 0 ? Finished(S, chapter[r - 1].folder)
                                                 : c > 0 && Finished(S, table.chapters[c - 1].back().folder);
                if (first || afterFinished) status = MapLevelStatus::Current;
            }
            // Must stand before the line that sets the flag, or the current row would lock itself.
            // It overrides the other statuses too: a finished row that follows the current one is
            // shown locked.
            if (currentFound) status = MapLevelStatus::Locked;
            if (status == MapLevelStatus::Current) currentFound = true;
            const std::string& condition = S.Languages.Text(row.condition);
            // A row below the difficulty takes the other branch: it has the locked text and
            // picture and card 0, but still passes its own status number. The condition text is
            // passed in both cases.
            if (status == MapLevelStatus::Current || status == MapLevelStatus::Finished) {
                sketch.assign(SketchFolder).append(row.sketch);
                S.E.gmenu->AddLevelToMap(static_cast<int>(c + 1), folder, S.Languages.Text(row.name), sketch, condition,
                                         row.cardIndex, status);
            } else {
                sketch.assign(LockedSketch);
                S.E.gmenu->AddLevelToMap(static_cast<int>(c + 1), folder, locked, sketch, condition, 0, status);
            }
        }
    }
}

std::optional<std::string> Levels_GetNextLevel(Session& S, std::optional<std::string_view> folder) {
    // Returns before ChooseTable, so a call without a folder leaves S.Levels as it was.
    if (!folder) return std::nullopt;
    const LevelTable& table = ChooseTable(S);
    bool passed = false;
    for (const LevelChapter& chapter : table.chapters) {
        for (const LevelRow& row : chapter) {
            // Tested before the match on the next line so that a level is never its own successor.
            // From C1L5_Enclave on difficulty 0 the search skips C2L2_Prison, which needs 2, and
            // returns C2L3_Opera.
            if (passed && row.minDifficulty <= S.Game.Difficulty) return std::string(row.folder);
            if (row.folder == *folder) passed = true;
        }
    }
    // Tells an unknown folder from one with no playable row after it. The wrap to the first row
    // checks no difficulty; it relies on the first row of each table having a minimum of 0.
    if (!passed) return std::nullopt;
    return std::string(table.chapters[0][0].folder);
}

std::optional<std::string> Levels_GetLevelName(Session& S, std::optional<std::string_view> folder) {
    if (!folder) return std::nullopt;
    const LevelTable& table = ChooseTable(S);
    // Only the table in play is searched, unlike in Levels_GetLevelByDir, so an expansion level
    // has no name here while the base campaign is in play.
    const std::optional<LevelPlace> place = table.Find(*folder);
    if (!place) return std::nullopt;
    // Both numbers are small table places: the texts cannot be cut short.
    char head[32];
    // Comparing addresses is enough, as ChooseTable returns one of the two constant tables by
    // reference and never a copy.
    if (&table == &AddOnTable) {
        std::snprintf(head, sizeof head, "Vael E%02d - ", place->row);
    } else {
        // The numbers are table places, not those in the folder name: C3L4_Castle gets the prefix
        // C04E01.
        std::snprintf(head, sizeof head, "C%02dE%02d - ", place->chapter, place->row);
    }
    return head + S.Languages.Text(table.At(*place).name);
}

}  // namespace grim

// The save list: which saves each screen lists, its rows, the sorts, and saving over or deleting
// a save after asking; information files that are hostile or broken.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Menu/MenuWorld.h"
#include "stock/SaveGame.h"

namespace grim::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A save folder's information, written as the stock save module writes it.
struct Info {
    // The defaults describe a save that LoadSaveMenu lists, so a test sets only the fields it is
    // about.
    std::string type = "Normal";
    int version = SaveGame::SaveGameVersion;
    std::string level = "C1L1_Cathedral";
    // The digits run from year to second: 20240102101100 is 2024-01-02 10:11:00. Without a value,
    // WriteInfo leaves the whole line out.
    std::optional<double> timestamp = 20240102101100;
    double levelTime = 60;
    int difficulty = 1;
};

// A world with a campaign and a level running, which puts save folders on the disk and reads the
// list back by row key. The folders are written past the save module, so a test can also make
// broken ones; they reach the list when a screen is shown or the list is reloaded.
class SaveListWorld : public MenuWorld {
public:
    SaveListWorld() {
        Game().GameInProgress = true;
        Game().LevelStarted = true;
    }
    fs::path Folder(const std::string& slot) const { return home.path() / "SaveGames" / slot; }
    void WriteRaw(const std::string& slot, const std::string& text) const {
        fs::create_directories(Folder(slot));
        // Binary mode keeps zero bytes and line ends exactly as the test gives them.
        std::ofstream(Folder(slot) / "SaveGame.Info", std::ios::binary) << text;
    }
    void WriteInfo(const std::string& slot, const Info& i) const {
        // One assignment to a line, strings in quotes and numbers bare; type and level go in as
        // they stand, without escaping.
        std::string t =
            "o.Type = \"" + i.type + "\"\no.Version = " + std::to_string(i.version) + "\no.Level = \"" + i.level +
            "\"\no.LevelTime = " + FormatNumber(i.levelTime) +
            "\no.Date = \"2024-01-02\"\no.Time = \"10:11\"\no.Difficulty = " + std::to_string(i.difficulty) + "\n";
        if (i.timestamp) t += "o.Timestamp = " + FormatNumber(*i.timestamp) + "\n";
        WriteRaw(slot, t);
    }
    // Shows a save screen; the list is filled as it is built.
    void ShowSaves(const std::string& screen = "LoadSaveMenu") { M().ActivateScreen(M().FindScreen(screen)); }
    // The keys of the list's rows, after the header and the new-save row.
    std::vector<std::string> Slots() {
        std::vector<std::string> out;
        const auto* rows = Lib().SaveRows("SaveList");
        if (!rows) return out;
        for (const auto& r : *rows) {
            // These two keys belong to the list's own rows, so a folder of either name would be
            // left out here.
            if (r.key != "header" && r.key != "empty") out.push_back(r.key);
        }
        return out;
    }
    std::vector<std::string> Sorted(const std::string& sort) {
        // Stands for a click on a column header. The menu remembers the last sort, so the result
        // depends on the calls before: the same sort again turns the direction.
        M().ReloadSaveGameList("SaveList", sort);
        return Slots();
    }
    bool HasRow(const std::string& key) {
        // Looks through the raw rows, unlike Slots, so that the new-save row can be found by its
        // key "empty".
        const auto* rows = Lib().SaveRows("SaveList");
        return rows && std::any_of(rows->begin(), rows->end(), [&](const auto& r) { return r.key == key; });
    }
};

TEST(SaveList, EachScreenListsItsTypesOfTheCurrentVersion) {
    struct Case {
        std::string type;
        int version;
        bool own, automatic;
    };
    const int now = SaveGame::SaveGameVersion;
    // Quick, Normal and NewLevel belong to the player's own screen, CheckPoint and AutoNewLevel to
    // the automatic one. Normal and CheckPoint drop out when the version differs, but AutoNewLevel
    // is still listed at now - 1.
    const Case cases[] = {
        {"Quick", now, true, false},        {"Normal", now, true, false},
        {"NewLevel", now, true, false},     {"Normal", now - 1, false, false},
        {"CheckPoint", now, false, true},   {"CheckPoint", now + 1, false, false},
        {"AutoNewLevel", now, false, true}, {"AutoNewLevel", now - 1, false, true},
        {"Other", now, false, false},
    };
    for (const Case& c : cases) {
        SaveListWorld w;
        Info i;
        i.type = c.type, i.version = c.version;
        w.WriteInfo("s", i);
        w.ShowSaves("LoadSaveMenu");
        EXPECT_EQ(w.HasRow("s"), c.own) << c.type << " v" << c.version;
        // Both screens fill a list of the same name, so showing the second one has to replace the
        // rows of the first.
        w.ShowSaves("AutoLoadSaveMenu");
        EXPECT_EQ(w.HasRow("s"), c.automatic) << c.type << " v" << c.version;
    }
}

TEST(SaveList, NewSaveRowOnlyForALiveSingleCampaignBelowTrauma) {
    struct Case {
        const char* what;
        bool inProgress;
        int difficulty, mode;
        std::optional<double> health;  // nothing: no local player
        const char* screen;
        bool offered;
    };
    // A missing player does not prevent saving, but a present one needs health above 0, for which
    // 1 is enough. Difficulty 3 is already too high, and the automatic screen offers no new save
    // even when all else fits.
    const Case cases[] = {
        {"campaign, no player", true, 2, GModes::SingleGame, std::nullopt, "LoadSaveMenu", true},
        {"campaign, live player", true, 0, GModes::SingleGame, 1, "LoadSaveMenu", true},
        {"dead player", true, 1, GModes::SingleGame, 0, "LoadSaveMenu", false},
        {"trauma", true, 3, GModes::SingleGame, 100, "LoadSaveMenu", false},
        {"no campaign", false, 1, GModes::SingleGame, 100, "LoadSaveMenu", false},
        {"multiplayer", true, 1, GModes::MultiplayerServer, 100, "LoadSaveMenu", false},
        {"automatic saves", true, 1, GModes::SingleGame, 100, "AutoLoadSaveMenu", false},
    };
    for (const Case& c : cases) {
        SaveListWorld w;
        w.Game().GameInProgress = c.inProgress;
        w.Game().Difficulty = c.difficulty;
        w.Game().GMode = c.mode;
        if (c.health) {
            CPlayer* p = w.Game().AddPlayer(w.s->E.entity->Create(ETypes::Model, "player"), "Hero", "player");
            p->Health = *c.health;
            // The player added to the game is made the local one by hand, since no level is
            // started here to do it.
            w.s->Player = Ref<CPlayer>(p);
        }
        w.ShowSaves(c.screen);
        EXPECT_EQ(w.HasRow("empty"), c.offered) << c.what;
        // The new-save row and the permission to save have to agree, whichever condition decides.
        EXPECT_EQ(w.Lib().AllowSave(), c.offered) << c.what;
    }
}

TEST(SaveList, RowShowsPrefixedLevelTimeDateAndDifficultyText) {
    SaveListWorld w;
    Info i;
    i.type = "Quick", i.difficulty = 2, i.levelTime = 754.5;
    w.WriteInfo("0", i);
    w.ShowSaves();
    EXPECT_TRUE(w.Called("AddSaveGameToList(SaveList, header, , , , )"));
    EXPECT_TRUE(w.Called("AddSaveGameToList(SaveList, empty, " + w.Txt("Menu.NewSave") + ", , , )"));
    // The prefix is put before the level name, the level time is handed over as the plain number
    // 754.5, date and time are joined by a space, and difficulty 2 becomes the Nightmare text.
    EXPECT_TRUE(w.Called("AddSaveGameToList(SaveList, 0, " + w.Txt("Menu.QuickPrefix") +
                         " C1L1_Cathedral, 754.5, 2024-01-02 10:11, " + w.Txt("Menu.Nightmare") + ")"));
}

TEST(SaveList, SortsReverseWhenChosenTwiceAndBreakTiesByTime) {
    SaveListWorld w;
    const auto save = [&](const char* slot, const char* level, double stamp) {
        Info i;
        i.level = level, i.timestamp = stamp;
        w.WriteInfo(slot, i);
    };
    // b and c share a level and b is the newer, so sorting by level shows how ties are broken; a
    // is the oldest and has the later level name.
    save("a", "C2", 20240101000000);
    save("b", "C1", 20240103000000);
    save("c", "C1", 20240102000000);
    w.ShowSaves();
    // Dates start with the newest first. Four clicks in a row show that the direction turns each
    // time and not just once.
    EXPECT_THAT(w.Sorted("date"), ElementsAre("b", "c", "a"));
    EXPECT_THAT(w.Sorted("date"), ElementsAre("a", "c", "b"));
    EXPECT_THAT(w.Sorted("date"), ElementsAre("b", "c", "a"));
    EXPECT_THAT(w.Sorted("date"), ElementsAre("a", "c", "b"));
    // After a reversed sort another column starts in its normal direction; equal levels newer first.
    EXPECT_THAT(w.Sorted("level"), ElementsAre("b", "c", "a"));
    // The reversal takes the ties along: b, c, a becomes a, c, b, so of two equal levels the older
    // now comes first.
    EXPECT_THAT(w.Sorted("level"), ElementsAre("a", "c", "b"));
    // Leaving a reversed sort and coming back shows the folders' order.
    w.ShowSaves();
    EXPECT_THAT(w.Slots(), ElementsAre("a", "b", "c"));
    // A normal sort is shown again by a reload.
    w.Sorted("level");
    w.ShowSaves();
    EXPECT_THAT(w.Slots(), ElementsAre("b", "c", "a"));
}

TEST(SaveList, TimeAndDifficultySortsKeepTheirDirections) {
    SaveListWorld w;
    const auto save = [&](const char* slot, double time, int diff, double stamp) {
        Info i;
        i.levelTime = time, i.difficulty = diff, i.timestamp = stamp;
        w.WriteInfo(slot, i);
    };
    save("a", 10, 2, 1);
    save("b", 30, 0, 2);
    save("c", 20, 0, 3);
    w.ShowSaves();
    // The normal direction puts the longest time first: 30, 20, 10.
    EXPECT_THAT(w.Sorted("time"), ElementsAre("b", "c", "a"));
    EXPECT_THAT(w.Sorted("time"), ElementsAre("a", "c", "b"));
    // Difficulty starts with the lowest instead. b and c tie at 0, and c comes first because its
    // stamp 3 is newer than 2.
    EXPECT_THAT(w.Sorted("diff"), ElementsAre("c", "b", "a"));
    EXPECT_THAT(w.Sorted("diff"), ElementsAre("a", "b", "c"));
}

TEST(SaveList, SavesWithoutTimeStampGoLastInSlotOrderEveryRun) {
    SaveListWorld w;
    Info none;
    none.timestamp.reset();
    // n2 is written before n1, so the expected order cannot come from the order of writing.
    w.WriteInfo("n2", none);
    w.WriteInfo("n1", none);
    Info old, young;
    old.timestamp = 1, young.timestamp = 2;
    w.WriteInfo("z", old);
    w.WriteInfo("y", young);
    w.ShowSaves();
    // date and diff are chosen twice to cover the reversed direction as well. Saves without a
    // stamp stay last and in slot order there too, so a reversal must not simply turn the whole
    // list round.
    for (const char* sort : {"date", "date", "level", "time", "diff", "diff"}) {
        const auto slots = w.Sorted(sort);
        // Has to stop the test on a shorter list, because the range below starts two elements in.
        ASSERT_EQ(slots.size(), 4u);
        EXPECT_THAT(std::vector(slots.begin() + 2, slots.end()), ElementsAre("n1", "n2")) << sort;
    }
}

TEST(SaveList, HostileOrBrokenInformationSkipsTheLineOrTheSaveAndLogsIt) {
    struct Case {
        const char* what;
        std::string text;
        bool listed;
        const char* logged;
    };
    // Three lines long, so a line added after it is the fourth, which the expected
    // "SaveGame.Info:4" names. Version 1 is written out, and Normal saves are listed only at the
    // current version, so the listed rows hold while SaveGameVersion is 1.
    const std::string head = "o.Type = \"Normal\"\no.Version = 1\no.Timestamp = 5\n";
    // A bad line costs only itself and the save stays listed; a file without a Type or above the
    // size limit loses the whole save. The binary text needs its length of 6 given, since it holds
    // a zero byte that would otherwise end it.
    const Case cases[] = {
        {"empty", "", false, "names no Type"},
        {"binary", std::string("\x01\xff\x00\x7f\n\x02", 6), false, "names no Type"},
        {"1 MB", head + std::string(1 << 20, 'x'), false, "too big"},
        {"a call", head + "o.Level = Game:Clear()\n", true, "SaveGame.Info:4"},
        {"a long level", head + "o.Level = \"" + std::string(10000, 'L') + "\"\n", true, "o.Level"},
        {"a NaN time", head + "o.LevelTime = nan\n", true, "SaveGame.Info:4"},
        {"a text stamp", "o.Type = \"Normal\"\no.Version = 1\no.Timestamp = \"abc\"\n", true, "o.Timestamp"},
    };
    for (const Case& c : cases) {
        SaveListWorld w;
        w.WriteRaw("bad", c.text);
        // A sound save beside the broken one shows that a bad file does not end the listing for
        // the others.
        w.WriteInfo("good", Info{});
        w.ShowSaves();
        EXPECT_TRUE(w.HasRow("good")) << c.what;
        EXPECT_EQ(w.HasRow("bad"), c.listed) << c.what;
        EXPECT_GE(w.LogLinesWith(c.logged), 1) << c.what;
        EXPECT_TRUE(w.Game().GameInProgress) << c.what << ": nothing ran";
    }
    // A text stamp reads as none: the save sorts after the dated one.
    SaveListWorld w;
    w.WriteRaw("bad", "o.Type = \"Normal\"\no.Version = 1\no.Timestamp = \"abc\"\n");
    w.WriteInfo("good", Info{});
    w.ShowSaves();
    EXPECT_THAT(w.Sorted("date"), ElementsAre("good", "bad"));
}

TEST(SaveList, ManySaveFoldersAreListedUpToTheBound) {
    SaveListWorld w;
    // Counting from 10000 gives names of equal length, s10000 to s11999, each with its own folder.
    for (int i = 0; i < 2000; ++i) w.WriteInfo("s" + std::to_string(10000 + i), Info{});
    w.ShowSaves();
    // The list stops at 1000 rows, while the log names the full count of 2000 and does so once.
    EXPECT_EQ(w.Slots().size(), 1000u);
    EXPECT_EQ(w.LogLinesWith("holds 2000 folders"), 1);
}

TEST(SaveList, FoldersThatCannotBeSlotsAreNeitherListedNorTouched) {
    SaveListWorld w;
    // Where a backslash is an ordinary character in file names, as on POSIX systems, this makes a
    // single folder inside SaveGames.
    w.WriteInfo("..\\evil", Info{});
    w.WriteInfo("ok", Info{});
    w.ShowSaves();
    EXPECT_THAT(w.Slots(), ElementsAre("ok"));
    // No row was made for the folder, so it cannot become the selection that a delete would act
    // on.
    EXPECT_FALSE(w.Lib().SelectSaveRow("..\\evil"));
    // Nothing selected: delete does nothing; the folder stays.
    w.M().DeleteSaveGame();
    EXPECT_EQ(w.M().currScreen->name, "LoadSaveMenu");
    EXPECT_TRUE(fs::exists(w.Folder("..\\evil") / "SaveGame.Info"));
    // The stock module refuses such slots outright.
    for (const char* slot : {"..", ".", "a/b", "..\\evil", ""}) {
        // The name is refused before any folder is looked up: ".." would lead out of SaveGames,
        // "." would name SaveGames itself, and "a/b" would reach into a folder below it.
        EXPECT_FALSE(w.s->Saves.Delete(slot)) << slot;
        EXPECT_FALSE(w.s->Saves.Save(std::optional<std::string>(slot), "Normal")) << slot;
    }
    EXPECT_TRUE(fs::exists(w.Folder("..\\evil") / "SaveGame.Info"));
    // A well-formed name without a folder is reported as a failure as well.
    EXPECT_FALSE(w.s->Saves.Delete("missing"));
}

TEST(SaveList, SavingOverAskedSlotSavesIntoExactlyThatSlot) {
    SaveListWorld w;
    // Shaped to close a string and begin a call of its own. Were the slot name pasted into the
    // action text, Game:Clear() would turn into a statement there.
    const std::string slot = "x\"); Game:Clear(); (\"";
    w.WriteInfo(slot, Info{});
    w.WriteInfo("other", Info{});
    // Fixes the clock, so that the stamp, the date 2025-06-07 and the time 08:09 can be checked
    // below; the seconds appear only in the stamp.
    w.eng.SetLocalTimestamp("20250607080910");
    w.ShowSaves();
    ASSERT_TRUE(w.Lib().SelectSaveRow(slot));
    w.M().SaveGame();
    ASSERT_EQ(w.M().currScreen->name, "YesNoAlert");
    EXPECT_EQ(w.Lib().Item("question")->text, w.s->Languages.Text(646));
    const std::string yes = w.Lib().Item("YesButton")->action;
    // The action must not carry the slot name; the menu keeps the slot aside until the question is
    // answered.
    EXPECT_EQ(yes.find("Clear"), std::string::npos) << yes;
    ASSERT_TRUE(w.Lib().Accept("YesButton"));
    EXPECT_EQ(w.M().currScreen->name, "LoadSaveMenu");
    std::string text;
    ASSERT_EQ(w.s->E.fs->ReadFileBounded("../SaveGames/" + slot + "/SaveGame.Info", 1 << 16, text), ReadStatus::Read);
    const SaveGameInfo info = ReadSaveGameInfo(text, "info", [](const std::string&) {});
    EXPECT_EQ(info.Type, "Normal");
    EXPECT_EQ(info.Timestamp, 20250607080910.0);
    EXPECT_EQ(info.Date, "2025-06-07");
    EXPECT_EQ(info.Time, "08:09");
    // WriteInfo makes no SaveGame.State, so its presence proves that a real save went into this
    // folder, and its absence that "other" was left alone.
    EXPECT_TRUE(fs::exists(w.Folder(slot) / "SaveGame.State"));
    EXPECT_FALSE(fs::exists(w.Folder("other") / "SaveGame.State"));
    EXPECT_TRUE(w.Game().GameInProgress) << "nothing else ran";
    // The question is answered once: a second Yes saves nothing.
    fs::remove(w.Folder(slot) / "SaveGame.State");
    w.M().SaveGameConfirmed();
    EXPECT_FALSE(fs::exists(w.Folder(slot) / "SaveGame.State"));
}

TEST(SaveList, SavingWithoutASelectionMakesANewSlotInTheModeOfTheCampaign) {
    struct Case {
        bool levelStarted, inProgress;
        std::optional<std::string> type;
    };
    // A started level gives Normal whether or not the campaign flag is set. Without one, a
    // campaign in progress gives NewLevel, and with neither nothing is written.
    const Case cases[] = {
        {true, true, "Normal"}, {true, false, "Normal"}, {false, true, "NewLevel"}, {false, false, std::nullopt}};
    for (const Case& c : cases) {
        SaveListWorld w;
        // Slot 1 is taken, so the new save has to go to slot 2 and leave this one without a state
        // file.
        w.WriteInfo("1", Info{});
        w.ShowSaves();
        // Set after the list is shown, so each case has the same list and differs only in what
        // SaveGame finds.
        w.Game().LevelStarted = c.levelStarted;
        w.Game().GameInProgress = c.inProgress;
        w.M().SaveGame();
        std::string text;
        const bool saved =
            w.s->E.fs->ReadFileBounded("../SaveGames/2/SaveGame.Info", 1 << 16, text) == ReadStatus::Read;
        EXPECT_EQ(saved, c.type.has_value());
        if (saved) {
            EXPECT_EQ(ReadSaveGameInfo(text, "info", [](const std::string&) {}).Type, c.type);
        }
        EXPECT_FALSE(fs::exists(w.Folder("1") / "SaveGame.State"));
    }
}

TEST(SaveList, DeletingAsksAndDeletesOnlyOnYes) {
    for (const char* screen : {"LoadSaveMenu", "AutoLoadSaveMenu"}) {
        SaveListWorld w;
        Info i;
        // The type has to suit the screen, or the list would hold no row to select.
        i.type = std::string(screen) == "LoadSaveMenu" ? "Normal" : "CheckPoint";
        w.WriteInfo("keep", i);
        w.WriteInfo("gone", i);
        w.ShowSaves(screen);
        ASSERT_TRUE(w.Lib().SelectSaveRow("gone"));
        const bool own = std::string(screen) == "LoadSaveMenu";
        // Each of the two screens has its own delete method, but both put the same question.
        own ? w.M().DeleteSaveGame() : w.M().DeleteAutoSaveGame();
        EXPECT_EQ(w.Lib().Item("question")->text, w.s->Languages.Text(645));
        ASSERT_TRUE(w.Lib().Accept("NoButton"));
        EXPECT_TRUE(fs::exists(w.Folder("gone")));
        EXPECT_EQ(w.M().currScreen->name, screen);
        // No leads back to the screen, whose list is filled again as it is built, so the row has
        // to be selected anew.
        ASSERT_TRUE(w.Lib().SelectSaveRow("gone"));
        own ? w.M().DeleteSaveGame() : w.M().DeleteAutoSaveGame();
        ASSERT_TRUE(w.Lib().Accept("YesButton"));
        EXPECT_FALSE(fs::exists(w.Folder("gone"))) << screen;
        EXPECT_TRUE(fs::exists(w.Folder("keep")));
        EXPECT_EQ(w.M().currScreen->name, screen);
        // The return to the screen also refreshes the list: the deleted row is gone without
        // another ShowSaves.
        EXPECT_THAT(w.Slots(), ElementsAre("keep"));
    }
}

TEST(SaveList, ReadOnlyHomeRefusesEveryChangeAndSaysSo) {
    SaveListWorld w;
    w.WriteInfo("1", Info{});
    w.eng.SetReadOnly(true);
    // nullopt asks for a new slot, so this covers creating a folder, and the next call removing
    // one.
    EXPECT_FALSE(w.s->Saves.Save(std::nullopt, "Normal"));
    EXPECT_FALSE(w.s->Saves.Delete("1"));
    EXPECT_TRUE(fs::exists(w.Folder("1") / "SaveGame.Info"));
    // Reading still works, and slot 1 is the only folder: the refused save left no empty slot
    // behind.
    EXPECT_THAT(w.s->E.fs->FindFiles("../SaveGames/*", 0, 1), ElementsAre("1"));
    EXPECT_GE(w.LogLinesWith("not deleted"), 1);
}

}  // namespace
}  // namespace grim::test

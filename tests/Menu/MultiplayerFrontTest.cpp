// The multiplayer front end: joining and the password rejoin, favourites and their file, the map
// rotations, hosting, the error callback and the player preview.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Menu/MenuWorld.h"

namespace grim::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike here.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds the favourites file in the temporary home and a filter over the engine's call log, which is
// separate from the menu library's own record of calls.
class FrontWorld : public MenuWorld {
public:
    using MenuWorld::MenuWorld;
    fs::path Favorites() const { return home.path() / "favorites.ini"; }
    // Replaces the whole file. The stream is a temporary and closes at the end of the statement,
    // so the bytes are on disk before the next read.
    void WriteFavorites(const std::string& text) const { std::ofstream(Favorites(), std::ios::binary) << text; }
    void Select(const std::string& ip, int port) { Lib().SelectServer(ip, port); }
    // Unlike CallsFrom this gathers all lines with the prefix, wherever they stand, so its size
    // can serve as a count.
    std::vector<std::string> EngineCalls(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& l : eng.CallLog().Lines()) {
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        }
        return out;
    }
};

TEST(MultiplayerFront, JoiningFillsTheFieldsAndAFailedStartShowsTheHost) {
    FrontWorld w;
    w.s->Cfg.Set("PlayerName", "Ann");
    // A password left from an earlier server must not travel to the next one: the join below sends
    // an empty one and clears this field.
    w.M().passwd = "old";
    w.Select("10.0.0.5", 3456);
    // The library is told to refuse, which leads to the alert with the host's name. The join is
    // still recorded, so its fields can be checked.
    w.Lib().ScriptJoinServer(false);
    // The first argument makes the join public and the second makes the player a spectator, who is
    // also noted in MPCfg.
    w.M().JoinServer(true, true);
    ASSERT_EQ(w.Lib().Joins().size(), 1u);
    const auto& j = w.Lib().Joins().back();
    EXPECT_EQ(j.player, "Ann");
    EXPECT_EQ(j.password, "");
    EXPECT_EQ(j.host, "10.0.0.5");
    EXPECT_EQ(j.port, 3456);
    EXPECT_EQ(j.speed, 1);
    EXPECT_TRUE(j.isPublic);
    EXPECT_TRUE(j.spectator);
    EXPECT_TRUE(w.s->MPCfg.Spectator);
    EXPECT_EQ(w.M().passwd, "");
    EXPECT_EQ(w.M().currScreen->name, "InfoAlert");
    EXPECT_EQ(w.Lib().Item("message")->text, "Cannot connect to server 10.0.0.5");
    EXPECT_EQ(w.Lib().Item("OKButton")->action, "GrimMenu:BackToLastScreen()");
    // Without a spectator flag the join watches nothing and keeps it absent.
    w.M().JoinServer(false);
    EXPECT_FALSE(w.Lib().Joins().back().spectator);
    EXPECT_FALSE(w.M().spectator.has_value());
    EXPECT_FALSE(w.s->MPCfg.Spectator);
}

// The rejoin needs no new choice of server: the host of the first attempt is used again, and the
// typed password goes with it. Once sent it is gone from the menu's state, so a later join cannot
// repeat it by accident.
TEST(MultiplayerFront, BadPasswordAsksAndRejoinsWithTheTypedOneWithoutKeepingIt) {
    FrontWorld w;
    w.s->Cfg.Set("PlayerName", "Ann");
    w.Select("10.0.0.5", 3456);
    w.M().JoinServer(false);
    // The error arrives by way of the library, as it would from a server, and not through a direct
    // call of the menu's handler.
    w.eng.Menus().ReportMultiplayerError(MultiplayerErrorTypes::BadPassword, "Bad password");
    EXPECT_FALSE(w.Game().LevelStarted);
    ASSERT_EQ(w.M().currScreen->name, "AskForPassword");
    EXPECT_EQ(w.Lib().Item("message")->text, "Bad password");
    EXPECT_EQ(w.Lib().Item("BackButton")->action, "GrimMenu:BackToLastScreen()");
    ASSERT_TRUE(w.Lib().Type("Password", "x"));
    ASSERT_TRUE(w.Lib().Accept("OKButton"));
    ASSERT_EQ(w.Lib().Joins().size(), 2u);
    EXPECT_EQ(w.Lib().Joins().back().password, "x");
    EXPECT_EQ(w.Lib().Joins().back().host, "10.0.0.5");
    EXPECT_EQ(w.M().passwd, "");
    // The quotes are part of the search, since a bare x would also match ordinary words in the
    // log.
    EXPECT_EQ(w.LogLinesWith("\"x\""), 0);
    // Back leads to the screen the player came from.
    w.M().lastScreen = "server";
    ASSERT_TRUE(w.Lib().Accept("BackButton"));
    EXPECT_EQ(w.M().currScreen->name, "CreateServerMenu");
}

// The same error takes different ways. A player's game prints kind 0 on the console, shows kind 1
// as an alert and ignores the unknown kind 7. A dedicated server has nobody at the menu, so it
// reports kinds 1, 2 and 7 in a message box and ends the level for each kind listed.
TEST(MultiplayerFront, ErrorCallbackByKindOnAPlayersGameAndADedicatedServer) {
    struct Case {
        int kind;
        bool dedicated;
        const char* screen;  // nullptr: the menu is left as it was
        bool printed, boxed, levelStarted;
    };
    const Case cases[] = {
        {0, false, nullptr, true, false, true},       {0, true, nullptr, false, false, false},
        {1, false, "InfoAlert", false, false, false}, {1, true, nullptr, false, true, false},
        {2, true, nullptr, false, true, false},       {7, false, nullptr, false, false, true},
        {7, true, nullptr, false, true, false},
    };
    for (const Case& c : cases) {
        FrontWorld w;
        w.eng.SetDedicatedServer(c.dedicated);
        // A known starting screen makes it possible to see that the menu was left alone.
        w.Show("MainMenu");
        w.Game().LevelStarted = true;
        w.Game().GameInProgress = true;
        w.eng.Menus().ReportMultiplayerError(c.kind, "Server said so");
        // The emptiness check comes first, because back on an empty vector is undefined.
        const auto& printed = w.eng.Console().Printed();
        EXPECT_EQ(!printed.empty() && printed.back() == "Server said so", c.printed) << c.kind << c.dedicated;
        EXPECT_EQ(!w.Boxes().empty() && w.Boxes().back() == "Server said so", c.boxed) << c.kind << c.dedicated;
        EXPECT_EQ(w.Game().LevelStarted, c.levelStarted) << c.kind << c.dedicated;
        // Stopping the level does not end the game: GameInProgress stays set in every row.
        EXPECT_TRUE(w.Game().GameInProgress);
        EXPECT_EQ(w.M().currScreen->name, c.screen ? c.screen : "MainMenu") << c.kind << c.dedicated;
    }
}

// A replacement receives the handler it displaces and decides whether to call it. The join calls
// on, so one join reaches the library; the error does not, so the console stays empty although
// kind 0 would normally print there.
TEST(MultiplayerFront, ReplacedJoinAndErrorSlotsCanCallOnToTheStockOnes) {
    FrontWorld w;
    std::vector<std::string> seen;
    w.M().ReplaceJoinServer([&](bool pub, std::optional<bool> spectator, const CGrimMenu::JoinServerFn& previous) {
        seen.push_back("join");
        previous(pub, spectator);
    });
    w.M().ReplaceMultiplayerError([&](int kind, const std::string& text, const CGrimMenu::MultiplayerErrorFn&) {
        seen.push_back("error " + text);
    });
    // The action string must go through the replaced slot too, or buttons would bypass the
    // replacement.
    w.M().RunAction("GrimMenu:JoinServer(true)");
    w.eng.Menus().ReportMultiplayerError(0, "t");
    EXPECT_THAT(seen, ElementsAre("join", "error t"));
    EXPECT_EQ(w.Lib().Joins().size(), 1u);
    EXPECT_THAT(w.eng.Console().Printed(), IsEmpty());
}

TEST(MultiplayerFront, FavouritesFileIsWrittenWholeWithoutDuplicates) {
    FrontWorld w;
    w.Select("1.2.3.4", 3455);
    w.M().AddServerToFavorites();
    w.Select("5.6.7.8", 1);
    w.M().AddServerToFavorites();
    EXPECT_EQ(Bytes(w.Favorites()), "1.2.3.4:3455\n5.6.7.8:1\n");
    // The same server is still selected, so this is a duplicate and leaves one line for it.
    w.M().AddServerToFavorites();
    EXPECT_EQ(Bytes(w.Favorites()), "1.2.3.4:3455\n5.6.7.8:1\n");
    w.M().RemoveServerFromFavorites();
    EXPECT_EQ(Bytes(w.Favorites()), "1.2.3.4:3455\n");
    // Removing one that is no favourite still rewrites the file and refreshes the list.
    w.WriteFavorites("1.2.3.4:3455");
    // The menu keeps its own list, so a file changed from outside has to be read before the next
    // change writes that list back.
    w.M().ReadFavoriteServers();
    // The favourites list must be on screen to be refreshed, and Show also clears the refreshes
    // recorded earlier.
    w.Show("FavoritesGameMenu");
    w.Select("9.9.9.9", 9);
    w.M().RemoveServerFromFavorites();
    EXPECT_EQ(Bytes(w.Favorites()), "1.2.3.4:3455\n");
    EXPECT_TRUE(w.Called("RefreshServerList(FavoritesList)"));
    // An address that would break the file's lines is no favourite.
    w.Select("1.1.1.1\n2.2.2.2", 5);
    w.M().AddServerToFavorites();
    EXPECT_EQ(Bytes(w.Favorites()), "1.2.3.4:3455\n");
}

// Reading keeps each line, even an empty one or one without a colon; it drops the carriage return
// and accepts a last line without a line end. The sorting out happens later, in AddFavorites.
TEST(MultiplayerFront, FavouriteLinesAreReadAsTheyStandAndSplitAtTheFirstColon) {
    FrontWorld w;
    w.WriteFavorites("a:b:c\n:\n1.2.3.4:99999\r\n\nnocolon\n5.6.7.8:1");
    w.M().OpenMenu();
    EXPECT_THAT(w.M().favServers, ElementsAre("a:b:c", ":", "1.2.3.4:99999", "", "nocolon", "5.6.7.8:1"));
    // Two of the six lines have no colon, the empty one and nocolon, and each costs a log line. A
    // lone colon passes, and a port is not checked here, so 99999 passes as well.
    w.M().AddFavorites();
    EXPECT_THAT(w.Lib().ServerEntries(), ElementsAre("a:b:c", ":", "1.2.3.4:99999", "5.6.7.8:1"));
    // The split is at the first colon, so the rest, b:c, counts as the port text.
    EXPECT_TRUE(w.Called("AddServerToList(a, b:c)"));
    EXPECT_EQ(w.LogLinesWith("has no port"), 2);
    // A missing file is an empty list.
    fs::remove(w.Favorites());
    w.M().ReadFavoriteServers();
    EXPECT_THAT(w.M().favServers, IsEmpty());
}

// Both ways of failing are tried: a file without write permission, and an engine that is set to
// read only. In each the old bytes must survive whole, which rules out emptying the file before
// the write is known to work.
TEST(MultiplayerFront, UnwritableFavouritesFileStaysAsItWas) {
    for (const bool readOnlyHome : {false, true}) {
        FrontWorld w;
        w.WriteFavorites("1.2.3.4:3455\n");
        if (readOnlyHome) {
            w.eng.SetReadOnly(true);
        } else {
            fs::permissions(w.Favorites(), fs::perms::owner_read);
        }
        w.M().ReadFavoriteServers();
        w.Select("5.6.7.8", 1);
        w.M().AddServerToFavorites();
        EXPECT_EQ(Bytes(w.Favorites()), "1.2.3.4:3455\n");
        // Checked before the direct save below, which fails again and could add a line of its own.
        EXPECT_EQ(w.LogLinesWith("favorites.ini could not be written"), 1);
        EXPECT_FALSE(w.M().SaveFavoriteServers());
    }
    // A file too big to read is never written over.
    FrontWorld w;
    // One byte above 1 MiB, 1,048,577 in all. The list in memory does not hold the file's content
    // then, so saving it would destroy what could not be read.
    w.WriteFavorites(std::string((1 << 20) + 1, 'x'));
    w.M().ReadFavoriteServers();
    w.Select("5.6.7.8", 1);
    w.M().AddServerToFavorites();
    EXPECT_EQ(fs::file_size(w.Favorites()), (1u << 20) + 1);
}

// ServerMaps holds the rotation of the mode in use, and a setting with the mode's suffix keeps the
// one for each mode. On a switch the maps ticked on screen are stored under the old mode before
// the new mode's maps are loaded; the other order would store the new maps under the old name.
TEST(MultiplayerFront, EachModeKeepsItsOwnMapRotation) {
    FrontWorld w;
    w.s->Cfg.Set("GameMode", "Duel");
    w.s->Cfg.Set("ServerMaps", Value::List({"dm1"}));
    w.s->Cfg.Set("ServerMapsDUE", Value::List({"dm1"}));
    w.s->Cfg.Set("ServerMapsCTF", Value::List({"ctf1", "ctf2"}));
    w.Show("CreateServerMenu");
    EXPECT_EQ(w.M().lastMPMode, "Duel");
    EXPECT_THAT(w.s->E.gmenu->GetMapsOnServer(), ElementsAre("dm1"));
    // The player ticks another map, then switches the mode.
    ASSERT_TRUE(w.Lib().SetMapsOnServer("MapSelect", {"dm1", "dm3"}));
    w.M().UpdateMapTable("MapSelect", "Capture The Flag");
    EXPECT_THAT(w.s->E.gmenu->GetMapsOnServer(), ElementsAre("ctf1", "ctf2"));
    EXPECT_THAT(w.M().mapsOnServerByMode["DUE"], ElementsAre("dm1", "dm3"));
    EXPECT_EQ(FormatValue(w.s->Cfg.Get("ServerMapsDUE")), "{\"dm1\",\"dm3\",}");
    EXPECT_EQ(FormatValue(w.s->Cfg.Get("ServerMaps")), "{\"ctf1\",\"ctf2\",}");
    EXPECT_EQ(w.s->Cfg.Get("GameMode"), Value("Capture The Flag"));
    EXPECT_TRUE(w.Called("UpdateMapTable(MapSelect, Capture The Flag)"));
    // Going back proves that the stored rotation is loaded and not just written.
    w.M().UpdateMapTable("MapSelect", "Duel");
    EXPECT_THAT(w.s->E.gmenu->GetMapsOnServer(), ElementsAre("dm1", "dm3"));
    // A mode that is none of the eight shows no maps and keeps nothing under its name.
    w.M().UpdateMapTable("MapSelect", "Tag");
    EXPECT_THAT(w.s->E.gmenu->GetMapsOnServer(), IsEmpty());
    // The empty list shown for the unknown mode must not have replaced the Duel rotation.
    w.M().UpdateMapTable("MapSelect", "Duel");
    EXPECT_THAT(w.s->E.gmenu->GetMapsOnServer(), ElementsAre("dm1", "dm3"));
}

TEST(MultiplayerFront, HostingNeedsAMapAndPassesTheServerPassword) {
    FrontWorld w;
    w.s->Cfg.Set("PlayerName", "Host");
    w.s->Cfg.Set("ServerPassword", "pw");
    w.s->Cfg.Set("ServerPort", 3455);
    w.s->Cfg.Set("PublicServer", true);
    w.Show("CreateServerMenu");
    // The menu is made active first, so that finding it inactive later shows that a successful
    // start closed it.
    w.Lib().Activate(true);
    // No map is selected yet, so the library must not be asked to start at all.
    w.M().StartMultiplayerServer();
    EXPECT_THAT(w.Lib().Starts(), IsEmpty());
    ASSERT_TRUE(w.Lib().SelectMap("MapSelect", "dm_grave"));
    w.M().StartMultiplayerServer();
    ASSERT_EQ(w.Lib().Starts().size(), 1u);
    const auto& st = w.Lib().Starts().back();
    EXPECT_EQ(st.player, "Host");
    EXPECT_EQ(st.password, "pw");
    EXPECT_EQ(st.map, "dm_grave");
    EXPECT_EQ(st.speed, 1);
    EXPECT_EQ(st.port, 3455);
    EXPECT_TRUE(st.isPublic);
    EXPECT_FALSE(w.Lib().Active());
    EXPECT_THAT(w.eng.Net().MapsLoaded(), ElementsAre("dm_grave"));
    // A server that does not start changes nothing more; a port out of range is not asked for.
    w.Lib().ScriptStartServer(false);
    w.M().StartMultiplayerServer();
    EXPECT_EQ(w.Lib().Starts().size(), 2u);
    // The refused start was asked for, which makes two starts, but no second map was loaded.
    EXPECT_EQ(w.eng.Net().MapsLoaded().size(), 1u);
    // A port must be a whole number from 1 to 65535. The list tries both ends, a negative, a text
    // that looks right and a fraction; the count of starts stays at 2, so none of them reaches the
    // library.
    for (const Value& bad : {Value(0), Value(70000), Value(-1), Value("3455"), Value(1.5)}) {
        w.s->Cfg.Set("ServerPort", bad);
        w.M().StartMultiplayerServer();
    }
    EXPECT_EQ(w.Lib().Starts().size(), 2u);
}

// For a single game and a server the call changes nothing: both flags stay set and the world is
// not released. Each mode needs its own world, since the client's disconnect clears the flags.
TEST(MultiplayerFront, DisconnectLeavesOnlyAClient) {
    for (const int mode : {GModes::SingleGame, GModes::MultiplayerServer, GModes::MultiplayerClient}) {
        FrontWorld w(mode);
        w.Game().LevelStarted = w.Game().GameInProgress = true;
        w.M().Disconnect();
        const bool client = mode == GModes::MultiplayerClient;
        EXPECT_EQ(w.Game().LevelStarted, !client);
        EXPECT_EQ(w.Game().GameInProgress, !client);
        EXPECT_EQ(w.eng.Preview().WorldReleases(), client ? 1 : 0);
    }
}

TEST(MultiplayerFront, PreviewModelIsMadeLitAndReleasedWithTheAmbientBack) {
    FrontWorld w;
    // Taken before the first preview model, as making one overwrites the ambient colour for the
    // whole engine.
    const AmbientRGBA before = w.eng.Preview().GetAmbientColor();
    // With nil for a model the preview falls back to the resource named player.
    w.M().RunAction("GrimMenu:ChangePlayerModel(nil)");
    // The handle is kept, because playerModel will name another entity after the change and the
    // old one could no longer be looked up.
    const EntityHandle model = w.M().playerModel;
    const headless::EntityState* e = w.eng.FindEntity(model);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->resource, "player");
    EXPECT_EQ(e->name, "player_menu");
    EXPECT_DOUBLE_EQ(e->scale, 0.6);
    const headless::EntityState* light = w.eng.FindEntity(w.M().playerLight);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->name, "player_menu_light");
    // Counted here, before a second model adds lines of its own to the log.
    EXPECT_EQ(w.EngineCalls("MDL.SetMeshVisibility").size(), 9u);
    EXPECT_EQ(w.eng.Preview().GetAmbientColor(), (AmbientRGBA{200, 200, 200, 0}));
    // Drawing puts the camera back as it was.
    w.s->E.cam->SetPos({1, 2, 3});
    w.M().RenderPlayerModel("PlayerModel");
    EXPECT_EQ(w.s->E.cam->GetPos(), (Vec3{1, 2, 3}));
    EXPECT_EQ(w.EngineCalls("ENTITY.Draw").size(), 1u);
    // A new model replaces the old one.
    w.M().ChangePlayerModel("mp-model-knight");
    // The lookup gives null for a released entity, so this shows that the old model was removed
    // and not just forgotten.
    EXPECT_EQ(w.eng.FindEntity(model), nullptr);
    EXPECT_EQ(w.eng.FindEntity(w.M().playerModel)->resource, "mp-model-knight");
    w.M().ReleasePlayerModel();
    EXPECT_EQ(w.M().playerModel, NoEntity);
    EXPECT_EQ(w.M().playerLight, NoEntity);
    // The colour must be the one from before the first model. Had the change to the knight saved
    // the colour anew, 200, 200, 200 would come back instead.
    EXPECT_EQ(w.eng.Preview().GetAmbientColor(), before);
    // Without a preview drawing does nothing.
    w.M().RenderPlayerModel("PlayerModel");
    // The count is still the one draw made earlier, so nothing was added after the release.
    EXPECT_EQ(w.EngineCalls("ENTITY.Draw").size(), 1u);
}

}  // namespace
}  // namespace grim::test

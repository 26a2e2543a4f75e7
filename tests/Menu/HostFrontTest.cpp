// The host's reach into the save list and the multiplayer front end: the `Saves` and `Favorites`
// records, their `call` operations, and clients that join through the menu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostMatch.h"
#include "HostPaths.h"
#include "HostScript.h"
#include "apps/HostTestSupport.h"

namespace grim::test {
namespace {

namespace fs = std::filesystem;

// Writes the smallest save that the list can show. Two saves made here have the same level, date
// and time texts and differ in slot and Timestamp alone, so a sort by date has to go by the stamp.
// The stamp is written without quotes, as a number.
void WriteSave(const TempDir& home, const std::string& slot, const std::string& stamp) {
    fs::create_directories(home.path() / "SaveGames" / slot);
    std::ofstream(home.path() / "SaveGames" / slot / "SaveGame.Info")
        << "o.Type = \"Normal\"\no.Version = 1\no.Level = \"C1L1_Cathedral\"\no.LevelTime = 5\n"
           "o.Date = \"2024-01-02\"\no.Time = \"10:11\"\no.Difficulty = 0\no.Timestamp = "
        << stamp << "\n";
}

// Reloading by the same column a second time turns the order round: new comes first, then old. The
// second AddServerToFavorites has no arguments and must not add another entry, as the list still
// holds one address afterwards.
TEST(HostFront, ScriptsListSavesKeepFavouritesAndReportNetworkErrors) {
    TempDir home;
    WriteSave(home, "old", "20240101000000");
    WriteSave(home, "new", "20240102000000");
    std::ostringstream out;
    host::Host h(Bundled(home), out);
    std::istringstream script(
        "call GrimMenu:ActivateScreen LoadSaveMenu\n"
        "call GrimMenu:ReloadSaveGameList SaveList date\n"
        "expect Saves.1 {\"new\",\"C1L1_Cathedral\",\"5\",\"2024-01-02 10:11\",\"Duridoda\",}\n"
        "call GrimMenu:ReloadSaveGameList SaveList date\n"
        "expect Saves.1.1 \"old\"\n"
        "call GrimMenu:AddServerToFavorites 1.2.3.4 3455\n"
        "call GrimMenu:AddServerToFavorites\n"
        "expect Favorites {\"1.2.3.4:3455\",}\n"
        "call GrimMenu_MultiplayerErrorCallback 2 \"Bad password\"\n"
        "expect Menu.Screen \"AskForPassword\"\n"
        "expect Menu.Item.message.Text \"Bad password\"\n");
    EXPECT_TRUE(h.RunScript(script)) << out.str();
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
    // Read in binary, so that the line end is compared as the single byte it must be on every
    // platform.
    std::ifstream in(home.path() / "favorites.ini", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "1.2.3.4:3455\n");
    // These lines lack an argument, name a port above 65535, or give an error kind that is no
    // usable number: a word, a negative, and 1e300, which no int can hold. Each has to fail as a
    // step and not pass a bent value on to the menu.
    for (const char* bad :
         {"call GrimMenu:ReloadSaveGameList", "call GrimMenu:AddServerToFavorites 1.2.3.4 99999",
          "call GrimMenu:AddServerToFavorites 1.2.3.4", "call GrimMenu_MultiplayerErrorCallback x",
          "call GrimMenu_MultiplayerErrorCallback -1 t", "call GrimMenu_MultiplayerErrorCallback 1e300 t"}) {
        EXPECT_FALSE(h.RunLine(bad)) << bad;
    }
}

// The hub's count shows that both clients arrived, and the join record shows how: each asked its
// own menu library exactly once, for the local host and without a password. A client connected
// past the menu would leave that record empty.
TEST(HostFront, MatchClientsJoinThroughTheMenu) {
    TempDir home;
    host::Options opt = Bundled(home);
    opt.mode = "server";
    host::Match m(opt, 2);
    EXPECT_EQ(m.Hub().Clients().size(), 2u);
    for (std::size_t i = 0; i < m.ClientCount(); ++i) {
        const auto& joins = m.Client(i).eng.Menus().Joins();
        ASSERT_EQ(joins.size(), 1u);
        EXPECT_EQ(joins[0].host, "127.0.0.1");
        EXPECT_EQ(joins[0].password, "");
        EXPECT_TRUE(m.Client(i).eng.Net().IsConnected());
    }
}

}  // namespace
}  // namespace grim::test

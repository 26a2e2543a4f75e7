// The rejoin with a server's own version: the refusal taken silently once, the join that presents
// the server's version, the second refusal shown, the menu's next join back at the scripts' own
// version, and refusals whose version is not taken.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Menu/MenuWorld.h"
#include "port/PortMenu.h"
#include "port/PortSteps.h"

namespace grim::test {
namespace {

// The menus with the layer's join wraps, after a join from the menu to 10.0.0.5 that the engine
// started.
struct RejoinWorld : MenuWorld {
    RejoinWorld() : MenuWorld(GModes::MultiplayerClient) {
        s->PortMenu = std::make_unique<CPortMenu>(*s);
        InstallJoinWraps(*s, Port());
        eng.PortHost().SetCallbacks(&Port());
        s->Cfg.Set("PlayerName", "Ann");
        Lib().SelectServer("10.0.0.5", 3456);
        Lib().ScriptJoinServer(true);
        M().JoinServer(true);
    }
    CPortMenu& Port() { return *s->PortMenu; }
    const std::vector<std::string>& Sent() { return eng.PortHost().Commands(); }
    void Refuse(const std::string& text) { M().MultiplayerError(MultiplayerErrorTypes::Disconnected, text); }
    // The message that the menu shows, "" while it shows none.
    std::string Shown() {
        const auto* item = M().currScreen && M().currScreen->name == "InfoAlert" ? Lib().Item("message") : nullptr;
        return item ? item->text : "";
    }
};

TEST(VersionRejoin, OneSilentRejoinAsTheServersVersionThenTheMessage) {
    RejoinWorld w;
    ASSERT_EQ(w.Lib().Joins().back().version, "1.65");
    w.s->Game.LevelStarted = true;
    w.Refuse("Refused: server is version '1.64', update");
    EXPECT_THAT(w.Sent(), ::testing::ElementsAre("rejoin"));
    EXPECT_EQ(w.s->GV_VERSION, "1.64");
    EXPECT_FALSE(w.s->Game.LevelStarted);
    EXPECT_EQ(w.Shown(), "");

    // The host calls back on the next frame; the join presents the server's version.
    w.eng.RunFrame(*w.s, 1.0 / 30);
    EXPECT_EQ(w.eng.PortHost().Rejoins(), 1);
    ASSERT_EQ(w.Lib().Joins().size(), 2u);
    EXPECT_EQ(w.Lib().Joins().back().version, "1.64");
    EXPECT_EQ(w.Lib().Joins().back().host, "10.0.0.5");
    EXPECT_EQ(w.Lib().Joins().back().port, 3456);

    w.Refuse("server is version '1.63'");
    EXPECT_EQ(w.Shown(), "server is version '1.63'");
    EXPECT_THAT(w.Sent(), ::testing::ElementsAre("rejoin"));

    // The menu's next join starts from the scripts' own version and allows one retry again.
    w.M().JoinServer(false);
    EXPECT_EQ(w.Lib().Joins().back().version, "1.65");
    EXPECT_EQ(w.s->GV_VERSION, "1.65");
    w.Refuse("server is version '1.64'");
    EXPECT_EQ(w.Sent().size(), 2u);
}

TEST(VersionRejoin, RefusalsThatReachTheMenuUnchanged) {
    const struct {
        const char* what;
        std::string text;
        bool refusedVersion;  // a version was named but not taken: logged
    } cases[] = {
        {"an empty version", "server is version ''", false},
        {"the same version", "server is version '1.65'", false},
        {"no version named", "Connection lost", false},
        {"a path separator", "server is version '1.6/../../x'", true},
        {"a backslash", "server is version '1.6\\x'", true},
        {"a control byte", "server is version '1.6\n;x'", true},
        {"10,000 characters", "server is version '" + std::string(10000, '7') + "'", true},
        {"no closing quote", "server is version '1.64", false},
    };
    for (const auto& c : cases) {
        RejoinWorld w;
        w.Refuse(c.text);
        EXPECT_TRUE(w.Sent().empty()) << c.what;
        EXPECT_EQ(w.s->GV_VERSION, "1.65") << c.what;
        EXPECT_EQ(w.Shown(), c.text) << c.what;
        EXPECT_EQ(w.LogLinesWith("the server's version is not taken"), c.refusedVersion ? 1 : 0) << c.what;
    }
    // Without a join from the menu there is nothing to repeat.
    MenuWorld bare(GModes::MultiplayerClient);
    bare.s->PortMenu = std::make_unique<CPortMenu>(*bare.s);
    InstallJoinWraps(*bare.s, *bare.s->PortMenu);
    bare.M().MultiplayerError(MultiplayerErrorTypes::Disconnected, "server is version '1.64'");
    EXPECT_TRUE(bare.eng.PortHost().Commands().empty());
    bare.s->PortMenu->Rejoin();
    EXPECT_TRUE(bare.Lib().Joins().empty());
}

TEST(VersionRejoin, AFailedRejoinShowsThatTheServerCannotBeReached) {
    RejoinWorld w;
    w.Refuse("server is version '1.64'");
    w.Lib().ScriptJoinServer(false);
    w.Port().Rejoin();
    EXPECT_EQ(w.Shown(), "Cannot connect to server 10.0.0.5");
    EXPECT_EQ(w.s->GV_VERSION, "1.64");
    // The second installation keeps the wraps as they are: still one retry only.
    InstallJoinWraps(*w.s, w.Port());
    w.Refuse("server is version '1.62'");
    EXPECT_EQ(w.Sent().size(), 1u);
}

}  // namespace
}  // namespace grim::test

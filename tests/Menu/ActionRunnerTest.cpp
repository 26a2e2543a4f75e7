// The action runner: what it runs, and the texts it refuses whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Menu/MenuActions.h"
#include "Menu/MenuSupport.h"
#include "Menu/MenuWorld.h"

namespace grim::test {
namespace {

// Feeds action texts to the menu's RunAction and to ActionRunner objects built in the tests, then
// reads the outcome from recorded sound calls, played movies, game fields, the current screen and
// the log. A runner built directly takes an operation table and a screen lookup; Run carries a
// text out, while Check hands back its reason through a string. Refused texts each get their own
// world, so nothing recorded for one can satisfy the expectations of the next.
TEST(ActionRunner, RunsStatementsAssignmentsAndConditions) {
    MenuWorld w;
    // GameInProgress is still false, so the first condition skips its screen change and currScreen
    // stays null. The last condition names the bare Game object, which counts as true, so the
    // movie plays.
    w.M().RunAction(
        "Game.Difficulty = 2; SOUND.StreamPause(3);if Game.GameInProgress then GrimMenu:ActivateScreen(OptionsMenu) "
        "end; "
        "if Game then GMENU.PlayMovie('../Data/Movies/a.bik', 2) end");
    EXPECT_EQ(w.Game().Difficulty, 2);
    EXPECT_THAT(w.eng.Sound().Calls(), ::testing::Contains("StreamPause(3)"));
    EXPECT_EQ(w.M().currScreen, nullptr);
    EXPECT_THAT(w.Lib().Movies(), ::testing::ElementsAre("../Data/Movies/a.bik 2"));
    // The runner receives one backslash before the inner quote; that quote belongs to the name
    // instead of ending the string.
    w.M().RunAction("GMENU.PlayMovie('it\\'s.bik')");
    EXPECT_EQ(w.Lib().Movies().back(), "it's.bik");
    w.Game().GameInProgress = true;
    w.M().RunAction("if Game.GameInProgress then GrimMenu:ActivateScreen(OptionsMenu) end");
    EXPECT_EQ(w.M().currScreen->name, "OptionsMenu");
}

TEST(ActionRunner, RefusesBadTextsWholeAndLogsThem) {
    // The statement is valid and only padded: 22 characters plus 10000 spaces, so its length is
    // the one thing left to refuse.
    const std::string tenThousand = "SOUND.StreamPause(3); " + std::string(10000, ' ');
    const std::string cases[] = {
        "SOUND.StreamPause(3); Evil:Run()",                   // unknown object
        "SOUND.StreamPause(3); GrimMenu:Nope()",              // unknown operation
        "SOUND.StreamPause(3); GMENU.PlayMovie('a' .. 'b')",  // concatenation
        "SOUND.StreamPause(3); for i = 1, 3 do end",          // a loop
        "SOUND.StreamPause(3); GMENU.PlayMovie('a)",          // unbalanced quote
        "SOUND.StreamPause(3); GrimMenu:ActivateScreen(NoSuchScreen)",
        "SOUND.StreamPause(3); Game.NoField = 1",
        "SOUND.StreamPause(3); SOUND.StreamPause(1, 2, 3)",            // too many arguments
        "SOUND.StreamPause(3) SOUND.StreamResume(3)",                  // not joined
        "SOUND.StreamPause(3); if Game then SOUND.StreamResume(3)",    // no end
        "SOUND.StreamPause(SOUND.StreamPause(SOUND.StreamPause(3)))",  // nested twice
        "SOUND.StreamPause(3); os.execute('rm -rf /')",
        tenThousand,
    };
    for (const std::string& text : cases) {
        MenuWorld w;
        w.M().RunAction(text);
        // Apart from the nested one, each text opens with a valid StreamPause(3). An empty call
        // list therefore shows that refusal comes before the first statement runs, not when the
        // bad part is reached.
        EXPECT_TRUE(w.eng.Sound().Calls().empty()) << text.substr(0, 60);
        EXPECT_EQ(w.LogLinesWith("action refused"), 1) << text.substr(0, 60);
    }
}

// The port's bloom warning passes a query's answer on as an argument: one nested call, run first.
TEST(ActionRunner, ANestedCallHandsItsResultToTheOuterCall) {
    // This table stands in for MenuActionOps. The inner operation reads the checkbox and the outer
    // one stores whatever it is handed; the lambdas capture nothing and reach the world only
    // through the Session argument.
    static constexpr ActionOp ops[] = {
        {"GMENU.IsItemChecked", 1, 1,
         [](Session& s, ActionArgs a) {
             return ActionValue{Value(s.E.gmenu->IsItemChecked(menu::AsFieldText(a[0].value))), nullptr};
         }},
        {"PortMenu:WarnBloom", 1, 1,
         [](Session& s, ActionArgs a) {
             s.Cfg.Set("WarnedBloom", a[0].value);
             return ActionValue{};
         }},
    };
    for (bool checked : {true, false}) {
        MenuWorld w;
        w.Lib().AddCheckbox("Bloom", "Bloom", "", checked);
        ActionRunner runner(*w.s, ops, [&](std::string_view n) { return w.M().FindScreen(n); });
        EXPECT_TRUE(runner.Run("PortMenu:WarnBloom(GMENU.IsItemChecked('Bloom'))"));
        // AsBool gets the opposite of the expected answer as its argument, so a fallback to it
        // cannot pass for a stored result.
        EXPECT_EQ(w.s->Cfg.Get("WarnedBloom").AsBool(!checked), checked);
    }
}

TEST(ActionRunner, WrongKindOfValueForAFieldChangesNothing) {
    MenuWorld w;
    w.M().RunAction("Game.Difficulty = 'hard'");
    // The text itself is well formed, so the refusal concerns the field: the number 1 stays and
    // the log names Game.Difficulty.
    EXPECT_EQ(w.Game().Difficulty, 1);
    EXPECT_EQ(w.LogLinesWith("Game.Difficulty refused"), 1);
}

TEST(ActionRunner, EveryStockActionIsRunnable) {
    MenuWorld w;
    std::vector<MenuScreenRef> screens;
    for (const char* n : {"MainMenu",       "OptionsMenu",          "NewGameMenu",     "GameMenu",
                          "CreditsMenu",    "VideosMenu",           "MultiplayerMenu", "InternetGameMenu",
                          "LANGameMenu",    "FavoritesGameMenu",    "StartGameMenu",   "CreateServerMenu",
                          "VideoOptions",   "AdvancedVideoOptions", "SoundOptions",    "HUDConfig",
                          "ControlsConfig", "WeaponsConfig",        "MessagesConfig",  "PlayerOptions",
                          "LoadSaveMenu",   "YesNoAlert",           "WarningAlert",    "InfoAlert",
                          "Info2Alert",     "AskForPassword"}) {
        auto sc = w.M().FindScreen(n);
        ASSERT_NE(sc, nullptr) << n;
        screens.push_back(sc);
    }
    ActionRunner runner(*w.s, MenuActionOps(), [&](std::string_view n) { return w.M().FindScreen(n); });
    for (const auto& sc : screens) {
        std::vector<std::string> texts = {sc->Text("backAction"), sc->Text("applyAction")};
        // A std::function is needed because the lambda calls itself: items can hold further items,
        // as tabs do, and their actions must be collected too.
        std::function<void(const MenuItemMap&)> walk = [&](const MenuItemMap& items) {
            for (const auto& [n, it] : items.Entries()) {
                texts.push_back(it->Text("action"));
                walk(it->items);
            }
        };
        walk(*sc->items);
        for (const std::string& t : texts) {
            std::string why;
            EXPECT_TRUE(runner.Check(t, why)) << sc->name << ": " << t << " (" << why << ")";
        }
    }
}

}  // namespace
}  // namespace grim::test

// The new game: the campaign choice and its two questions, the difficulty choice, the way back to
// the map and the version text, driven as the player's hand drives the dialogs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Menu/MenuWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;

// Reads the dialogs back as data, so a test can compare the question, a button's action text and
// the current screen's name without drawing anything. Accepting a button then runs that same
// action text, which lets one test check the wording and another its effect.
struct PactWorld : MenuWorld {
    std::string Question() { return eng.Menus().Item("question") ? eng.Menus().Item("question")->text : ""; }
    std::string Action(const std::string& button) {
        const auto* it = eng.Menus().Item(button);
        return it ? it->action : "<none>";
    }
    std::string Screen() const { return s->GrimMenu->currScreen ? s->GrimMenu->currScreen->name : ""; }
    void FinishCemetery() {
        // The level's entry has to be made first: the mark is set in the table that Get returns
        // for it.
        Game().MakeEmptyLevelStats("C1L4_Cemetery");
        Game().LevelsStats.AsTable()->Get("C1L4_Cemetery").AsTable()->Set("Finished", true);
    }
    bool CemeteryFinished() {
        const Table* r = Game().LevelsStats.AsTable()->Get("C1L4_Cemetery").AsTable();
        // False when the level has no table as well as when the mark is unset, so it serves after
        // a clearing that removes the entry or just the mark.
        return r && r->Get("Finished").AsBool(false);
    }
};

TEST(SignAPact, CampaignInProgressAsksFirst) {
    PactWorld w;
    w.Game().GameInProgress = true;
    w.Game().LevelStarted = true;
    w.M().RunAction("GrimMenu:SignAPact(1,false)");
    EXPECT_THAT(w.eng.World().Calls(), ElementsAre("SwitchToState(2)"));
    EXPECT_EQ(w.Screen(), "YesNoAlert");
    EXPECT_EQ(w.Question(), w.s->Languages.Text(686));
    EXPECT_FALSE(w.Question().empty());
    // The order inside the action matters: the marks are cleared before SignAPact runs again with
    // step 2, because step 2 counts a finished level as progress.
    EXPECT_EQ(w.Action("YesButton"),
              "Game.GameInProgress = false; Game.LevelStarted = false; Game:ClearLevelsStats(false); "
              "GrimMenu:SignAPact(2,false)");
    EXPECT_EQ(w.Action("NoButton"), "GrimMenu:ActivateScreen(GameMenu)");
    // The expansion's button writes its flag into the texts.
    w.M().SignAPact(std::nullopt, true);
    // Only the tail is compared: "GrimMenu:SignAPact(2,true)" is 26 characters long. A step of
    // nullopt leads to the same first question as step 1.
    EXPECT_EQ(w.Action("YesButton").substr(w.Action("YesButton").size() - 26), "GrimMenu:SignAPact(2,true)");
}

TEST(SignAPact, NoKeepsTheCampaignAndYesClearsTheFinishedMarksBeforeTheProgressTest) {
    {
        PactWorld w;
        w.Game().GameInProgress = true;
        w.FinishCemetery();
        w.M().SignAPact(1, false);
        ASSERT_TRUE(w.Lib().Accept("NoButton"));
        EXPECT_EQ(w.Screen(), "GameMenu");
        EXPECT_TRUE(w.Game().GameInProgress);
        EXPECT_TRUE(w.CemeteryFinished());
    }
    {
        PactWorld w;
        w.Game().GameInProgress = w.Game().LevelStarted = true;
        // Starts true, so that the false expected at the end must come from the flag handed on by
        // the Yes action.
        w.Game().AddOn = true;
        w.FinishCemetery();  // no longer progress once the marks are cleared
        w.M().SignAPact(1, false);
        // Runs the whole Yes action. With the marks gone, step 2 finds nothing worth a warning and
        // goes straight to NewGameMenu; a surviving cemetery mark would have stopped it at
        // YesNoAlert.
        ASSERT_TRUE(w.Lib().Accept("YesButton"));
        EXPECT_FALSE(w.Game().GameInProgress || w.Game().LevelStarted);
        EXPECT_FALSE(w.CemeteryFinished());
        EXPECT_EQ(w.Screen(), "NewGameMenu");
        EXPECT_FALSE(w.Game().AddOn);
        EXPECT_THAT(w.eng.World().Calls(), ElementsAre("SwitchToState(2)", "SwitchToState(2)"));
    }
}

TEST(SignAPact, ProgressWorthAWarning) {
    struct Case {
        const char* what;
        int card;  // a won card index, 0 for none
        // flag is the campaign now chosen, passed to SignAPact; addOn is what Game.AddOn held
        // before; cemetery marks the first level finished.
        bool flag, addOn, cemetery;
        int money;
        bool asks;
    };
    // Card 24 does not ask even with flag and addOn both set, while 26 and 34 ask as soon as one
    // of the two is set. Gold has to be above zero: 1 asks, -50 does not.
    const Case cases[] = {
        {"nothing earned", 0, false, false, false, 0, false},
        {"a base card", 24, true, true, false, 0, false},
        {"an expansion card, base campaign", 26, false, false, false, 0, false},
        {"an expansion card, expansion chosen", 26, true, false, false, 0, true},
        {"an expansion card, expansion played last", 34, false, true, false, 0, true},
        {"the first level finished", 0, false, false, true, 0, true},
        {"gold alone", 0, false, false, false, 1, true},
        {"a debt", 0, false, false, false, -50, false},
    };
    for (const Case& c : cases) {
        PactWorld w;
        CGame& g = w.Game();
        // Cards count from 1 in the table and from 0 in CardsAvailable, so card 24 sets element
        // 23.
        if (c.card) g.CardsAvailable[static_cast<std::size_t>(c.card - 1)] = true;
        g.AddOn = c.addOn;
        if (c.cemetery) w.FinishCemetery();
        g.PlayerMoney = c.money;
        w.M().SignAPact(2, c.flag);
        if (!c.asks) {
            // With nothing to lose the choice takes effect at once: AddOn already equals the flag
            // and no answer is awaited.
            EXPECT_EQ(w.Screen(), "NewGameMenu") << c.what;
            EXPECT_EQ(g.AddOn, c.flag) << c.what;
            continue;
        }
        EXPECT_EQ(w.Screen(), "YesNoAlert") << c.what;
        EXPECT_EQ(w.Question(), w.s->Languages.Text(636)) << c.what;
        const std::string flag = c.flag ? "true" : "false";
        // Both answers set AddOn and drop the two progress flags; Yes differs by
        // ClearLevelsStats(true), with AddOn set once more just before it.
        EXPECT_EQ(w.Action("YesButton"), "Game.AddOn = " + flag +
                                             "; Game.GameInProgress = false; Game.LevelStarted = false; if Game "
                                             "then Game.AddOn = " +
                                             flag +
                                             "; Game:ClearLevelsStats(true) end; GrimMenu:ActivateScreen(NewGameMenu)")
            << c.what;
        EXPECT_EQ(w.Action("NoButton"), "Game.AddOn = " + flag +
                                            "; Game.GameInProgress = false; Game.LevelStarted = false; "
                                            "GrimMenu:ActivateScreen(NewGameMenu)")
            << c.what;
    }
}

TEST(SignAPact, SecondQuestionYesWipesAndNoKeeps) {
    for (bool yes : {true, false}) {
        PactWorld w;
        CGame& g = w.Game();
        // Gold above zero is enough to bring up the question, so there is a button to accept.
        g.PlayerMoney = 700;
        g.CardsAvailable[4] = g.CardsSelected[4] = true;
        g.Cheat_KeepBodies = true;
        w.FinishCemetery();
        w.M().SignAPact(2, true);
        ASSERT_TRUE(w.Lib().Accept(yes ? "YesButton" : "NoButton"));
        EXPECT_EQ(w.Screen(), "NewGameMenu");
        EXPECT_TRUE(g.AddOn);
        EXPECT_FALSE(g.GameInProgress || g.LevelStarted);
        // Yes takes gold, card, cheat and finished mark together through ClearLevelsStats(true).
        // No runs no clearing, so all four stay.
        EXPECT_EQ(g.PlayerMoney, yes ? 0 : 700);
        EXPECT_EQ(g.CardsAvailable[4], !yes);
        EXPECT_EQ(g.Cheat_KeepBodies, !yes);
        EXPECT_EQ(w.CemeteryFinished(), !yes);
        // Every statement of the answer, the "if Game then ... end" included, has to be accepted
        // by the action runner.
        EXPECT_EQ(w.LogLinesWith("action refused"), 0);
    }
}

TEST(SelectDifficulty, IntroMovieThenTheMapWithCardsAndGoldKept) {
    for (bool addOn : {false, true}) {
        PactWorld w;
        CGame& g = w.Game();
        // Comes back as the number after the file name in the list of movies played.
        w.M().movSndTrack = 2;
        g.AddOn = addOn;
        g.PlayerMoney = 300;
        g.CardsAvailable[7] = true;
        // Set beforehand so that their reset shows: starting a campaign drops these and GOD, but
        // leaves gold and cards alone.
        g.GoldenCardsUseUnlimited = g.Cheat_WeakEnemies = g.Cheat_KeepDecals = true;
        w.s->GOD = true;
        w.FinishCemetery();
        w.M().RunAction("GrimMenu:SelectDifficulty(2)");
        EXPECT_THAT(w.Lib().Movies(),
                    ElementsAre(addOn ? "../Data/Movies/vael_intro.bik 2" : "../Data/Movies/intro.bik 2"));
        EXPECT_EQ(g.Difficulty, 2);
        EXPECT_TRUE(g.GameInProgress);
        // In progress without a started level is the state of a campaign standing at the map.
        EXPECT_FALSE(g.LevelStarted);
        EXPECT_EQ(g.PlayerMoney, 300);
        EXPECT_TRUE(g.CardsAvailable[7]);
        EXPECT_FALSE(w.CemeteryFinished());
        EXPECT_FALSE(g.GoldenCardsUseUnlimited || g.Cheat_WeakEnemies || g.Cheat_KeepDecals || w.s->GOD);
        EXPECT_EQ(w.Lib().MapResets(), 1);
        EXPECT_EQ(w.Lib().MapShown(), 1);
    }
}

TEST(ResetCheats, ClearsThePlayersWeaponModifier) {
    PactWorld w;
    // The modifier lives on the player, so a level is written, loaded and played first; the ASSERT
    // below stops the test before a null player is used.
    w.WriteLevel("L");
    ASSERT_FALSE(w.Game().LoadLevel("L"));
    w.Game().OnPlay(true);
    ASSERT_NE(w.s->Player.get(), nullptr);
    w.s->Player->HasWeaponModifier = true;
    w.s->Player->_WeaponModifierCounter = 12;
    w.M().ResetCheats();
    EXPECT_FALSE(w.s->Player->HasWeaponModifier);
    EXPECT_EQ(w.s->Player->_WeaponModifierCounter, 0);
}

TEST(AskReturnToMap, AsksOnlyWhileALevelRuns) {
    {
        PactWorld w;
        w.M().RunAction("GrimMenu:AskReturnToMap()");
        // With no level started there is nothing to lose: the map shows at once and no question is
        // built.
        EXPECT_EQ(w.Lib().MapShown(), 1);
        EXPECT_EQ(w.Question(), "");
    }
    for (bool yes : {true, false}) {
        PactWorld w;
        w.Game().LevelStarted = true;
        w.M().AskReturnToMap();
        EXPECT_EQ(w.Lib().MapShown(), 0);
        EXPECT_EQ(w.Question(), w.s->Languages.Text(687));
        ASSERT_TRUE(w.Lib().Accept(yes ? "YesButton" : "NoButton"));
        // Yes ends the level and shows the map; No leaves the level started and goes to MainMenu.
        EXPECT_EQ(w.Game().LevelStarted, !yes);
        EXPECT_EQ(w.Lib().MapShown(), yes ? 1 : 0);
        if (!yes) {
            EXPECT_EQ(w.Screen(), "MainMenu");
        }
    }
}

TEST(GrimMenuPrintGameVersion, ShadowThenTextFiftyThreeScaledPixelsFromTheRight) {
    struct Case {
        int w, h;
        double tw;
        double x, y;  // of the text over its shadow
    };
    // The margin is 53 pixels at 1024x768 and scales with the screen, while the text width is used
    // as measured. So x is 1024 - 100 - 53 = 871 in the first case and 2048 - 100 - 106 = 1842 in
    // the second.
    const Case cases[] = {{1024, 768, 100, 871, 53}, {2048, 1536, 100, 2048 - 100 - 106, 106}};
    for (const Case& c : cases) {
        PactWorld w;
        w.eng.SetScreenSize(c.w, c.h);
        w.eng.Hud().SetTextWidth("Version: 1.65", c.tw);
        w.eng.Hud().BeginFrame();
        GrimMenu_PrintGameVersion(*w.s);
        std::vector<headless::DrawCall> texts;
        for (const auto& d : w.eng.Hud().DrawCalls())
            if (d.kind == headless::DrawCall::Text) texts.push_back(d);
        ASSERT_EQ(texts.size(), 2u);
        // The order of the calls is the order of painting: the shadow has to come first or it
        // would cover the text.
        const auto& shadow = texts[0];
        const auto& text = texts[1];
        EXPECT_EQ(shadow.text, "Version: 1.65");
        EXPECT_EQ(text.text, "Version: 1.65");
        EXPECT_EQ(std::tie(shadow.r, shadow.g, shadow.b), std::make_tuple(0, 0, 0));
        EXPECT_EQ(std::tie(text.r, text.g, text.b), std::make_tuple(255, 186, 122));
        EXPECT_DOUBLE_EQ(text.x, c.x);
        EXPECT_DOUBLE_EQ(text.y, c.y);
        // The shadow lies one scaled pixel to the left and down. At 2048x1536 that is 2 pixels,
        // which puts it at 1840, 108.
        EXPECT_DOUBLE_EQ(shadow.x, c.x - c.w / 1024.0);
        EXPECT_DOUBLE_EQ(shadow.y, c.y + c.h / 768.0);
        EXPECT_EQ(text.font, "timesbd");
        // Unlike the offsets, the font size is passed as 16 at both screen sizes.
        EXPECT_EQ(text.size, 16);
        EXPECT_EQ(shadow.size, 16);
    }
}

}  // namespace
}  // namespace grim::test

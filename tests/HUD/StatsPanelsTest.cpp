// The statistics panels: the counter line's columns, digits, bonus and star; the play time; the
// in-game panel with its card status; the map panel over stored records, damaged ones too; and the
// line operation's replacement. The headless font is fixed-width: a character of size 26 is 13
// pixels wide and a line 26 high, so on 1024 by 768 the pitch p is 34, the centre c 384, and the
// columns of the in-game panel are colon 562, value 588, slash 627 and total 640 (the map's 432
// pixels to the left of those).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "HUD/HudWorld.h"
#include "HUD/StatsPanels.h"
#include "Main/Definitions.h"

namespace grim::test {
namespace {

constexpr double kPitch = 34, kCentre = 384;
// The map's columns follow from its colon at 512 - 80 = 432, against 562 in the game: a shift of
// 130.
constexpr double kValue = 588, kSlash = 627, kTotal = 640, kMapShift = 130;  // map: colon w/2 - 80
constexpr double kChar = 13;

double LineY(int index) {
    return kCentre - 5 * kPitch + index * kPitch;
}

struct StatsWorld : HudWorld {
    StatsWorld() {
        // Each text reads as its own key, so that a test names what it expects.
        std::map<int, std::string> texts = {{19, "Duridoda"}, {20, "Insomnia"}, {21, "Nightmare"}, {22, "Trauma"}};
        const char* keys[] = {
            "YourScore",     "BestScore",  "GameplayTime",   "Difficulty", "MonstersKilled",   "SoulsCollected",
            "GoldFound",     "ArmorFound", "HolyItemsFound", "AmmoFound",  "ObjectsDestroyed", "SecretsFound",
            "CardCondition", "Status",     "Locked",         "Unlocked",   "Failed",           "NA"};
        // The position in keys decides the text number, from YourScore at 2100 to NA at 2117, so a
        // name put in the middle would shift all those behind it.
        for (int i = 0; i < 18; ++i) texts[2100 + i] = keys[i];
        s->Languages.TXT = std::make_shared<const TextRecord>(CLanguages::BuildTXT(texts));
    }
    // The level played, with a card status hook or none.
    CLevel& Level(const std::string& name, const LevelHooks* hooks) {
        s->Lev = std::make_shared<CLevel>();
        s->Lev->_Name = name;
        s->Lev->_CardTask = "Finish without a scratch";
        s->Lev->BindScript(hooks);
        return *s->Lev;
    }
    std::vector<headless::DrawCall> Texts() {
        std::vector<headless::DrawCall> out;
        for (const auto& d : eng.Hud().DrawCalls())
            if (d.kind == headless::DrawCall::Text) out.push_back(d);
        return out;
    }
    // The first text drawn with these characters; a call with no text when there is none.
    headless::DrawCall Text(const std::string& text) {
        for (const auto& d : Texts())
            if (d.text == text) return d;
        return {};
    }
    std::vector<headless::DrawCall> Stars() {
        return WithTexture({eng.Hud().DrawCalls().begin(), eng.Hud().DrawCalls().end()}, "HUD/gwiazdka");
    }
    void Line(const StatLine& line, bool map = false) {
        // Starting a frame keeps the calls of an earlier line out of the count; the map line test
        // draws twice and expects four texts after the second.
        eng.Hud().BeginFrame();
        (map ? hud().DrawSingleStat2 : hud().DrawSingleStat)(hud(), line);
    }
};

StatLine Stat(int index, double value, double total, std::optional<double> bonus = {}, bool star = true) {
    StatLine l;
    l.index = index, l.name = "Secrets", l.value = value, l.total = total, l.bonus = bonus, l.star = star;
    return l;
}

TEST(StatsPanelLine, ColumnsDigitsBonusAndStar) {
    struct Case {
        StatLine line;
        std::string value, total;
        double shift;                // of the slash and the total
        std::string bonus;           // "" for none
        std::optional<double> star;  // its x
    };
    // Numbers are padded to three digits, and each further digit of the value moves slash and
    // total by 13. For 1234 of 1200 the total starts at 653 and the star follows its four digits
    // at 705. Negative and NaN counts read as 0, so -4 of NaN is 0 of 0 and complete; 1e300 stops
    // at fifteen nines, 12 digits over, a shift of 156. A bonus of 0 or less is not drawn.
    const Case cases[] = {
        {Stat(9, 7, 12), "007", "012", 0, "", std::nullopt},
        {Stat(9, 3, 3), "003", "003", 0, "", kTotal + 3 * kChar},
        {Stat(9, 0, 0), "000", "000", 0, "", kTotal + 3 * kChar},
        {Stat(4, 150, 200, 3), "150", "200", 0, "+3", std::nullopt},
        {Stat(4, 200, 200, 12), "200", "200", 0, "+12", kTotal + 6 * kChar},
        {Stat(9, 1234, 1200), "1234", "1200", kChar, "", kTotal + kChar + 4 * kChar},
        {Stat(9, 5, 5, 0, false), "005", "005", 0, "", std::nullopt},  // no star asked
        {Stat(9, -4, NAN, -2), "000", "000", 0, "", kTotal + 3 * kChar},
        {Stat(9, 1e300, 2), "999999999999999", "002", 12 * kChar, "", kTotal + 12 * kChar + 3 * kChar},
    };
    for (const Case& c : cases) {
        StatsWorld w;
        w.Line(c.line);
        const double y = LineY(c.line.index);
        const auto label = w.Text("Secrets: ");
        // The label is set to the left of the colon column: "Secrets" takes 7 characters, so its
        // colon lands on 562 and the value follows two characters later at 588.
        EXPECT_DOUBLE_EQ(label.x, 562 - 7 * kChar) << c.value;
        EXPECT_EQ(std::tie(label.r, label.g, label.b), std::make_tuple(230, 161, 97));
        const auto value = w.Text(c.value);
        EXPECT_DOUBLE_EQ(value.x, kValue) << c.value;
        EXPECT_DOUBLE_EQ(value.y, y) << c.value;
        EXPECT_EQ(std::tie(value.r, value.g, value.b), std::make_tuple(214, 0, 23)) << c.value;
        EXPECT_DOUBLE_EQ(w.Text("/").x, kSlash + c.shift) << c.value;
        // The total is the second text of its digits when value and total read the same.
        const auto texts = w.Texts();
        // The search runs from the back because the value is drawn before the total: for 3 of 3, a
        // search from the front would find the value's "003".
        const auto total = std::find_if(texts.rbegin(), texts.rend(), [&](const auto& d) { return d.text == c.total; });
        ASSERT_NE(total, texts.rend()) << c.value;
        EXPECT_DOUBLE_EQ(total->x, kTotal + c.shift) << c.value;
        EXPECT_EQ(std::tie(total->r, total->g, total->b), std::make_tuple(189, 0, 0)) << c.value;
        if (!c.bonus.empty()) {
            const auto bonus = w.Text(c.bonus);
            // Three characters are enough here because both cases with a bonus have a total of
            // three digits.
            EXPECT_DOUBLE_EQ(bonus.x, kTotal + c.shift + 3 * kChar) << c.value;
            EXPECT_EQ(std::tie(bonus.r, bonus.g, bonus.b), std::make_tuple(120, 120, 120)) << c.value;
        } else {
            // Label, value, slash and total make the four texts.
            EXPECT_EQ(texts.size(), 4u) << c.value << ": no bonus text";
        }
        const auto stars = w.Stars();
        // An ASSERT, since the position checks below read the first star.
        ASSERT_EQ(stars.size(), c.star ? 1u : 0u) << c.value;
        if (c.star) {
            EXPECT_DOUBLE_EQ(stars[0].x, *c.star) << c.value;
            EXPECT_DOUBLE_EQ(stars[0].y, y + 13 - 18) << c.value;
        }
    }
}

TEST(StatsPanelLine, MapLineHasItsOwnColonColumnAndTheDifficultyName) {
    StatsWorld w;
    StatLine l = Stat(5, 2, 4);
    l.difficultyName = "Nightmare";
    w.Line(l, true);
    EXPECT_DOUBLE_EQ(w.Text("002").x, kValue - kMapShift);
    const auto name = w.Text("(Nightmare)");
    // The name starts nine characters behind the start of the total: 640 - 130 + 117 = 627.
    EXPECT_DOUBLE_EQ(name.x, kTotal - kMapShift + 9 * kChar);
    EXPECT_DOUBLE_EQ(name.y, LineY(5));
    // The same line without a name must fall back to its four basic texts.
    l.difficultyName.reset();
    w.Line(l, true);
    EXPECT_EQ(w.Texts().size(), 4u);
}

TEST(StatsPanelTime, MinutesOrHours) {
    struct Case {
        double seconds;
        std::string text;
    };
    // Hours appear from 3600 seconds on: 3725 is 1 hour, 2 minutes and 5 seconds, while 3599 stays
    // 59:59. Fractions are cut off, not rounded, and negative or NaN times read as zero. Infinity
    // is held at 999999999999999 seconds, which is 277777777777 hours, 46 minutes and 39 seconds.
    const Case cases[] = {
        {3725, "01:02:05"},
        {600, "10:00"},
        {3599, "59:59"},
        {3600, "01:00:00"},
        {425.9, "07:05"},
        {0, "00:00"},
        {-30, "00:00"},
        {NAN, "00:00"},
        {1e12, "277777777:46:40"},
        {INFINITY, "277777777777:46:39"},
    };
    for (const Case& c : cases) {
        // The longest expected text has 18 characters plus its terminator.
        char out[40];
        FormatPlayTime(c.seconds, out);
        EXPECT_EQ(std::string(out), c.text) << c.seconds;
    }
}

// The hooks are lambdas without captures, so their count has to live outside the test.
int statusCalls = 0;

TEST(StatsPanelInGame, DrawnWhileTheScoreboardIsHeldWithTheCardStatus) {
    // The comma operator counts the call first and then returns the status, here 0 for a failed
    // card.
    static const LevelHooks failed{.GetCardStatus = [](CLevel&) { return ++statusCalls, 0; }};
    static const LevelHooks won{.GetCardStatus = [](CLevel&) { return ++statusCalls, 1; }};
    static const LevelHooks open{.GetCardStatus = [](CLevel&) { return ++statusCalls, -1; }};
    static const LevelHooks odd{.GetCardStatus = [](CLevel&) { return ++statusCalls, 7; }};
    struct Case {
        int difficulty;
        std::string level;
        const LevelHooks* hooks;
        std::string status;
        bool asked;
    };
    // Status 0 reads as Failed, 1 as Unlocked and other numbers, such as -1 or 7, as Locked. Three
    // cases must show NA without running a hook: difficulty 0, C6L0_TVKHQ and a level without
    // hooks. The first two carry the winning hook, so asking it by mistake would show up both in
    // the text and in the count.
    const Case cases[] = {
        {2, "C1L2_Atrium_Complex", &failed, "Failed", true},
        {1, "C1L2_Atrium_Complex", &won, "Unlocked", true},
        {3, "C1L2_Atrium_Complex", &open, "Locked", true},
        {1, "C1L2_Atrium_Complex", &odd, "Locked", true},
        {0, "C1L2_Atrium_Complex", &won, "NA", false},
        {2, "C6L0_TVKHQ", &won, "NA", false},
        {2, "MyDM_Arena", nullptr, "NA", false},
    };
    for (const Case& c : cases) {
        StatsWorld w;
        w.AddPlayerWithPanel();
        w.Level(c.level, c.hooks);
        w.s->Game.Difficulty = c.difficulty;
        w.s->Game.LevelTime = 3725;
        w.eng.PressUIAction(UIActions::Scoreboard);
        // Reset after the setup, so that only calls made while drawing count.
        statusCalls = 0;
        w.Draw();
        EXPECT_EQ(statusCalls > 0, c.asked) << c.level << " " << c.difficulty;
        EXPECT_EQ(w.Text("YourScore").x, -1) << c.level;
        EXPECT_DOUBLE_EQ(w.Text("YourScore").y, kCentre - 7 * kPitch);
        EXPECT_DOUBLE_EQ(w.Text("01:02:05").x, kValue);
        EXPECT_DOUBLE_EQ(w.Text("01:02:05").y, kCentre - 5 * kPitch);
        EXPECT_EQ(w.Text("CardCondition:").x, -1);
        // The divisor is a double on purpose: 8 * 1024 / 768.0 is about 10.67, where integer
        // division would cut it to 10.
        EXPECT_DOUBLE_EQ(w.Text("Finish without a scratch").y, kCentre + 7 * kPitch - 8 * 1024 / 768.0);
        // The status line is centred as a whole.
        const double width = (8 + c.status.size()) * kChar;
        const auto head = w.Text("Status: ");
        // For Failed the whole line has 8 + 6 = 14 characters, 182 pixels wide. It starts at 512 -
        // 91 = 421, and the status at 512 + 91 - 78 = 525, exactly behind the 104 pixels of
        // "Status: ".
        EXPECT_DOUBLE_EQ(head.x, 512 - width / 2) << c.status;
        const auto status = w.Text(c.status);
        EXPECT_DOUBLE_EQ(status.x, 512 + width / 2 - c.status.size() * kChar) << c.status;
        EXPECT_EQ(std::tie(status.r, status.g, status.b), std::make_tuple(214, 0, 23));
        EXPECT_DOUBLE_EQ(status.y, kCentre + 8 * kPitch - 8 * 1024 / 768.0);
    }
}

TEST(StatsPanelInGame, CountersOfTheGameAndThePlayer) {
    StatsWorld w;
    RecordingPlayer& p = w.AddPlayerWithPanel();
    CGame& g = w.s->Game;
    g.Difficulty = 2;
    g.BodyCountTotal = 7, g.TotalActors = 12;
    // The money found includes the bonus: 153 less the player's 3 bonus items is shown as 150,
    // with +3 behind the total.
    g.PlayerMoneyFound = 153, g.TotalMoney = 200;
    p.BonusItems = 3;
    p.SecretsFound = 3, g.TotalSecrets = 3;
    g.TotalArmor = 2;
    w.eng.PressUIAction(UIActions::Scoreboard);
    w.Draw();
    // Difficulties 0 to 3 take the texts 19 to 22, so 2 reads Nightmare.
    EXPECT_DOUBLE_EQ(w.Text("Nightmare").x, kValue);
    EXPECT_DOUBLE_EQ(w.Text("Nightmare").y, kCentre - 4 * kPitch);
    EXPECT_DOUBLE_EQ(w.Text("007").y, LineY(2));
    EXPECT_DOUBLE_EQ(w.Text("150").y, LineY(4));
    EXPECT_DOUBLE_EQ(w.Text("+3").y, LineY(4));
    // Stars for the completed collections of lines 5 to 9: secrets (3 of 3), holy items, ammunition
    // and objects (0 of 0); not the armour (0 of 2) nor the lines above the separator.
    const auto stars = w.Stars();
    ASSERT_EQ(stars.size(), 4u);
    EXPECT_DOUBLE_EQ(stars.back().y, LineY(9) + 13 - 18);
    std::vector<headless::DrawCall> separators;
    // The separator is told from other quads by its nine arguments and its empty texture name.
    for (const auto& d : w.eng.Hud().DrawCalls())
        if (d.kind == headless::DrawCall::Quad && d.argc == 9 && d.texture.empty()) separators.push_back(d);
    ASSERT_EQ(separators.size(), 1u);
    EXPECT_DOUBLE_EQ(separators[0].x, 300);
    EXPECT_DOUBLE_EQ(separators[0].y, kCentre - 5);
    EXPECT_DOUBLE_EQ(separators[0].w, 440);
    // Let go of the scoreboard: no panel.
    w.eng.ReleaseUIAction(UIActions::Scoreboard);
    w.Draw();
    // Text gives a call with empty text when nothing matches, which is how an absent text is
    // tested.
    EXPECT_EQ(w.Text("YourScore").text, "");
}

TEST(StatsPanelInGame, WithoutAPlayerOnlyTimeAndDifficultyAndNotInMultiplayer) {
    StatsWorld w;
    // With a difficulty outside 0 to 3 the label is still drawn but nothing follows it.
    w.s->Game.Difficulty = 7;  // no name
    w.eng.PressUIAction(UIActions::Scoreboard);
    w.Draw();
    std::vector<std::string> texts;
    for (const auto& d : w.Texts()) texts.push_back(d.text);
    // ElementsAre fixes the number and the order of the texts, so a counter line drawn without a
    // player would fail here.
    EXPECT_THAT(texts, ::testing::ElementsAre("YourScore", "GameplayTime: ", "00:00", "Difficulty: "));
    // The scoreboard key is still held, so the game mode alone must suppress the panel.
    w.s->Game.GMode = GModes::MultiplayerServer;
    w.Draw();
    EXPECT_EQ(w.Text("YourScore").text, "");
}

TEST(StatsPanelLine, ReplacementRunsInPlaceAndMayCallThePrevious) {
    StatsWorld w;
    std::vector<int> seen;
    w.hud().DrawSingleStat.Replace([&](CHud& hud, const StatLine& line, const StatLineOp& previous) {
        seen.push_back(line.index);
        if (line.index != 5) previous(hud, line);
    });
    w.AddPlayerWithPanel();
    w.eng.PressUIAction(UIActions::Scoreboard);
    w.Draw();
    EXPECT_THAT(seen, ::testing::ElementsAre(2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_EQ(w.Text("ArmorFound: ").text, "");
    EXPECT_EQ(w.Text("SecretsFound: ").text, "SecretsFound: ");
}

struct MapPanelWorld : StatsWorld {
    // The reference leads into the game's own statistics table, so a test that changes a field
    // damages or fills the very record the panel reads.
    Table& Record(const std::string& level) {
        s->Game.MakeEmptyLevelStats(level);
        return *s->Game.LevelsStats.AsTable()->Get(level).AsTable();
    }
    // Calls the map panel directly, without the rest of the HUD, so the list of draw calls holds
    // nothing else.
    void Render() {
        eng.Hud().BeginFrame();
        Hud_RenderLevelStats(*s);
    }
};

TEST(StatsPanelMap, NoSelectionDrawsNothingAndMakesNoRecord) {
    MapPanelWorld w;
    w.Render();
    EXPECT_EQ(w.eng.Hud().DrawCalls().size(), 0u);
    // An empty selection must not leave an entry under an empty level name.
    EXPECT_TRUE(w.s->Game.LevelsStats.AsTable()->fields.empty());
}

TEST(StatsPanelMap, ANeverPlayedLevelShowsZerosNoStarsAndDuridoda) {
    MapPanelWorld w;
    w.eng.Menus().SelectMapLevel("C1L3_Catacombs", "Find every secret", 14);
    w.Render();
    // The test made no record, so drawing the panel must have added the empty one.
    EXPECT_TRUE(w.s->Game.LevelsStats.AsTable()->Get("C1L3_Catacombs").IsTable());
    EXPECT_EQ(w.Text("BestScore").x, -1);
    EXPECT_DOUBLE_EQ(w.Text("00:00").x, kValue - kMapShift);
    EXPECT_DOUBLE_EQ(w.Text("(Duridoda)").x, kTotal - kMapShift + 9 * kChar);
    EXPECT_DOUBLE_EQ(w.Text("(Duridoda)").y, kCentre - 5 * kPitch);
    // Every collection is 0 of 0 here, which earns stars on a level that was played; a level never
    // played gets none.
    EXPECT_TRUE(w.Stars().empty());
    EXPECT_EQ(w.Text("Find every secret").x, -1);
    EXPECT_EQ(w.Text("Locked").text, "Locked");
    std::vector<headless::DrawCall> separators;
    for (const auto& d : w.eng.Hud().DrawCalls())
        if (d.kind == headless::DrawCall::Quad && d.argc == 9 && d.texture.empty()) separators.push_back(d);
    ASSERT_EQ(separators.size(), 1u);
    // Half a pitch higher than in the game: 384 - 5 - 17 = 362.
    EXPECT_DOUBLE_EQ(separators[0].y, kCentre - 5 - kPitch / 2);
}

TEST(StatsPanelMap, StoredBestsWithTheirDifficultiesAndStars) {
    MapPanelWorld w;
    Table& r = w.Record("C2L3_Opera");
    r.Set("GameplayTime", 3600);
    r.Set("TimeDiff", 5);  // no difficulty: no name behind the time
    // Each counter stores its own difficulty, so one panel can name several: secrets with Trauma
    // for 3, gold with Insomnia for 1.
    r.Set("SecretsFound", 2), r.Set("TotalSecrets", 2), r.Set("SecretsDiff", 3);
    r.Set("GoldFound", 150), r.Set("TotalGold", 200), r.Set("BonusItems", 3), r.Set("GoldDiff", 1);
    // Card indexes count from 1 and this array from 0, so position 0 unlocks the card with index 1
    // selected below.
    w.s->Game.CardsAvailable[0] = true;
    w.eng.Menus().SelectMapLevel("C2L3_Opera", "Gather the gold", 1);
    w.Render();
    const auto time = w.Text("01:00:00");
    EXPECT_DOUBLE_EQ(time.y, kCentre - 5 * kPitch);
    // The stored difficulty 5 has no name, so no text on the time's row may begin with a bracket.
    for (const auto& d : w.Texts()) EXPECT_FALSE(d.y == time.y && d.text.starts_with("(")) << d.text;
    EXPECT_DOUBLE_EQ(w.Text("(Trauma)").y, LineY(9));
    EXPECT_DOUBLE_EQ(w.Text("(Insomnia)").y, LineY(3));
    EXPECT_DOUBLE_EQ(w.Text("+3").y, LineY(3));
    // Played: the complete collections of lines 5 to 9 have their stars (four of them 0 of 0).
    EXPECT_EQ(w.Stars().size(), 5u);
    EXPECT_EQ(w.Text("Unlocked").text, "Unlocked");
}

TEST(StatsPanelMap, DamagedRecordsAndBadCardIndexes) {
    // The indexes lie outside 1 to 34, two of them directly at the borders.
    for (int index : {0, 35, -1, 1 << 30}) {
        MapPanelWorld w;
        Table& r = w.Record("C1L4_Cemetery");
        r.fields.erase("TotalMonsters");
        r.Set("MonstersKilled", NAN);
        r.Set("SoulsCollected", -12);
        r.Set("GameplayTime", 1e12);
        // NaN, -1 and 2.5 name no difficulty, and neither does the field erased below. That leaves
        // 5 of the 9 difficulty fields with a name.
        r.Set("MonstersDiff", NAN), r.Set("SoulsDiff", -1), r.Set("ArmorsDiff", 2.5);
        r.fields.erase("AmmoDiff");
        // With all the cards available, Locked can only come from the index being out of range,
        // not from a card still missing.
        w.s->Game.CardsAvailable.fill(true);
        w.eng.Menus().SelectMapLevel("C1L4_Cemetery", "", index);
        w.Render();
        EXPECT_EQ(w.Text("277777777:46:40").text, "277777777:46:40");
        int zeros = 0, names = 0;
        for (const auto& d : w.Texts()) {
            zeros += d.text == "000";
            names += d.text.starts_with("(");
        }
        // A missing total, a NaN and a negative count all have to read 000, just like the
        // untouched fields: eight lines with two numbers each.
        EXPECT_EQ(zeros, 16) << "every value and total of the eight lines";
        // Only the fields that hold 0 to 3 name a difficulty: the time, gold, holy, objects, secrets.
        EXPECT_EQ(names, 5);
        EXPECT_EQ(w.Text("Locked").text, "Locked") << index;
    }
}

}  // namespace
}  // namespace grim::test

// The card board: the slot rows and cards that Setup hands the engine's board in either campaign,
// the gold bump, and the read-back of the player's arrangement into the selected cards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HUD/MagicCards.h"
#include "Main/Definitions.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

struct BoardWorld : World {
    headless::HeadlessBoard& board() { return eng.Board(); }
    CGame& g() { return s->Game; }
    std::size_t Entry(int index) { return static_cast<std::size_t>(index - 1); }
    // The board's calls that begin with a prefix.
    std::vector<std::string> CallsOf(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& c : board().Calls())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};

TEST(MagicBoardSetup, BaseCampaignRowsHaveTwelveSlotsAndEveryCardIsAdded) {
    BoardWorld w;
    w.g().CardsAvailable[w.Entry(3)] = true;
    w.g().CardsSelected[w.Entry(3)] = true;
    MagicBoard_Setup(*w.s);
    const auto& calls = w.board().Calls();
    ASSERT_GE(calls.size(), 13u);
    EXPECT_EQ(calls[0], "SetupSlots(1, 12, 55, 55, 92, 78, -1)");
    const int xs[] = {56, 135, 214, 292, 369, 447, 525, 604, 681, 759, 835, 913};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(calls[static_cast<std::size_t>(i + 1)],
                  "SetSlotPosition(1, " + std::to_string(i) + ", " + std::to_string(xs[i]) + ")");
    EXPECT_THAT(
        w.CallsOf("SetupSlots"),
        ElementsAreArray({"SetupSlots(1, 12, 55, 55, 92, 78, -1)", "SetupSlots(0, 12, 617, 55, 92, 78, -1)",
                          "SetupSlots(3, 2, 179, 137, 227, 173, -1)", "SetupSlots(2, 3, 364, 138, 228, 173, -1)"}));
    EXPECT_EQ(w.CallsOf("SetSlotPosition(0,").size(), 12u);
    EXPECT_EQ(w.CallsOf("SetSlotPosition(2,").size(), 3u);

    // 17 golden cards, then 17 silver ones, each with its won and selected flags.
    const auto& cards = w.board().Cards();
    ASSERT_EQ(cards.size(), 34u);
    for (std::size_t k = 0; k < 17; ++k) {
        EXPECT_EQ(cards[k].kind, MagicCardsTypes::Time) << k;
        EXPECT_EQ(cards[k].texture, MagicCards().timeCards[k].texture) << k;
        EXPECT_EQ(cards[17 + k].kind, MagicCardsTypes::Perm) << k;
        EXPECT_EQ(cards[17 + k].bigImage, MagicCards().permCards[k].bigImage) << k;
    }
    EXPECT_TRUE(cards[2].won && cards[2].selected);
    EXPECT_EQ(cards[3].cost, 500);
    EXPECT_FALSE(cards[3].won || cards[3].selected);
    // Cards past the twelfth have no home slot in the base campaign.
    EXPECT_TRUE(w.board().IsCardInSlot(BoardSlotsTypes::TimeAll, 11));
    EXPECT_FALSE(w.board().IsCardInSlot(BoardSlotsTypes::TimeAll, 12));
    EXPECT_THAT(w.board().Calls(), Not(Contains(::testing::StartsWith("SetCashCheat"))));
}

TEST(MagicBoardSetup, ExpansionGivesTheBaseCardsButTwentyThree) {
    for (bool had23 : {false, true}) {
        BoardWorld w;
        w.g().AddOn = true;
        w.g().CardsAvailable[w.Entry(23)] = had23;
        MagicBoard_Setup(*w.s);
        for (int i = 1; i <= 24; ++i) {
            if (i == 23) continue;
            EXPECT_TRUE(w.g().CardsAvailable[w.Entry(i)]) << i;
        }
        EXPECT_EQ(w.g().CardsAvailable[w.Entry(23)], had23);
        for (int i = 25; i <= 34; ++i) EXPECT_FALSE(w.g().CardsAvailable[w.Entry(i)]) << i;
        EXPECT_EQ(w.board().Calls()[0], "SetupSlots(1, 17, 78, 46, 74, 78, -1)");
        EXPECT_EQ(w.CallsOf("SetSlotPosition(1,").size(), 17u);
        EXPECT_EQ(w.CallsOf("SetSlotPosition(1, 16,").front(), "SetSlotPosition(1, 16, 922)");
        EXPECT_TRUE(w.board().IsCardInSlot(BoardSlotsTypes::PermAll, 16));
    }
}

TEST(MagicBoardSetup, GoldJustAboveAWonCardsCostRisesToThreeAbove) {
    struct Case {
        int gold;
        std::vector<int> won;  // card indexes
        int money;             // PlayerMoney after
        bool cash;             // SetCashCheat(money) called
    };
    const Case cases[] = {
        {501, {4}, 503, true},       // golden row 4 costs 500
        {200, {3}, 203, true},       // exactly the cost
        {101, {1}, 103, true},       // golden row 1 costs 100
        {102, {1}, 103, true},       //
        {103, {1}, 103, false},      // three above: no card costs 101 to 103
        {200, {}, 200, false},       // golden row 3 costs 200 but is not won
        {1502, {24}, 1503, true},    // the silver card of 1500
        {0, {1}, 0, false},          // no gold, no bump
        {-99, {1}, -99, false},      // a negative purse is left alone
        {1000, {7, 22}, 1003, true}  // two won cards of one cost: one raise
    };
    for (const Case& c : cases) {
        BoardWorld w;
        w.g().PlayerMoney = c.gold;
        for (int i : c.won) w.g().CardsAvailable[w.Entry(i)] = true;
        MagicBoard_Setup(*w.s);
        EXPECT_EQ(w.g().PlayerMoney, c.money) << c.gold;
        EXPECT_EQ(w.CallsOf("SetCashCheat"),
                  c.cash ? std::vector<std::string>{"SetCashCheat(" + std::to_string(c.money) + ")"}
                         : std::vector<std::string>{})
            << c.gold;
    }
}

TEST(MagicBoardUpdate, CardsOutOfTheirHomeSlotsAreSelected) {
    for (bool addOn : {false, true}) {
        BoardWorld w;
        CGame& g = w.g();
        g.AddOn = addOn;
        for (int i : {1, 2, 13, 25}) g.CardsAvailable[w.Entry(i)] = true;
        g.CardsSelected[w.Entry(2)] = true;  // placed before, now back home
        MagicBoard_Setup(*w.s);
        // The player drags golden rows 1 and 13 and silver rows 1 and 11 (card 23, never given)
        // into the selection rows.
        ASSERT_TRUE(w.board().SetCardInSlot(BoardSlotsTypes::TimeAll, 0, false));
        ASSERT_TRUE(w.board().SetCardInSlot(BoardSlotsTypes::PermAll, 10, false));
        ASSERT_TRUE(w.board().SetCardInSlot(BoardSlotsTypes::PermAll, 0, false));
        EXPECT_EQ(w.board().SetCardInSlot(BoardSlotsTypes::TimeAll, 12, false), addOn);
        MagicBoard_UpdateCardsStatus(*w.s);
        EXPECT_TRUE(g.CardsSelected[w.Entry(1)]);
        EXPECT_FALSE(g.CardsSelected[w.Entry(2)]);
        EXPECT_FALSE(g.CardsSelected[w.Entry(23)]) << "a card not won keeps its flag";
        EXPECT_TRUE(g.CardsSelected[w.Entry(13)]);
        // In the base campaign golden row 13 (card 25) has no home slot; its flag is not touched.
        EXPECT_EQ(g.CardsSelected[w.Entry(25)], addOn);
    }
}

TEST(MagicBoardUpdate, ExpansionCardsKeepTheirFlagsInTheBaseCampaign) {
    BoardWorld w;
    CGame& g = w.g();
    g.CardsAvailable[w.Entry(25)] = true;
    g.CardsSelected[w.Entry(25)] = true;
    g.CardsAvailable[w.Entry(30)] = true;  // silver row 13
    MagicBoard_Setup(*w.s);
    MagicBoard_UpdateCardsStatus(*w.s);
    EXPECT_TRUE(g.CardsSelected[w.Entry(25)]);
    EXPECT_FALSE(g.CardsSelected[w.Entry(30)]);
}

TEST(MagicBoard, WithoutABoardNothingChangesAndTheLogSaysSo) {
    BoardWorld w;
    w.eng.engine().board = nullptr;
    w.g().AddOn = true;
    w.g().PlayerMoney = 101;
    w.g().CardsAvailable[w.Entry(1)] = true;
    MagicBoard_Setup(*w.s);
    MagicBoard_UpdateCardsStatus(*w.s);
    EXPECT_FALSE(w.g().CardsAvailable[w.Entry(2)]);
    EXPECT_FALSE(w.g().CardsSelected[w.Entry(1)]);
    EXPECT_EQ(w.g().PlayerMoney, 101);
    EXPECT_THAT(w.eng.LogLines(), Contains(::testing::HasSubstr("no card board")));
}

TEST(HeadlessBoard, SlotsTheBoardLacksHoldNoCard) {
    BoardWorld w;
    MagicBoard_Setup(*w.s);
    struct Case {
        int row, slot;
    };
    const Case cases[] = {{-1, 0}, {4, 0}, {1000, 3}, {0, -1}, {0, 12}, {2, 3}, {3, 2}, {1, 1 << 30}};
    for (const Case& c : cases) {
        EXPECT_FALSE(w.board().IsCardInSlot(c.row, c.slot)) << c.row << "/" << c.slot;
        EXPECT_FALSE(w.board().SetCardInSlot(c.row, c.slot, true)) << c.row << "/" << c.slot;
    }
    // The selection rows start empty; a second set-up starts a new board.
    EXPECT_FALSE(w.board().IsCardInSlot(BoardSlotsTypes::TimeSel, 0));
    MagicBoard_Setup(*w.s);
    EXPECT_EQ(w.board().Cards().size(), 34u);
}

}  // namespace
}  // namespace grim::test

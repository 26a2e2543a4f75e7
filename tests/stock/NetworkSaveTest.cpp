// The network method registry's dispatch and the save-game module's slots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;

// Of the four Call attempts only the first passes. The others fail on argument kind, argument
// count and method name, and each must return false without running the handler or queuing a
// message.
TEST(Network, ServerMethodsRunAtOnceAndBadArgumentsAreRefused) {
    World w;
    std::vector<std::string> ran;
    w.s->Net.RegisterMethod("CItem.Show", Delivery::ServerAndAllClients, Reliability::Reliable, "eB",
                            [&ran](StockContext&, std::uint8_t sender, std::span<const Value> a) {
                                ran.push_back(FormatNumber(a[0].AsNumber()) + (a[1].AsBool() ? " shown" : " hidden") +
                                              " from " + std::to_string(sender));
                            });
    const Value ok[] = {Value(7), Value(true)};
    EXPECT_TRUE(w.s->Net.Call("CItem.Show", ok));
    // The string "7" is not converted to a number, so the signature check refuses it.
    const Value wrongKind[] = {Value("7"), Value(true)};
    EXPECT_FALSE(w.s->Net.Call("CItem.Show", wrongKind));
    const Value tooFew[] = {Value(7)};
    EXPECT_FALSE(w.s->Net.Call("CItem.Show", tooFew));
    EXPECT_FALSE(w.s->Net.Call("CItem.Nothing", ok));
    // One entry after four calls shows that the refused ones never reached the handler. A call
    // made here on the server carries 255 as its sender.
    EXPECT_THAT(ran, ElementsAre("7 shown from 255"));
    ASSERT_EQ(w.s->Net.Sent().size(), 1u);  // also sent on to the clients
    // RawCallMethod runs the handler too, which takes the count from 1 to 2.
    EXPECT_TRUE(w.s->Net.RawCallMethod("CItem.Show", ok));
    EXPECT_EQ(ran.size(), 2u);
}

TEST(Network, SingleClientDeliveryTakesTheClientFirst) {
    World w;
    int runs = 0;
    // The signature covers only the two arguments after the client id, so callers pass three
    // values for "bf".
    w.s->Net.RegisterMethod("CPlayer.Hit", Delivery::SingleClient, Reliability::ReliableForSingle, "bf",
                            [&runs](StockContext&, std::uint8_t, std::span<const Value>) { ++runs; });
    const Value args[] = {Value(3), Value(2), Value(0.5)};
    EXPECT_TRUE(w.s->Net.Call("CPlayer.Hit", args));
    EXPECT_EQ(runs, 0);  // not for the server
    ASSERT_EQ(w.s->Net.Sent().size(), 1u);
    EXPECT_EQ(w.s->Net.Sent()[0].toClient, 3);
    // A byte out of range is held to 0..255, never wrapped; a byte that is no number is refused.
    const Value bigByte[] = {Value(3), Value(300), Value(0.5)};
    EXPECT_TRUE(w.s->Net.Call("CPlayer.Hit", bigByte));
    // The client id is taken off before sending, so args[0] is the byte: 300 becomes 255, where
    // wrapping would give 44.
    EXPECT_EQ(w.s->Net.Sent().back().args[0].AsNumber(), 255);
    const Value nanByte[] = {Value(3), Value(std::numeric_limits<double>::quiet_NaN()), Value(0.5)};
    EXPECT_FALSE(w.s->Net.Call("CPlayer.Hit", nanByte));
    // The leading client id is a byte too: nothing else names a client.
    for (double id : {256.0, -1.0, 2.5, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
        // Unlike the byte argument, an id out of range is refused and not clamped, as clamping 256
        // would address another client.
        const Value badClient[] = {Value(id), Value(2), Value(0.5)};
        EXPECT_FALSE(w.s->Net.Call("CPlayer.Hit", badClient)) << id;
    }
    // Only the first call and the clamped one were sent; the six refused calls added nothing.
    EXPECT_EQ(w.s->Net.Sent().size(), 2u);
}

TEST(SaveGame, QuickAndLevelStartShareSlotZeroAndTheNewestIsFound) {
    TempDir home;
    World w{{}, home.path()};
    ASSERT_TRUE(w.s->Saves.Save("0", "Quick", Value(), false));
    ASSERT_TRUE(w.s->Saves.Save("5", "Quick", Value(), false));
    EXPECT_EQ(w.s->Saves.FindLastSave("Quick"), "5");
    ASSERT_TRUE(w.s->Saves.Save("0", "LevelStart", Value(), false));
    // The search goes by save type, so the later LevelStart save does not become the newest Quick
    // one.
    EXPECT_EQ(w.s->Saves.FindLastSave("Quick"), "5");
    EXPECT_EQ(w.s->Saves.FindLastSave("LevelStart"), "0");
    EXPECT_FALSE(w.s->Saves.FindLastSave("CheckPoint").has_value());
    EXPECT_TRUE(std::filesystem::exists(home.path() / "SaveGames/0/SaveGame.Info"));
}

TEST(SaveGame, RequestsAreClearedOnEveryOutcome) {
    TempDir home;
    World w{{}, home.path()};
    // The request is set by hand, so the check below proves that Save clears it even when it
    // refuses the slot name.
    w.s->SaveRequest = SaveRequestT{"../evil", "Quick", false};
    EXPECT_FALSE(w.s->Saves.Save("../evil", "Quick", Value(), false));
    EXPECT_FALSE(w.s->SaveRequest.has_value());
    // Nothing was saved in slot 7, so Load fails, and it must still drop its request.
    w.s->LoadRequest = LoadRequestT{"7", false, false};
    EXPECT_FALSE(w.s->Saves.Load("7", false, false));
    EXPECT_FALSE(w.s->LoadRequest.has_value());
    EXPECT_FALSE(std::filesystem::exists(home.path().parent_path() / "evil"));
}

}  // namespace
}  // namespace grim::test

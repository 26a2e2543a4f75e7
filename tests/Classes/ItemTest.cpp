// Items: the pick-up distance, the server's respawn count and its offers to several players,
// the money of a take, the lifetime, AddItem's ownership and the guards on data and network input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/ItemWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The item floats at height 1 above the level of the hero's foot, so at x = 2 the straight
// distance to it is about 2.24. It is still taken there, which shows that the distance runs to the
// point below the item and that 2.0 itself counts as within reach; 2.01 does not.
TEST(ItemPickUp, TakenAtExactlyTheDistanceToThePointBelowAndNotBeyond) {
    struct Case {
        double x;
        bool taken;
    };
    for (const Case c : {Case{2.0, true}, Case{2.01, false}}) {
        ItemWorld w;
        w.PlaceHero({0, 0, 0});
        auto& item = w.Add<TestPickup>("Pickup.CItem", "Pick", {c.x, 1, 0});
        item.Update();
        EXPECT_EQ(item.Killed(), c.taken) << c.x;
        EXPECT_EQ(item.offered.size(), c.taken ? 1u : 0u) << c.x;
    }
}

// Each item hangs where a standing hero would take it, as in the test above, so whatever stops the
// offer is the guard under test and not the distance.
TEST(ItemPickUp, AHiddenOrFrozenItemOrOneOutsidePlayIsNotOffered) {
    ItemWorld w;
    w.PlaceHero({0, 0, 0});
    auto& hidden = w.Add<TestPickup>("Pickup.CItem", "Hidden", {0, 1, 0});
    w.eng.Entity().EnableDraw(hidden._Entity, false);
    auto& frozen = w.Add<TestPickup>("Pickup.CItem", "Frozen", {0, 1, 0}, {{"Frozen", true}});
    hidden.Update();
    frozen.Update();
    EXPECT_TRUE(hidden.offered.empty());
    EXPECT_TRUE(frozen.offered.empty());
    w.s->MPCfg.GameState = GameStates::WarmUp;
    auto& early = w.Add<TestPickup>("Pickup.CItem", "Early", {0, 1, 0});
    EXPECT_EQ(early.CheckDistFromPlayers({}, {}), std::nullopt);
}

// A RespawnTime of 10 comes to 300 steps, 30 for each unit. The first step takes the item, 299
// more leave it hidden, and the next one brings it back.
TEST(ItemPickUp, TheServerHidesATakenItemAndShowsItAgainInThe300thStep) {
    ItemWorld w(GModes::MultiplayerServer);
    w.PlaceHero({0, 0, 0});
    auto& item = w.Add<TestPickup>("Pickup.CItem", "Pick", {0, 1, 0}, {{"RespawnTime", 10}, {"Health", 7}});
    w.Steps(1);
    EXPECT_EQ(item.Place, 1);
    EXPECT_FALSE(w.eng.IsDrawEnabled(item._Entity));
    // Position and health are spoiled while the item is hidden, so the checks below can tell that
    // the respawn puts back the values it was placed with.
    item.Pos = {5, 5, 5};
    item.Health = 1;
    // The hero steps out of reach; otherwise the returning item could be taken again and Place
    // would not stay 0.
    w.PlaceHero({50, 0, 0});
    w.Steps(299);
    EXPECT_EQ(item.Place, 1);
    w.Steps(1);
    EXPECT_EQ(item.Place, 0);
    EXPECT_TRUE(w.eng.IsDrawEnabled(item._Entity));
    EXPECT_EQ(item.Pos, (Vec3{0, 1, 0}));
    EXPECT_EQ(item.Health, 7);
    // The respawn effect goes to the clients; the server itself shows none.
    EXPECT_EQ(w.s->Net.Sent().back().name, "CItem.OnRespawn");
}

TEST(ItemPickUp, WithoutAPositiveRespawnTimeTheServerKillsTheTakenItem) {
    for (const Value& respawn : {Value(), Value(0), Value(-5), Value(std::numeric_limits<double>::infinity())}) {
        ItemWorld w(GModes::MultiplayerServer);
        w.PlaceHero({0, 0, 0});
        auto& item = w.Add<TestPickup>("Pickup.CItem", "Pick", {0, 1, 0}, {{"RespawnTime", respawn}});
        if (respawn.IsNumber() && std::isinf(respawn.AsNumber())) {
            item.RespawnTime = respawn.AsNumber();  // data cannot write it; code can
        }
        item.Update();
        EXPECT_TRUE(item.Killed()) << FormatValue(respawn);
    }
}

TEST(ItemPickUp, TwoPlayersInOneStepTheFirstThatDoesNotLeaveItTakesIt) {
    ItemWorld w(GModes::MultiplayerServer);
    w.PlaceHero({0, 0, 0});
    CPlayer* second = w.Game().AddPlayer(w.eng.CreatePlayer("player_box", false), "", "");
    second->_Name = "Second";
    w.eng.Entity().SetPosition(second->_Entity, {0.5, 0, 0});
    CPlayer* third = w.Game().AddPlayer(w.eng.CreatePlayer("player_box", false), "", "");
    third->_Name = "Third";
    w.eng.Entity().SetPosition(third->_Entity, {-0.5, 0, 0});
    auto& item = w.Add<TestPickup>("Pickup.CItem", "Pick", {0, 1, 0}, {{"RespawnTime", 1}});
    // OnTake answers true for a player who leaves the item lying, so the offer goes on to the next
    // player.
    item.stays = true;
    item.Update();
    EXPECT_EQ(item.offered.size(), 3u);  // every one leaves it
    EXPECT_EQ(item.Place, 0);
    item.offered.clear();
    item.stays = false;
    item.Update();
    EXPECT_EQ(item.offered.size(), 1u);  // the first takes it; nobody else is offered it
    EXPECT_EQ(item.Place, 1);
}

TEST(ItemPickUp, AForcedRespawnShowsTheItemAtOnceWithoutTheEffect) {
    ItemWorld w(GModes::MultiplayerServer);
    auto& item = w.Add<TestPickup>("Pickup.CItem", "Pick", {0, 1, 0}, {{"RespawnTime", 3}});
    w.eng.Entity().EnableDraw(item._Entity, false);
    w.s->Net.ClearSent();
    item.TryToRespawn(true);
    EXPECT_EQ(item.Place, 0);
    EXPECT_TRUE(w.eng.IsDrawEnabled(item._Entity));
    ASSERT_EQ(w.s->Net.Sent().size(), 1u);
    // A timed respawn sends CItem.OnRespawn last, which is the effect; that this is the sole
    // message proves the effect was left out.
    EXPECT_EQ(w.s->Net.Sent()[0].name, "CItem.ShowAndPos");
}

// Three updates use up the lifetime of 3 and the item still lives; the kill comes one update
// later.
TEST(ItemLife, TimeToLiveThreeDiesInTheFourthUpdate) {
    ItemWorld w;
    auto& item = w.Add("Urn.CItem", "Brief", {0, 0, 0}, {{"TimeToLive", 3}});
    for (int i = 0; i < 3; ++i) item.Update();
    EXPECT_FALSE(item.Killed());
    item.Update();
    EXPECT_TRUE(item.Killed());
}

TEST(ItemLife, ApplyWithTheSameLookKeepsTheEntityAndOnlyMovesIt) {
    ItemWorld w;
    auto& item = w.Add("Urn.CItem", "Urn", {0, 0, 0});
    const EntityHandle e = item._Entity;
    // The copy keeps the state the entity was built from. Apply compares against it to decide
    // between moving the entity and building a new one.
    const CItem old = item;
    item.Pos = {3, 0, 0};
    item.Apply(&old);
    EXPECT_EQ(item._Entity, e);
    EXPECT_EQ(w.eng.GetPosition(e), (Vec3{3, 0, 0}));
    // Scale belongs to the look, unlike Pos, so the same call now builds a new entity and removes
    // the old one.
    item.Scale = 2;
    item.Apply(&old);
    EXPECT_NE(item._Entity, e);
    EXPECT_FALSE(w.eng.Exists(e));
}

// The urn's template sets a DestroyPack and the pick-up's does not. Destroy and the entity's
// networkSync go together: the item that cannot break has neither.
TEST(ItemLife, AnItemThatCannotBreakLosesItsBreakDataAtItsFirstBuild) {
    ItemWorld w;
    auto& plain = w.Add<TestPickup>("Pickup.CItem", "Plain", {0, 0, 0});
    EXPECT_FALSE(plain.Destroy);
    EXPECT_FALSE(w.eng.FindEntity(plain._Entity)->networkSync);
    auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0});
    EXPECT_TRUE(urn.Destroy);
    EXPECT_TRUE(w.eng.FindEntity(urn._Entity)->networkSync);
}

TEST(ItemLife, ItemsThatNeverUpdateLeaveTheStep) {
    ItemWorld w;
    auto& still = w.Add("Urn.CItem", "Still", {0, 0, 0});
    const std::size_t before = w.s->GObjects.WorkListSize(WorkUpdate);
    still.StdOnInitTemplate();
    w.Steps(1);
    EXPECT_EQ(w.s->GObjects.WorkListSize(WorkUpdate), before - 1);
}

TEST(ItemLife, ATemplateRunsNoStepOrSynchronizationOfItsOwn) {
    ItemWorld w;
    auto& still = w.Add("Urn.CItem", "Still", {0, 0, 0});
    // The lifetime serves as a probe: an Update that still did its work would count it down, so 5
    // at the end proves that the slot is empty.
    still.TimeToLive = 5;
    const std::size_t synced = w.s->GObjects.WorkListSize(WorkSynchronize);
    still.StdOnInitTemplate();
    w.Steps(1);
    EXPECT_EQ(w.s->GObjects.WorkListSize(WorkSynchronize), synced - 1);
    still.Update();
    EXPECT_EQ(still.TimeToLive, 5) << "an emptied step slot runs nothing, even when called";
    EXPECT_FALSE(still.SynchronizeSlot);
    EXPECT_TRUE(still._SynchronizeSlot == CItem::UpdateHook::Member<CItem>(&CItem::SyncPose))
        << "the pose reads of the break and the body keep the synchronization";
}

TEST(AddItem, WithoutCollectTheCallerOwnsTheItemAndItsEntityAnswersNothing) {
    ItemWorld w;
    AddedItem free = AddItem(*w.s, "Urn.CItem", 2, Vec3{1, 2, 3}, false);
    ASSERT_TRUE(free.owned);
    EXPECT_EQ(free.item, free.owned.get());
    EXPECT_EQ(free.item->Scale, 2);
    EXPECT_TRUE(w.eng.Exists(free.entity));
    // The entity is real in the engine, yet the map from entities to objects has no entry for it,
    // so a lookup by entity finds no item.
    EXPECT_EQ(w.s->EntityToObject.Find(free.entity), nullptr);
    // With collect the registry owns the item: owned stays empty, and item is a plain pointer that
    // the caller must not delete.
    AddedItem kept = AddItem(*w.s, "Urn.CItem", {}, {}, true);
    EXPECT_FALSE(kept.owned);
    EXPECT_TRUE(kept.item->Registered());
    EXPECT_TRUE(kept.item->_dontFirstApply);
    EXPECT_EQ(w.s->EntityToObject.Find(kept.entity), kept.item);
    EXPECT_FALSE(AddItem(*w.s, "NoSuch.CItem", {}, {}, true).item);
}

TEST(ItemData, APackThatLeavesTheItemsFolderIsRefusedForTheDefault) {
    // Among the packs are ones that climb out of the folder, name an absolute path, climb out
    // after first going in, or hold a control character.
    for (const char* pack : {"../../secret", "/etc/passwd", "a/../../b", "bad\x01name", ""}) {
        ItemWorld w;
        auto& item = w.Add<TestPickup>("Pickup.CItem", "Box", {0, 0, 0}, {{"Pack", pack}});
        // The check looks at the resource the entity was built from, not merely at the Pack field.
        EXPECT_EQ(w.eng.FindEntity(item._Entity)->resource, "../Data/Items/pudelka.dat") << pack;
        EXPECT_THAT(w.eng.LogLines().back(), HasSubstr("no file of the items folder")) << pack;
    }
}

TEST(ItemData, WrongKindsOfFieldsAreRefusedAndKeepTheirDefaults) {
    ItemWorld w;
    auto& item =
        w.Add<TestPickup>("Pickup.CItem", "Odd", {0, 0, 0},
                          {{"Health", "lots"}, {"RespawnTime", "soon"}, {"Destroy", 5}, {"takeDistance", true}});
    EXPECT_EQ(item.Health, 50);
    EXPECT_FALSE(item.RespawnTime);
    EXPECT_FALSE(item.takeDistance);
}

TEST(ItemDropOut, AnItemWithoutALifetimeIsThrownAndTakesNoDamage) {
    ItemWorld w;
    auto& item = w.Add("Urn.CItem", "Thrown", {0, 0, 0});
    item.SetField("force", Value::List({1, 2, 3}));
    item.DropOut();
    EXPECT_FALSE(item.TimeToLive);
    EXPECT_FALSE(item.TakesDamage());
    // The hit is ten times the urn's health of 10, so it would show at once if it got through.
    item.OnDamage({.damage = 100});
    EXPECT_EQ(item.Health, 10);
    EXPECT_FALSE(w.eng.IsInIntersectionSolver(item._Entity));
}

struct TakeCase {
    const char* name;
    std::vector<std::pair<std::string, Value>> fields;
    int bonus, money, coins, holy;
};

// Money is the bonus value, or else Value, times the factor of 2: in the first row 5 * 2 = 10
// although Value is 3. A holy item counts for HolyItems instead of coins, and an item worth
// nothing still counts as one coin.
TEST(ClientOnTake, MoneyBonusAndHolyItemsWithTheTreasureFactor) {
    for (const TakeCase& c :
         {TakeCase{"Bonus", {{"BonusItemValue", 5}, {"Value", 3}}, 5, 10, 1, 0},
          TakeCase{"Coin", {{"Value", 5}}, 0, 10, 1, 0},
          TakeCase{"Relic", {{"Value", 5}, {"isHolyItem", true}}, 0, 10, 0, 1}, TakeCase{"Nothing", {}, 0, 0, 1, 0}}) {
        ItemWorld w;
        auto tmpl = std::make_unique<CItem>();
        for (const auto& [f, v] : c.fields) tmpl->SetField(f, v);
        // The message carries just the template's name, and the worth is found under that name
        // plus ".CItem"; the urn on the ground has no part in the sums.
        w.s->Templates.Add(std::string(c.name) + ".CItem", std::move(tmpl));
        w.Game().TreasureFoundFactor = 2;
        auto& item = w.Add("Urn.CItem", "Taken", {0, 0, 0});
        const Value args[] = {255, static_cast<double>(w.P()._Entity), static_cast<double>(item._Entity), c.name};
        ASSERT_TRUE(w.s->Net.Call("CItem.Client_OnTake", args)) << c.name;
        EXPECT_EQ(w.P().BonusItems, c.bonus) << c.name;
        EXPECT_EQ(w.P().Money, c.money) << c.name;
        EXPECT_EQ(w.Game().PlayerMoney, c.money) << c.name;
        EXPECT_EQ(w.Game().PlayerMoneyFound, c.money) << c.name;
        EXPECT_EQ(w.Game().PlayerCoinsFound, c.coins) << c.name;
        EXPECT_EQ(w.P().HolyItems, c.holy) << c.name;
    }
}

TEST(ClientOnTake, ANameOtherThanLettersDigitsAndUnderscoreIsNeverLookedUp) {
    ItemWorld w;
    int asked = 0;
    // The loader runs for a template the table does not hold, so a count of zero shows that the
    // names were turned away before the lookup.
    w.s->Templates.SetMissingLoader([&](std::string_view) {
        ++asked;
        return std::unique_ptr<CObject>();
    });
    for (const char* bad : {"../Secret", "Coin.CActor", "a b", "", "Coin\n", "Cöin"}) {
        const Value args[] = {255, static_cast<double>(w.P()._Entity), 0, bad};
        w.s->Net.Call("CItem.Client_OnTake", args);
        // A worthless item still adds a coin in the test above, so zero here means that the
        // handler stopped before any counting.
        EXPECT_EQ(w.Game().PlayerCoinsFound, 0) << bad;
    }
    EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace grim::test

// The entity store's work lists, which the physics step walks instead of the whole store, and the
// contact search over a grid of cells that the event source makes of the bodies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HeadlessTestSupport.h"

namespace grim::test {
namespace {

using ::testing::UnorderedElementsAre;

// Copies out only the handles, in the order Listed gives them. That order is no promise, since
// taking an entry out can move another into its place, so callers compare with
// UnorderedElementsAre.
std::vector<EntityHandle> Handles(const headless::EntityStore& store, headless::WorkList list) {
    std::vector<EntityHandle> out;
    for (const headless::ListedEntity& l : store.Listed(list)) out.push_back(l.handle);
    return out;
}

TEST(EntityStoreWorkLists, EntitiesComeAndGoAndARemovedOneLeavesEveryList) {
    headless::EntityStore store;
    const EntityHandle a = store.Add(ETypes::Model, "a").handle, b = store.Add(ETypes::Model, "b").handle,
                       c = store.Add(ETypes::Model, "c").handle;
    for (EntityHandle e : {a, b, c}) store.List(e, headless::WorkList::Bodies, true);
    store.List(a, headless::WorkList::Bodies, true);  // once only
    store.List(b, headless::WorkList::DeathZoneTests, true);
    store.List(999, headless::WorkList::Bodies, true);  // no such entity
    EXPECT_THAT(Handles(store, headless::WorkList::Bodies), UnorderedElementsAre(a, b, c));
    store.List(a, headless::WorkList::Bodies, false);
    // b stands in two lists, so this one removal has to clear its entry from both: Bodies keeps
    // only c, and DeathZoneTests, where b was alone, is left empty.
    store.Remove(b);
    EXPECT_THAT(Handles(store, headless::WorkList::Bodies), UnorderedElementsAre(c));
    EXPECT_TRUE(store.Listed(headless::WorkList::DeathZoneTests).empty());
    // The entry that took another's place is still found and taken out.
    const EntityHandle d = store.Add(ETypes::Model, "d").handle;
    store.List(a, headless::WorkList::Bodies, true);
    store.List(d, headless::WorkList::Bodies, true);
    // Bodies holds c, a and d here. Taking c out can move another entry into its place; if that
    // entry's recorded place were not updated, the removal of d that follows would miss it or take
    // out a.
    store.List(c, headless::WorkList::Bodies, false);
    store.Remove(d);
    EXPECT_THAT(Handles(store, headless::WorkList::Bodies), UnorderedElementsAre(a));
    // An entry carries the entity's state beside its handle, and it must be the same object Find
    // gives, so a walk over the list needs no lookup.
    EXPECT_EQ(store.Listed(headless::WorkList::Bodies)[0].state, store.Find(a));
}

TEST(EntityStoreWorkLists, BodiesTouchAcrossTheCellsOfTheContactGrid) {
    MapEngine m("floor -100\n");
    EventListener game;
    std::vector<std::string> contacts;
    game.onEvent = [&](std::string_view kind, std::span<const EventArg> args) {
        if (kind == "COLLISION_WITH_OTHER_ENTITY")
            contacts.push_back(FormatNumber(args[0].number) + " " + FormatNumber(args[7].number));
    };
    struct Pair {
        const char* name;
        Vec3 a, b;
        bool touch;
    };
    // The second pair is 0.85 apart in x and 0.9 in z, about 1.24 in a straight line, and touches;
    // the third is 1.2 apart in x alone and does not. A test by straight distance would not fit
    // this table.
    const Pair pairs[] = {
        {"across the cell border at 0", {-0.1, 1, 0}, {0.6, 1, 0}, true},
        {"across a border below 0", {-2.05, 1, -3}, {-1.2, 1, -3.9}, true},
        {"a cell apart", {10, 1, 10}, {11.2, 1, 10}, false},
        {"beside in x, apart in height", {20, 1, 0}, {20.2, 4, 0}, false},
        {"far out", {1e300, 1, 0}, {1e300, 1, 0.5}, true},
    };
    std::vector<std::string> want;
    for (const Pair& p : pairs) {
        const EntityHandle a = m.Pawn(p.a), b = m.Pawn(p.b);
        m.eng.Entity().PO_SetFlying(a, true);
        m.eng.Entity().PO_SetFlying(b, true);
        if (p.touch) {
            // A touch is reported from both sides, first for the pawn made earlier. The vectors
            // are compared in order, so contacts must also come in the order the pairs were made.
            want.push_back(std::to_string(a) + " " + std::to_string(b));
            want.push_back(std::to_string(b) + " " + std::to_string(a));
        }
    }
    m.eng.RunFrame(game, 1.0 / 30);
    EXPECT_EQ(contacts, want);
    // Touching on, they are not reported again.
    contacts.clear();
    m.eng.RunFrame(game, 1.0 / 30);
    EXPECT_TRUE(contacts.empty());
}

}  // namespace
}  // namespace grim::test

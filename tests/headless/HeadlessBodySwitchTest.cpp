// One switch and one spin per physics body in the headless engine: ENTITY's PO_Enable holds for
// every step that moves or collides bodies (pawns, the players' controller, explosions, contacts),
// and the spin that attacks give a body is the one the item bodies report.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HeadlessTestSupport.h"

namespace grim::test {
namespace {

// Frame callbacks that count the contacts reported.
struct ContactCounter {
    ContactCounter() {
        game.onEvent = [this](std::string_view kind, std::span<const EventArg>) {
            if (kind == "COLLISION_WITH_OTHER_ENTITY") ++contacts;
        };
    }
    EventListener game;
    int contacts = 0;
};

TEST(HeadlessBodySwitch, ABodySwitchedOffNeitherMovesNorCollidesNorIsPushed) {
    MapEngine m("floor -10\n");
    ContactCounter counter;
    EventListener& game = counter.game;
    const EntityHandle a = m.Pawn({0, 1, 0}), b = m.Pawn({0.8, 1, 0});
    m.eng.Entity().PO_SetFlying(a, true);
    m.eng.Entity().PO_SetFlying(b, true);
    m.eng.Entity().PO_Enable(a, false);
    m.eng.Entity().PO_Move(a, {3, 0, 0});
    EXPECT_FALSE(m.eng.Entity().PO_IsEnabled(a));
    EXPECT_TRUE(m.eng.Entity().PO_IsEnabled(b));
    for (int i = 0; i < 3; ++i) m.eng.RunFrame(game, 1.0 / 30);
    ExpectNear(m.eng.GetPosition(a), {0, 1, 0});
    EXPECT_EQ(counter.contacts, 0) << "a body that is off touches nothing";
    m.eng.ItemBodies().Explosion({0, 0, 0}, 500, 5);
    ExpectNear(m.eng.Entity().GetVelocity(a), {0, 0, 0});

    // Switched on again, it walks and touches its neighbour.
    m.eng.Entity().PO_Enable(a, true);
    m.eng.RunFrame(game, 1.0 / 30);
    EXPECT_GT(m.eng.GetPosition(a).x, 0);
    EXPECT_EQ(counter.contacts, 2);

    // A player's pawn that is off stays where it is.
    const EntityHandle player = m.eng.CreatePlayer("player", false);
    m.eng.Entity().SetPosition(player, {5, 0, 0});
    m.eng.Player().PO_SetAction(player, 0);
    m.eng.Entity().SetVelocity(player, {2, 0, 0});
    m.eng.Entity().PO_Enable(player, false);
    m.eng.RunFrame(game, 1.0 / 30);
    ExpectNear(m.eng.GetPosition(player), {5, 0, 0});
    // An entity without a pawn has a switch too (an item's body); a released one has none.
    const EntityHandle urn = m.eng.Create(ETypes::Model, "urn");
    EXPECT_TRUE(m.eng.Entity().PO_IsEnabled(urn));
    m.eng.Entity().Release(urn);
    EXPECT_FALSE(m.eng.Entity().PO_IsEnabled(urn));
}

TEST(HeadlessBodySwitch, TheSpinOfAThrowIsTheOneTheItemBodyReports) {
    MapEngine m("floor 0\n");
    const EntityHandle rock = m.eng.Create(ETypes::Model, "rock");
    m.eng.Impact().SetAngularVelocity(rock, {0, 0, 4});
    const BODIES::JointVelocities v = m.eng.ItemBodies().GetVelocitiesFromJoint(rock, 0);
    ExpectNear(v.angular, {0, 0, 4});
    EXPECT_DOUBLE_EQ(v.angularLength, 4);
    // A spin that is not a number is refused by either library.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    m.eng.ItemBodies().SetAngularVelocity(rock, {nan, 0, 0});
    m.eng.Impact().SetAngularVelocity(rock, {0, nan, 0});
    EXPECT_DOUBLE_EQ(m.eng.ItemBodies().GetVelocitiesFromJoint(rock, 0).angularLength, 4);
}

}  // namespace
}  // namespace grim::test

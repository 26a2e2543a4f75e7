// Ladders of the map in the headless player controller: a pawn in a ladder's volume climbs it
// with Forward and Backward instead of falling, and bad ladder lines are left out with a reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "headless/HeadlessEngine.h"
#include "headless/HeadlessTestSupport.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

constexpr std::uint32_t kForward = 1u << 1, kBackward = 1u << 2, kRight = 1u << 4;

struct LadderEngine : MapEngine {
    LadderEngine() : MapEngine("floor 0\nladder 0 0 4 1 10 1\n") {
        eng.SetPlayerSpeed(6, 8);
        pawn = eng.CreatePlayer("player_box", true);
        eng.Entity().SetPosition(pawn, {0.5, 0, 4.5});
        eng.World().AddEntity(pawn);
    }
    // Holds the actions for `frames` frames, facing +z, as the server tick moves the pawn.
    void Hold(std::uint32_t actions, int frames) {
        for (int i = 0; i < frames; ++i) {
            eng.Player().PO_SetAction(pawn, actions);
            eng.Player().ExecAction(pawn, 0, {0, 0, 1}, {1, 0, 0});
            Frames(1);
        }
    }
    Vec3 At() { return eng.Entity().GetPosition(pawn); }
    EntityHandle pawn = NoEntity;
};

TEST(HeadlessLadders, APawnOnALadderClimbsUpAndDownAndHangsStill) {
    LadderEngine w;
    ASSERT_TRUE(w.loaded) << w.Log();
    ASSERT_EQ(w.eng.Geometry().Ladders().size(), 1u);
    EXPECT_TRUE(w.eng.Player().PO_IsOnLadder(w.pawn));
    w.Hold(kForward, 30);
    ExpectNear(w.At(), {0.5, 6, 4.5}, 1e-6);  // up at the player speed, not along the view
    w.Hold(0, 30);
    EXPECT_NEAR(w.At().y, 6, 1e-6) << "no gravity on the rungs";
    w.Hold(kBackward, 10);
    EXPECT_NEAR(w.At().y, 4, 1e-6);
    w.Hold(kBackward, 60);
    EXPECT_NEAR(w.At().y, 0, 1e-6) << "down to its floor, no further";
    // Sideways off the ladder: the floor holds it again.
    w.Hold(kRight, 10);
    EXPECT_FALSE(w.eng.Player().PO_IsOnLadder(w.pawn));
    EXPECT_NEAR(w.At().x, 2.5, 1e-6);
    EXPECT_FALSE(w.eng.Player().PO_IsOnLadder(12345)) << "an unknown pawn is on no ladder";
}

TEST(HeadlessLadders, BadLadderLinesAreLeftOutWithTheirLine) {
    MapEngine w("ladder 0 0 0 1 -2 1\nladder 0 0 0 1 nan 1\nladder 0 0 0 1 2\nladder 1 0 1 1 3 1\n");
    ASSERT_TRUE(w.loaded);
    EXPECT_EQ(w.eng.Geometry().Ladders().size(), 1u);
    EXPECT_THAT(w.Log(), HasSubstr(":1: ladder sizes must be above 0; left out"));
    EXPECT_THAT(w.Log(), HasSubstr(":2: ladder values must be finite numbers; left out"));
    EXPECT_THAT(w.Log(), HasSubstr(":3: not a line \"ladder x y z width height depth\""));
    // A ladder is no wall: traces pass through it.
    EXPECT_FALSE(w.eng.World().LineTrace({0, 1, 1.5}, {3, 1, 1.5}).hit);
}

}  // namespace
}  // namespace grim::test

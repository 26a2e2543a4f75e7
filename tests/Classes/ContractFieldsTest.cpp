// Fields that the weapons and the monster templates read or write by name on the game, the
// brain, the actor and the player: each is declared, with its default.
#include <gtest/gtest.h>

#include "Classes/BrainWorld.h"

namespace grim::test {
namespace {

// A nil value stands for a field that is declared but has no default, which is not the same as an
// undeclared one.
struct FieldCase {
    const char* name;
    Value value;
};

TEST(ContractFields, TheGameDeclaresWhatTheWeaponsAndBossesUse) {
    BrainWorld w;
    const FieldCase cases[] = {
        {"showCompassArrow", Value()},  // no default of the game's own
        {"TPP", false},
        {"NoAmmoLoss", false},
        {"ReloadSpeedFactor", 1},
        {"SwitchFire", Value::List({false, false, false, false, false})},
        {"MegaBossHealth", Value()},
        {"MegaBossHealthMax", Value()},
        {"IsDemon", false},
        {"BodyCountTotal", 0},
    };
    for (const FieldCase& c : cases) {
        // Get gives an empty optional for a name that is not declared and a nil Value for a
        // declared field that is unset. The assertion therefore checks the declaration, and the
        // comparison after it the default.
        const std::optional<Value> v = CGame::Fields().Get(w.s->Game, c.name);
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(FormatValue(*v), FormatValue(c.value)) << c.name;
    }
    // Slots count from 1 and the list from 0, so entry 3 answers for slot 4. Slots 0 and 6 fall
    // outside the five entries and read as false.
    w.s->Game.SwitchFire[3] = true;
    EXPECT_TRUE(w.s->Game.SwitchFireOf(4));
    EXPECT_FALSE(w.s->Game.SwitchFireOf(1));
    EXPECT_FALSE(w.s->Game.SwitchFireOf(6)) << "a slot without an entry";
    EXPECT_FALSE(w.s->Game.SwitchFireOf(0));
    // False is a value of its own here, distinct from the unset state checked above.
    ASSERT_TRUE(CGame::Fields().Set(w.s->Game, "showCompassArrow", false));
    EXPECT_EQ(w.s->Game.showCompassArrow, false);
}

TEST(ContractFields, BrainActorAndPlayerDeclareTheirsAndTheDataSetsThem) {
    BrainWorld w;
    Brute& a = w.Make("brute", "o.stakeCanHitNotLinkedJoint = true\no.DontTestRootLink = true\n");
    EXPECT_TRUE(a.stakeCanHitNotLinkedJoint);
    EXPECT_TRUE(a.DontTestRootLink);
    EXPECT_FALSE(w.Make("plain").DontTestRootLink);
    CAiBrain& b = *a.Brain();
    // The declaration is asked for separately, since a nil read from _point alone would not prove
    // that the field exists.
    EXPECT_TRUE(b.DeclaresField("_submode"));
    EXPECT_TRUE(b.DeclaresField("_point"));
    ASSERT_TRUE(b.SetField("_submode", "breath"));
    EXPECT_EQ(b._submode, "breath");
    EXPECT_TRUE(b.GetField("_point").IsNil());
    CPlayer& p = w.P();
    EXPECT_TRUE(p.GetField("_ToKill").IsNil());
    // A refused set must report false and also leave the field as it was.
    EXPECT_FALSE(p.SetField("_ToKill", true)) << "only the registry marks an object";
    EXPECT_TRUE(p.GetField("_ToKill").IsNil());
}

}  // namespace
}  // namespace grim::test

// Vamp in its crypt (the bundled VampCrypt): the roulette, the throw, the earthquake, the blood,
// the death that ends nothing, and bad data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Templates/Items/VampItems.h"
#include "Templates/Monsters/QuarryWorld.h"
#include "Templates/Monsters/Vamp/Vamp.h"
#include "stock/EarthQuake.h"

namespace grim::test {
namespace {

// Loads the VampCrypt level, finds the Vamp in it and indexes its custom AI goals by name. The
// tests mostly write the brain's and the Vamp's fields themselves and then call a goal's OnInit,
// OnUpdate or OnRelease directly, so a check sees the effect of one call; only the stone, blood
// and death tests step the whole world. When the level has no Vamp the constructor stops early
// with a null pointer and an empty map, so the tests assert vamp before they touch Brain or Goal.
struct Crypt : QuarryWorld {
    Crypt() : QuarryWorld("VampCrypt") {
        vamp = Find<Vamp>("Vamp");
        if (!vamp) return;
        for (const GoalPtr& g : vamp->_CustomAiStates) goals[g->name] = g.get();
    }
    // An unknown name throws from at(). G has to be the goal's real type, because the result of
    // the cast is dereferenced at once.
    template <class G>
    G& Goal(const std::string& name) {
        return *dynamic_cast<G*>(goals.at(name));
    }
    CAiBrain& Brain() { return *vamp->Brain(); }
    Vamp* vamp = nullptr;
    // Borrowed pointers: the goals belong to the Vamp's _CustomAiStates, so the map is good only
    // while the Vamp lives.
    std::map<std::string, AiGoal*> goals;
};

TEST(VampRoulette, DrawsFromTheTableOfWhatItSeesAndNeverWhileTurning) {
    Crypt w;
    ASSERT_TRUE(w.vamp);
    CAiBrain& b = w.Brain();
    auto& draw = w.Goal<AttackVampGoal>("attackVamp");
    // One entry with all the weight makes each draw certain; idle at weight 0 must not be picked.
    w.vamp->actionsWhenEnemy = {{"throw", 1}};
    w.vamp->actionsWhenNoEnemy = {{"walk", 1}, {"idle", 0}};
    struct Case {
        bool sees, turning;
        std::optional<std::string> submode;
    };
    // The last case would draw throw if the Vamp were not turning, so the empty submode expected
    // there can only come from the turn.
    const Case cases[] = {{true, false, "throw"}, {false, false, "walk"}, {true, true, std::nullopt}};
    for (const Case& c : cases) {
        // A submode left from the case before would be mistaken for this draw.
        b._submode.reset();
        b._seeEnemy = c.sees;
        w.vamp->_isRotating = c.turning;
        draw.OnUpdate(b);
        EXPECT_EQ(b._submode, c.submode);
    }
}

TEST(VampRoulette, EachEntryWinsInProportionToItsWeightAndBadTablesDrawNothing) {
    Crypt w;
    ASSERT_TRUE(w.vamp);
    CAiBrain& b = w.Brain();
    auto& draw = w.Goal<AttackVampGoal>("attackVamp");
    b._seeEnemy = true;
    w.vamp->_isRotating = false;
    w.vamp->actionsWhenEnemy = {{"throw", 3}, {"idle", 1}};
    int throws = 0;
    // The expected share is 3 / (3 + 1) = 0.75. Over 4000 draws its standard deviation is about
    // 0.007, so the 0.03 allowed is more than four of them and a fair draw almost never fails.
    for (int i = 0; i < 4000; ++i) {
        b._submode.reset();
        draw.OnUpdate(b);
        throws += b._submode == "throw";
    }
    EXPECT_NEAR(throws / 4000.0, 0.75, 0.03);
    // Empty, all 0, and a table whose weights the reader refused (negative, no number).
    Value bad = Value::NewTable();
    bad.AsTable()->list = {Value::List({Value("throw"), -2.0}), Value::List({Value("idle"), Value("x")})};
    const std::vector<std::vector<SubmodeAction>> tables = {{}, {{"throw", 0}, {"idle", 0}}, ReadActions(bad, nullptr)};
    for (const auto& t : tables) {
        w.vamp->actionsWhenEnemy = t;
        b._submode.reset();
        draw.OnUpdate(b);
        EXPECT_FALSE(b._submode);
    }
}

TEST(VampThrow, ReleasedAfterTakingTheStoneButBeforeTheThrowItsHoldingProcessEnds) {
    Crypt w;
    ASSERT_TRUE(w.vamp && w.s.Player);
    CAiBrain& b = w.Brain();
    auto& g = w.Goal<ThrowVampGoal>("throwVamp");
    b._submode = "throw";
    g.OnInit(b);
    EXPECT_TRUE(g.active);
    EXPECT_FALSE(b._submode);
    w.vamp->_isRotating = false;
    g.OnUpdate(b);
    EXPECT_EQ(w.vamp->Animation, "take_stone");
    EXPECT_EQ(g.submode, 1);
    w.vamp->TakeToThrow();  // the take event
    // Kept as a raw pointer because OnRelease empties _proc, and the process must still be asked
    // whether it was killed.
    CObject* proc = w.vamp->_proc.get();
    ASSERT_TRUE(proc);
    g.OnRelease(b);
    EXPECT_FALSE(g.active);
    EXPECT_FALSE(w.vamp->_proc);
    EXPECT_TRUE(proc->Killed());
}

TEST(VampThrow, TheThrownStoneFliesWithoutGravity) {
    Crypt w;
    ASSERT_TRUE(w.vamp);
    w.vamp->TakeToThrow();
    CObject* stone = w.vamp->_objTakenToThrow.get();
    ASSERT_TRUE(stone);
    w.vamp->ThrowTaken(std::nullopt, true);
    const Vec3 v0 = w.eng.Entity().GetVelocity(stone->_Entity);
    w.Steps(3);
    // A stone that is killed on its way has no velocity left to check.
    if (!stone->Killed()) {
        EXPECT_NEAR(w.eng.Entity().GetVelocity(stone->_Entity).y, v0.y, 1e-6);  // gravity would pull 0.3 a step
    }
}

TEST(VampEarthquake, WithoutAWalkAreaItQuakesOnTheSpotUntilTheAnimationEnds) {
    Crypt w;
    ASSERT_TRUE(w.vamp);
    CAiBrain& b = w.Brain();
    b._walkArea.reset();
    auto& g = w.Goal<EarthqVampGoal>("earthqVamp");
    g.OnInit(b);
    EXPECT_EQ(g.substate, 1);
    EXPECT_TRUE(g.active);
    w.vamp->_isRotating = false;
    // Emptied so that the process found below can only be the one this OnUpdate makes.
    w.vamp->_proc.reset();
    g.OnUpdate(b);
    auto* proc = dynamic_cast<TEarthquake*>(w.vamp->_proc.get());
    ASSERT_TRUE(proc);
    EXPECT_EQ(w.vamp->Animation, "earthquake");
    EXPECT_TRUE(proc->_inited);
    EXPECT_EQ(proc->at_, (Vec3{w.vamp->_groundx, w.vamp->_groundy, w.vamp->_groundz}));
    EXPECT_EQ(proc->boss_.get(), w.vamp);
    EXPECT_EQ(proc->stones, Value("VampStones"));
    // The update that creates the process also initialises it and runs it once, so the count
    // starts at 1.
    EXPECT_EQ(proc->_updates, 1);
    g.OnUpdate(b);
    EXPECT_EQ(proc->_updates, 2);
    // Stands for the end of the earthquake animation, which the goal reads from this flag.
    w.vamp->_isAnimating = false;
    g.OnUpdate(b);
    EXPECT_EQ(proc->_updates, 3);  // one last update, with the time-out at -1
    EXPECT_DOUBLE_EQ(proc->TimeOut, -1);
    EXPECT_TRUE(proc->_ended);
    EXPECT_FALSE(g.active);
    EXPECT_FALSE(w.vamp->_proc);
}

TEST(VampEarthquake, FromTheNearestWalkPointAfterWalkingThere) {
    Crypt w;
    ASSERT_TRUE(w.vamp);
    CAiBrain& b = w.Brain();
    ASSERT_TRUE(b._walkArea);
    auto& g = w.Goal<EarthqVampGoal>("earthqVamp");
    g.OnInit(b);
    EXPECT_EQ(g.i, 1);  // (-8, 0, -8) is nearest to the start at (0, 0, -10)
    // -1 is the walk to the point; the test above, with no area, begins at 1 with the quake
    // itself.
    EXPECT_EQ(g.substate, -1);
}

TEST(VampEvents, EqShakesLongAndTheStepsSkipTheirQuakeWithoutTheProcess) {
    Crypt w;
    ASSERT_TRUE(w.vamp);
    auto* quake = dynamic_cast<EarthQuake*>(w.s.Game._EarthQuakeProc.get());
    ASSERT_TRUE(quake);
    const std::size_t before = quake->Quakes().size();
    w.vamp->Eq();
    ASSERT_EQ(quake->Quakes().size(), before + 1);
    const EarthQuake::Quake& q = quake->Quakes().back();
    EXPECT_DOUBLE_EQ(q.timeOut, 100);
    EXPECT_DOUBLE_EQ(q.range, 30);
    EXPECT_DOUBLE_EQ(q.camMove, 0.2);
    EXPECT_DOUBLE_EQ(q.camRot, 0.2);
    EXPECT_DOUBLE_EQ(q.factor, 2.5);
    EXPECT_DOUBLE_EQ(q.rate, 20);
    // No quake process: Eq adds nothing, a step still blasts.
    w.s.Game._EarthQuakeProc.reset();
    w.vamp->Eq();
    w.vamp->Stomp("n_l_stopa");
    // Keeps the last Explosion2 call. With none logged it stays empty and the suffix check fails.
    std::string blast;
    for (const std::string& l : w.eng.CallLog().Lines())
        if (l.rfind("Explosion2(", 0) == 0) blast = l;
    EXPECT_THAT(blast, ::testing::EndsWith(",300,3,nil,16,6)"));
}

TEST(VampDamage, StepDamageNeverHurtsItEverythingElseGoesThrough) {
    Crypt w;
    ASSERT_TRUE(w.vamp);
    for (int type : {AttackTypes::Step, AttackTypes::Rocket, AttackTypes::Stone, AttackTypes::AIClose}) {
        const double before = w.vamp->Health;
        w.vamp->OnDamage({10, w.s.Player.get(), type});
        // One comparison covers both outcomes: health must fall for each type except Step, where
        // it must not.
        EXPECT_EQ(w.vamp->Health < before, type != AttackTypes::Step) << type;
    }
}

TEST(VampBlood, DropsAboutOneInFiveStepsAndTheyDoNotPileUp) {
    Crypt w;
    ASSERT_TRUE(w.vamp);
    w.vamp->AIenabled = false;  // it stands: only its blood moves
    w.Steps(300);
    const int drops = w.Count("VampBlood.CItem");
    // About 6 a second, each living 45 steps: some nine at a time.
    EXPECT_GT(drops, 2);
    // One drop in five steps would leave about 60 after 300 steps if none expired, so the limit of
    // 20 shows that old ones go.
    EXPECT_LT(drops, 20);
}

TEST(VampDeath, ClearsTheHudEndsItsProcessAndEndsNoLevel) {
    Crypt w;
    ASSERT_TRUE(w.vamp);
    ASSERT_TRUE(w.s.Game.MegaBossHealth);
    EXPECT_EQ(w.s.Game._BossCompassIcon.at(6), "CurrentBoss");
    w.vamp->TakeToThrow();
    CObject* proc = w.vamp->_proc.get();
    ASSERT_TRUE(proc);
    // Rocket, since a blow of type Step would be ignored whatever its size.
    w.vamp->OnDamage({99999, w.s.Player.get(), AttackTypes::Rocket});
    ASSERT_TRUE(w.vamp->_died);
    EXPECT_FALSE(w.s.Game.MegaBossHealth);
    EXPECT_FALSE(w.s.Game.MegaBossHealthMax);
    EXPECT_THAT(w.s.Game._BossCompassIcon, ::testing::Each(std::string()));
    EXPECT_TRUE(proc->Killed());
    EXPECT_FALSE(w.vamp->_proc);
    w.Steps(1000);
    EXPECT_EQ(w.Count("EndLevel.CProcess"), 0);
    EXPECT_EQ(w.Count("DemonFX.CProcess"), 0);
    EXPECT_FALSE(w.s.Game.IsDemon);
    // The body is gone, and burst.
    EXPECT_FALSE(w.s.GObjects.Find("Vamp"));
    int bursts = 0;
    for (const auto& played : w.eng.Sounds()) bursts += played.name == "misc/fontain-blowupmetheor";
    EXPECT_EQ(bursts, 1);
}

TEST(VampBadData, AWalkAreaWithNoPointsIsLoggedAndTheGoalsDoWithoutIt) {
    Crypt w;
    ASSERT_TRUE(w.vamp);
    CObject* area = w.s.GObjects.Find("VampWalk");
    ASSERT_TRUE(area);
    // The area itself stays and only its points go. The goals must treat that like no area: the
    // walk goal does not start and the quake begins on the spot.
    area->SetField("Points", Value::NewTable());
    CAiBrain& b = w.Brain();
    auto& walk = w.Goal<WalkVampGoal>("walkVamp");
    walk.OnInit(b);
    EXPECT_FALSE(walk.active);
    auto& quake = w.Goal<EarthqVampGoal>("earthqVamp");
    quake.OnInit(b);
    EXPECT_EQ(quake.substate, 1);
    EXPECT_TRUE(w.LogHas("has no points"));
}

}  // namespace
}  // namespace grim::test

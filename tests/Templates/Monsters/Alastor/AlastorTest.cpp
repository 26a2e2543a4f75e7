// Alastor in his tower as shipped: the floors' collapses, the passes of his flight, the damage
// gate, the statues' charge, his death and the level's ending, the ground fight's choices and
// the blow of his claw, and the bad tower data he meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "Main/Definitions.h"
#include "Main/Game/Game.h"
#include "Templates/Items/AlastorItems.h"
#include "Templates/Monsters/Alastor/Alastor.h"
#include "Templates/Monsters/QuarryWorld.h"
#include "stock/CLevel.h"
#include "stock/Kit.h"

namespace grim::test {
namespace {

// The tower level with its boss, played: the bundled C4L4_Alastor.
struct Tower : QuarryWorld {
    // The base builds and plays the level first, so both pointers can be looked up here. They are
    // plain pointers into that world and hold only while this Tower lives.
    Tower() : QuarryWorld("C4L4_Alastor") {
        boss = Find<Alastor>("Alastor");
        lev = s.Lev.get();
    }
    // Takes the first of the boss's goals whose real type is G, by dynamic_cast. A missing goal
    // throws instead of giving null, so callers can use the reference without a check and the test
    // stops with a message.
    template <class G>
    G& Goal() {
        for (GoalPtr& g : boss->_CustomAiStates)
            if (auto* goal = dynamic_cast<G*>(g.get())) return *goal;
        throw std::runtime_error("no such goal");
    }
    CAiBrain& Brain() { return *boss->Brain(); }
    // Stands the player's floor point (and pawn) at a point.
    void PlayerAt(Vec3 p) {
        // The floor point and Pos get the same value, with no height between them, so distances
        // worked out from either agree.
        CPlayer& pl = *s.Player.get();
        pl._groundx = p.x, pl._groundy = p.y, pl._groundz = p.z;
        pl.Pos = p;
    }
    // The facing and the facing he turns toward are set alike, so no turn is left pending. Pos is
    // not touched: a test that depends on the pawn's own place must set that too.
    void BossGround(Vec3 g, double yaw = 0) {
        boss->_groundx = g.x, boss->_groundy = g.y, boss->_groundz = g.z;
        boss->angle = boss->_angleDest = yaw;
    }
    // Picks the logged calls by prefix. The opening bracket is part of the prefix, so a call whose
    // name merely begins the same way is not counted. The lines keep the order in which they were
    // logged, and calls from before the last Clear are gone.
    std::vector<std::string> Logged(const std::string& call) {
        std::vector<std::string> out;
        for (const std::string& l : eng.CallLog().Lines())
            if (l.rfind(call + "(", 0) == 0) out.push_back(l);
        return out;
    }
    // Keeps the order of _monks, so statues[0] is the same statue in each test. An entry of
    // another class would come out as null, and the callers use the entries without a check.
    std::vector<MonkStatue*> Statues() {
        std::vector<MonkStatue*> out;
        for (const Ref<CObject>& m : boss->_monks) out.push_back(dynamic_cast<MonkStatue*>(m.get()));
        return out;
    }
    // Builds a blow without a point or a normal. Without an attacker it counts as ownerless, and
    // without a type attackType stays empty, which is not the same as a type of 0.
    void Hit(double damage, CObject* attacker = nullptr, std::optional<int> type = {}) {
        DamageCall d;
        d.damage = damage;
        d.attacker = attacker;
        d.attackType = type;
        boss->OnDamage(d);
    }
    Alastor* boss = nullptr;
    CLevel* lev = nullptr;
};

TEST(AlastorTower, EachFloorCollapsesByItsRowOfTheTable) {
    // A row holds the floor that breaks and what must be seen of it afterwards. The lifetimes are
    // whole log lines, so both their arguments and their order count.
    struct Case {
        int floor;
        const char* blast;  // the Explosion2 record's centre
        int collapsing;
        std::vector<int> drawn;
        std::vector<std::pair<int, int>> collisionGroups;  // group, collision group given
        std::vector<std::string> lifetimes;
    };
    // The boss stands at (12, 190, -7); floorsCollisionGroup 3, nextFloorCollisionGroup 1.
    const Case cases[] = {
        {1,
         "Explosion2(12,200,-7,",
         2,
         {5, 6, 16},
         {{2, 3}, {1, 3}, {14, 3}, {6, 1}},
         {"SetTimeToDeleteMeshGroup(14,10,3,true)", "SetTimeToDeleteMeshGroup(1,6,2,true)",
          "SetTimeToDeleteMeshGroup(2,8,2,false)"}},
        {2,
         "Explosion2(0,160,0,",
         6,
         {9, 10, 16, 18},
         {{6, 3}, {5, 3}, {16, 3}, {10, 1}},
         {"SetTimeToDeleteMeshGroup(16,10,3,true)", "SetTimeToDeleteMeshGroup(5,6,2,true)",
          "SetTimeToDeleteMeshGroup(6,8,2,false)"}},
        {3,
         "Explosion2(0,125,0,",
         10,
         {12, 8},
         {{10, 3}, {18, 3}, {9, 3}, {12, 1}},
         {"SetTimeToDeleteMeshGroup(18,6,2,true)", "SetTimeToDeleteMeshGroup(9,6,2,true)",
          "SetTimeToDeleteMeshGroup(10,8,2,false)"}},
    };
    // Each row gets a fresh tower, because a collapse moves the floor number on and changes mesh
    // groups for good.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        Tower t;
        ASSERT_TRUE(t.boss && t.lev);
        // The group must be off beforehand, or finding it on after the collapse would prove
        // nothing.
        EXPECT_FALSE(t.eng.World().ActiveMeshGroupOn(c.collapsing));
        t.boss->_floorNo = c.floor;
        // Matters for floor 1, whose blast follows the boss: ground (12, 190, -7) gives the centre
        // (12, 200, -7), 10 above him. The blasts of floors 2 and 3 sit on the axis at heights 160
        // and 125, wherever he stands.
        t.BossGround({12, 190, -7});
        // Drops the calls made while the level loaded, so the counts below cover this one
        // collapse.
        t.eng.CallLog().Clear();
        t.boss->ExplodePhase();
        const auto blasts = t.Logged("Explosion2");
        ASSERT_EQ(blasts.size(), 1u);
        EXPECT_EQ(blasts[0].rfind(c.blast, 0), 0u) << blasts[0];
        EXPECT_NE(blasts[0].find(",8000,30,nil,3,30)"), std::string::npos) << blasts[0];
        EXPECT_TRUE(t.eng.World().ActiveMeshGroupOn(c.collapsing));
        // Group 14 is switched on by the first floor's collapse alone; for floors 2 and 3 it must
        // still be off.
        EXPECT_EQ(t.eng.World().ActiveMeshGroupOn(14), c.floor == 1);
        for (int g : c.drawn) {
            EXPECT_TRUE(t.eng.World().MeshGroupDrawn(g)) << g;
            EXPECT_TRUE(t.eng.World().StaticMeshGroupOn(g)) << g;
        }
        for (auto [g, cg] : c.collisionGroups) EXPECT_EQ(t.eng.World().MeshGroupCollisionGroup(g), cg) << g;
        EXPECT_EQ(t.Logged("SetTimeToDeleteMeshGroup"), c.lifetimes);
        const auto activation = t.Logged("ActiveMeshGroupSetActivationParams");
        ASSERT_EQ(activation.size(), 1u);
        EXPECT_EQ(activation[0], "ActiveMeshGroupSetActivationParams(" + std::to_string(c.collapsing) +
                                     ",true,1,3,40,1000000,50,0,0)");
        // The floor number is kept twice, by the boss and by the level, and a collapse must leave
        // both at the next floor: from floor 3, both read 4.
        EXPECT_EQ(t.boss->_floorNo, c.floor + 1);
        EXPECT_EQ(t.lev->_floorNo, c.floor + 1);
        // The statues show once the third floor is gone.
        for (MonkStatue* m : t.Statues()) EXPECT_EQ(t.eng.Entity().IsDrawEnabled(m->_Entity), c.floor == 3);
    }
}

// Floor 4 has nothing below it, so ExplodePhase makes no blast and does not count on to 5. The
// level's number still reads 1 because the test set only the boss's, and this branch does not copy
// it over.
TEST(AlastorTower, TheLastFloorDoesNotBreakButShakes) {
    Tower t;
    t.boss->_floorNo = 4;
    t.eng.CallLog().Clear();
    t.boss->ExplodePhase();
    EXPECT_TRUE(t.Logged("Explosion2").empty());
    EXPECT_EQ(t.boss->_floorNo, 4);
    EXPECT_EQ(t.lev->_floorNo, 1);
}

// With the boss on floor 4 the breakable group is 8, and its activation line ends in 40000,50,10,3
// where a collapse has 1000000,50,0,0. The range grows to 75 from the 60 of the other floors.
TEST(AlastorTower, TheFloorBelowBecomesBreakableAndTheLastOneWidensTheRing) {
    Tower t;
    t.boss->_floorNo = 4;
    t.boss->ExplodePhase2();
    EXPECT_EQ(t.boss->towerRadius, 55);
    EXPECT_EQ(t.boss->towerRange, 75);
    EXPECT_TRUE(t.eng.World().ActiveMeshGroupOn(8));
    EXPECT_EQ(t.eng.World().MeshGroupCollisionGroup(12), ECollisionGroups::Fixed);
    // The log was not cleared in this test, so the last activation call is taken instead of
    // counting them.
    EXPECT_EQ(t.Logged("ActiveMeshGroupSetActivationParams").back(),
              "ActiveMeshGroupSetActivationParams(8,true,1,3,40,40000,50,10,3)");
}

// The draw picks one of the 361 whole degrees from 0 to 360. A draw of 0 gives 0 degrees and the
// start (200, 150, 200). A draw of 90.5 / 361 scales to 90.5 and so to 90 degrees, which turns the
// same offset to (200, 150, -200). The extra half keeps rounding from slipping to 89.
TEST(AlastorFlight, TheRamPassStartsFarOutByTheDrawnAngle) {
    struct Case {
        double draw;  // of the whole angle 0 to 360
        Vec3 at;
    };
    for (const Case c : {Case{0, {200, 150, 200}}, Case{90.5 / 361, {200, 150, -200}}}) {
        Tower t;
        // The scripted value must be in place before OnInit, which takes its angle from the
        // generator.
        t.s.Rng.Script({c.draw});
        auto& g = t.Goal<AttackFlyAlastorGoal>();
        // A submode is set beforehand so that the check below can show OnInit clearing it.
        t.Brain()._submode = "attack";
        g.OnInit(t.Brain());
        EXPECT_TRUE(g.active);
        EXPECT_EQ(g.mode, -1);
        EXPECT_FALSE(t.Brain()._submode);
        EXPECT_NEAR(t.boss->Pos.x, c.at.x, 1e-9);
        EXPECT_NEAR(t.boss->Pos.y, c.at.y, 1e-9);
        EXPECT_NEAR(t.boss->Pos.z, c.at.z, 1e-9);
        // The engine's entity must have moved together with Pos; if one lagged behind, the boss
        // would be drawn in one place and reasoned about in another.
        EXPECT_NEAR(t.eng.Entity().GetPosition(t.boss->_Entity).z, c.at.z, 1e-9);
    }
}

// The player stands at +x, so the whole pass lies on the +x axis: the start 270 out at height 130,
// the hover 65 out at 185, and the retreat toward 120 out at 130 again.
TEST(AlastorFlight, TheFlamePassHoversOverTheEdgeOnThePlayersSide) {
    Tower t;
    t.PlayerAt({100, 0, 0});
    auto& g = t.Goal<AttackFlameAlastorGoal>();
    g.OnInit(t.Brain());
    EXPECT_NEAR(t.boss->Pos.x, 270, 1e-9);
    EXPECT_NEAR(t.boss->Pos.y, 130, 1e-9);
    EXPECT_NEAR(t.boss->Pos.z, 0, 1e-9);
    // Through its modes: the hover target, then the way back out.
    g.mode = 1;
    // Stands for having arrived: the goal moves on to its next mode once he no longer walks, and
    // no step runs here to bring him there.
    t.boss->_isWalking = false;
    g.OnUpdate(t.Brain());
    EXPECT_EQ(g.mode, 2);
    EXPECT_EQ((Vec3{t.boss->_destx, t.boss->_desty, t.boss->_destz}), (Vec3{65, 185, 0}));
    t.boss->_isWalking = false;
    // An empty countdown stands for a hover that has run its time, so the next update sends him
    // back out.
    g.countdown.reset();
    g.OnUpdate(t.Brain());
    EXPECT_EQ(g.mode, 3);
    EXPECT_EQ((Vec3{t.boss->_destx, t.boss->_desty, t.boss->_destz}), (Vec3{120, 130, 0}));
    // The new countdown is drawn, so its range is checked instead of one value.
    EXPECT_TRUE(g.countdown && *g.countdown >= 50 && *g.countdown <= 90);
}

// A player at (0, 0) gives no direction from the axis, and a zero vector cannot be made a unit
// one. The boss's own side is used instead: he stands at z = -90, so the pass starts at z = -270.
TEST(AlastorFlight, APlayerOnTheAxisGetsThePassFromTheBossesOwnSide) {
    Tower t;
    t.PlayerAt({0, 0, 0});
    t.BossGround({0, 150, -90});
    t.Goal<AttackFlameAlastorGoal>().OnInit(t.Brain());
    EXPECT_NEAR(t.boss->Pos.x, 0, 1e-9);
    EXPECT_NEAR(t.boss->Pos.z, -270, 1e-9);
}

// Tells apart two lengths of time. The flame's entity exists for 90 steps, but the handle in
// _flameFX is held for 101 steps of a hover with a countdown of 100, and while it is held the
// damage test goes on. The handle must be cleared when the hover ends.
TEST(AlastorFlight, TheFlameBurnsNinetyStepsOfTheHoverAndItsTestRunsOnToTheEnd) {
    Tower t;
    t.PlayerAt({100, 0, 0});
    auto& g = t.Goal<AttackFlameAlastorGoal>();
    g.OnInit(t.Brain());
    g.mode = 2;
    g.countdown = 100;
    int burning = 0, tested = 0;
    // A handle alone does not mean fire, since it outlives the entity it names; the entity has to
    // exist as well.
    auto alight = [&] { return t.boss->_flameFX != NoEntity && t.eng.Entity().Exists(t.boss->_flameFX); };
    // The bound of 120 steps ends the test if the goal should never leave mode 2.
    for (int step = 0; step < 120 && g.mode == 2; ++step) {
        t.boss->_isWalking = false;
        const bool before = alight();
        g.OnUpdate(t.Brain());
        // Looking both before and after the update counts the step in which the flame is lit as
        // well as the one in which it goes out.
        burning += before || alight();
        tested += t.boss->_flameFX != NoEntity;
    }
    EXPECT_EQ(burning, 90);
    EXPECT_EQ(tested, 101);
    EXPECT_EQ(t.boss->_flameFX, NoEntity);
}

TEST(AlastorDamage, TheGateLetsThroughOnlyWhatItShould) {
    struct Case {
        const char* what;
        double health;
        bool abdo;
        bool selfAttack;
        double damage;
        double healthAfter;
        bool abdoAfter;
    };
    const Case cases[] = {
        {"a phase change running blocks every loss", 300, true, false, 50, 300, true},
        {"his own blow is ignored", 300, false, true, 50, 300, false},
        {"an ordinary hit", 300, false, false, 50, 250, false},
        {"exactly 0 left starts no change", 300, false, false, 300, 0, false},
        {"a hit past 0 starts one, health held at 0", 300, false, false, 301, 0, true},
        {"the next hit of any size after 0 does", 0, false, false, 0.5, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tower t;
        t.boss->Health = c.health;
        // The gate asks whether _ABdo holds a value, which marks a phase change as running.
        if (c.abdo) t.boss->_ABdo = 1;
        t.Hit(c.damage, c.selfAttack ? t.boss : nullptr);
        EXPECT_EQ(t.boss->Health, c.healthAfter);
        EXPECT_EQ(t.boss->_ABdo.has_value(), c.abdoAfter);
        // No row may kill him: he is on an upper floor with his statues alive, so running out of
        // health leads to a phase change instead of death.
        EXPECT_FALSE(t.boss->_died);
    }
}

// The limit is two fifths of the maximum. Half taken leaves 50 percent, above it, and the ratio
// stays 0. A further 15 percent leaves 35, below it, and the ratio becomes 0.7.
TEST(AlastorDamage, HeGrowsAngryBelowTwoFifthsAndTheHurtSoundKeepsItsPace) {
    Tower t;
    ASSERT_TRUE(t.boss->_HealthMax);
    const double max = *t.boss->_HealthMax;
    t.boss->Health = max;
    t.Hit(max * 0.5);
    EXPECT_EQ(t.boss->_pissedOffRatio, 0);
    t.Hit(max * 0.15);
    EXPECT_EQ(t.boss->_pissedOffRatio, 0.7);
    // Full health again, yet the small hit that follows must not bring the ratio back to 0.
    t.boss->Health = max;
    t.Hit(1);
    EXPECT_EQ(t.boss->_pissedOffRatio, 0.7);  // never calmed
    // Hurt sounds: one, then none until 1.5 s (and the drawn 0 to 0.3 s) of brain time are over.
    CAiBrain& b = t.Brain();
    b._lastDamageTime = -100;
    b._currentTime = 10;
    t.Steps(30);  // the sounds of the hits above have played out
    // The clocks are set a second time because the steps in between ran the brain as well. With
    // 110 seconds between the two values, the next hit is certain to be heard.
    b._lastDamageTime = -100;
    b._currentTime = 10;
    const int before = t.Bound("alastor_hurt");
    t.Hit(1);
    // Comes at the same brain time as the hit before it, so it must add no sound.
    t.Hit(1);
    EXPECT_EQ(t.Bound("alastor_hurt"), before + 1);
    t.Steps(30);
    // 1.4 seconds after the sound at 10, which is under 1.5 and so too early whatever was drawn.
    b._currentTime = 11.4;
    t.Hit(1);
    EXPECT_EQ(t.Bound("alastor_hurt"), before + 1);
    // 1.9 seconds after it, which is past the longest possible wait of 1.5 + 0.3 = 1.8, so the
    // sound is due whatever was drawn.
    b._currentTime = 11.9;
    t.Hit(1);
    EXPECT_EQ(t.Bound("alastor_hurt"), before + 2);
}

// The blast carries a type but no point or normal, while the shot carries a point and a normal and
// no type. The health check after the blast shows that it still hurts, although it draws no blood.
TEST(AlastorDamage, AnExplosionShowsNoBloodAHitWithANormalDoes) {
    Tower t;
    const int before = t.Effects("blood");
    DamageCall blast;
    blast.damage = 5;
    blast.attackType = AttackTypes::Rocket;
    t.boss->OnDamage(blast);
    EXPECT_EQ(t.boss->Health, *t.boss->_HealthMax - 5);
    DamageCall shot;
    shot.damage = 5;
    shot.at = Vec3{1, 150, 1};
    shot.normal = Vec3{0, 0, 1};
    // The running total is taken after the blast and just before the shot, so the rise below can
    // come from the shot alone.
    const auto logged = t.eng.CallLog().Total();
    t.boss->OnDamage(shot);
    EXPECT_GT(t.eng.CallLog().Total(), logged);  // the blood's effect
    EXPECT_EQ(t.Effects("blood"), before);       // the blast's none
}

// Walking and flying with a spent delay, he sets off a blast in the next tick. Both rows must have
// the blast; they differ in whether a running phase change keeps the loss from him.
TEST(AlastorDamage, HisOwnWalkingBlastsHurtHimButNotDuringAPhaseChange) {
    struct Case {
        bool abdo;
        bool hurt;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.abdo);
        Tower t;
        t.boss->_isWalking = true;
        t.boss->_flying = true;
        // 0 makes the blast due at once. When it goes off the delay is set to 4 again, which is
        // checked below.
        t.boss->_delayExplTime = 0;
        if (c.abdo) t.boss->_ABdo = 1;
        const double health = t.boss->Health;
        t.eng.CallLog().Clear();
        t.boss->OnTick(1.0 / 30);
        t.Steps(1);
        // Without this, the row with the phase change could pass merely because no blast went off
        // at all.
        ASSERT_FALSE(t.Logged("Explosion2").empty());
        EXPECT_EQ(t.boss->_delayExplTime, 4);
        EXPECT_EQ(t.boss->Health < health, c.hurt);
    }
}

// On the first floor with living statues a deadly hit would normally start a phase change. Damage
// of type OutOfLevel passes over that: he dies at once, the boss bar is cleared, one end process
// is started and demon mode is left out.
TEST(AlastorDamage, FallingOutOfTheLevelEndsItAtOnce) {
    Tower t;
    t.Hit(99999, nullptr, AttackTypes::OutOfLevel);
    EXPECT_TRUE(t.boss->_died);
    EXPECT_EQ(t.boss->Health, 0);
    EXPECT_FALSE(t.s.Game.MegaBossHealth);
    EXPECT_EQ(t.Count("EndLevel.CProcess"), 1);
    EXPECT_FALSE(t.s.Game.IsDemon);
}

// Each living statue gives 10. From 500 two of them give 520; from 795 two would give 815, which
// is cut to the maximum of 800. With none living, a boss at 0 stays at 0.
TEST(AlastorStatues, ChargeHealsByEachLivingStatueUpToTheMaximum) {
    struct Case {
        double health;
        int living;
        double after;
    };
    for (const Case c : {Case{500, 2, 520}, Case{795, 2, 800}, Case{800, 4, 800}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.health);
        Tower t;
        auto statues = t.Statues();
        ASSERT_EQ(statues.size(), 4u);
        // A statue counts as living while its health is above 0. The index is cast because living
        // is signed.
        for (std::size_t i = 0; i < statues.size(); ++i) statues[i]->Health = static_cast<int>(i) < c.living ? 10 : 0;
        t.boss->_HealthMax = 800;
        t.boss->Health = c.health;
        t.boss->Charge();
        EXPECT_EQ(t.boss->Health, c.after);
    }
}

// Follows a statue through a charge. Before it, 1000 damage does nothing; StartCharge opens the
// statues to damage and the same blow now kills one, leaving 3; EndCharge makes the survivors
// immortal again and drops the handle of their effect.
TEST(AlastorStatues, TheyStandPinnedAndHiddenAtTheMonksPointsAndTakeNoDamageOutsideACharge) {
    Tower t;
    auto statues = t.Statues();
    ASSERT_EQ(statues.size(), 4u);
    EXPECT_NEAR(statues[0]->Pos.x, 20, 1e-9);
    EXPECT_NEAR(statues[0]->Pos.y, 8, 1e-9);
    // The particle point lies 6 above the statue's own: 14 against 8.
    EXPECT_NEAR(statues[0]->particleP.x, 20, 1e-9);
    EXPECT_NEAR(statues[0]->particleP.y, 14, 1e-9);
    for (MonkStatue* m : statues) {
        EXPECT_TRUE(m->Immortal);
        EXPECT_FALSE(t.eng.Entity().IsDrawEnabled(m->_Entity));
    }
    DamageCall d;
    d.damage = 1000;
    statues[0]->OnDamage(d);
    EXPECT_GT(statues[0]->Health, 0);
    t.boss->StartCharge();
    statues[0]->OnDamage(d);
    EXPECT_LE(statues[0]->Health, 0);
    EXPECT_EQ(t.boss->LivingMonks(), 3);
    t.boss->EndCharge();
    EXPECT_TRUE(statues[1]->Immortal);
    EXPECT_EQ(statues[1]->_pffx, NoEntity);
}

// Death needs all of this at once: the last floor, no living statue and a hit that takes health
// below 0. If one is lacking, the same hit starts a phase change.
TEST(AlastorDeath, OnTheLastFloorWithoutStatuesHeDiesIntoTheLevelsEnding) {
    Tower t;
    for (MonkStatue* m : t.Statues()) m->Health = 0;
    t.boss->_floorNo = 4;
    const int bodies = t.s.Game.BodyCountTotal;
    t.Hit(100000);
    EXPECT_TRUE(t.boss->_died);
    EXPECT_EQ(t.s.Game.showCompassArrow, true);
    EXPECT_FALSE(t.s.Game.MegaBossHealth);
    EXPECT_FALSE(t.s.Game.MegaBossHealthMax);
    EXPECT_EQ(t.s.Game.BodyCountTotal, bodies + 1);
    // A blow to the dead boss must not count his body a second time.
    t.Hit(100000);
    EXPECT_EQ(t.s.Game.BodyCountTotal, bodies + 1);
    // Demon mode at the 4th death step, the end process once the demon time has run to 9 s.
    int demonStep = 0;
    // Stops at the first step that shows demon mode, so the check afterwards fails if it comes too
    // early as well as if it never comes.
    for (int step = 1; step <= 4 && !demonStep; ++step) {
        t.Steps(1);
        if (t.s.Game.IsDemon) demonStep = step;
    }
    EXPECT_EQ(demonStep, 4);
    int steps = 0;
    // The cap of 400 steps lies well above the 300 allowed below, so an ending that never comes
    // fails the test instead of hanging it.
    while (!t.s.Game.EndOfLevelActive && steps < 400) {
        t.Steps(1);
        ++steps;
    }
    EXPECT_TRUE(t.s.Game.EndOfLevelActive);
    // The demon process counts its own time (in bullet time too): about nine seconds of steps.
    EXPECT_GE(steps, 9 * 30 - 2);
    // At 30 steps a second the window is 268 to 300 steps: nine seconds less two steps of slack,
    // up to ten seconds.
    EXPECT_LE(steps, 10 * 30);
}

// The same floor and the same hit as in the death test, with statue 0 left alive. That one
// difference turns death into health 0 and a set _ABdo.
TEST(AlastorDeath, ALivingStatueKeepsHimAliveAndSendsHimToCharge) {
    Tower t;
    auto statues = t.Statues();
    for (std::size_t i = 1; i < statues.size(); ++i) statues[i]->Health = 0;
    t.boss->_floorNo = 4;
    t.Hit(100000);
    EXPECT_FALSE(t.boss->_died);
    EXPECT_EQ(t.boss->Health, 0);
    EXPECT_EQ(t.boss->_ABdo, 1);
}

// He stands on the axis with yaw 0, which faces +z, where the player is. At 30 the claw, atak3, is
// chosen and at 40 the fire, atak2; walking and turning are switched off so that the goal is free
// to choose.
TEST(AlastorGround, FacingThePlayerFromTheAxisHeClawsNearAndBreathesFireFarther) {
    struct Case {
        double distance;
        const char* action;
    };
    for (const Case c : {Case{30, "atak3"}, Case{40, "atak2"}}) {
        SCOPED_TRACE(c.action);
        Tower t;
        t.boss->_phase = 1;
        t.boss->_floorNo = 2;
        t.boss->_pissedOffRatio = 0.7;
        t.BossGround({0, 0, 0}, 0);
        t.boss->_isWalking = false;
        t.boss->_isRotating = false;
        t.PlayerAt({0, 0, c.distance});
        auto& g = t.Goal<GroundAttackAlastorGoal>();
        g.atak1minDistance = 50;
        // Set by hand because no step runs before the update to measure it.
        t.Brain()._distToNearestEnemy = c.distance;
        g.OnUpdate(t.Brain());
        ASSERT_TRUE(g.attackMode);
        EXPECT_EQ(*g.attackMode, c.action);
        EXPECT_EQ(t.boss->Animation, c.action);
    }
}

// In the first row the boss, 35 out, faces a player 60 out on a floor whose range is 60, so he
// walks away. In the second the player is about 77.8 from the axis, beyond even the 75 of the last
// floor, and the breath point (30, 6, 30) is the nearest.
TEST(AlastorGround, AtTheEdgeHeWalksBackAndOnTheLastFloorBreathesFromTheNearestPoint) {
    struct Case {
        const char* what;
        Vec3 boss;
        Vec3 player;
        int floor;
        bool breath;
    };
    // towerRange 60 (75 on the last floor); the breath points lie at (±30, 6, ±30).
    const Case cases[] = {
        {"the point ahead beyond the ring, the player on it", {0, 0, 35}, {0, 0, 60}, 2, false},
        {"the player beyond the columns near a breath point", {50, 0, 30}, {55, 0, 55}, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tower t;
        t.boss->_phase = 1;
        t.boss->_floorNo = c.floor;
        // Widens the range to 75 as the fight itself would have done by then; setting the floor
        // number alone leaves it at 60.
        if (c.floor == 4) t.boss->ExplodePhase2();
        t.s.Rng.Script({0.99, 0.99, 0.99});  // no far taunt, no refusal of the breath
        // Yaw is measured from +z toward +x, so x is the first argument: the first row gives
        // atan2(0, 25) = 0.
        const double yaw = std::atan2(c.player.x - c.boss.x, c.player.z - c.boss.z);
        t.BossGround(c.boss, yaw);
        t.boss->_isWalking = false;
        t.boss->_isRotating = false;
        t.PlayerAt(c.player);
        auto& g = t.Goal<GroundAttackAlastorGoal>();
        g.OnInit(t.Brain());
        // Drops what OnInit may have chosen, so that the update has to make its own choice.
        g.attackMode.reset();
        t.boss->_angleDest = yaw;  // the turn that OnInit began is over
        t.Brain()._distToNearestEnemy = HorizontalDistance(c.boss, c.player);
        g.OnUpdate(t.Brain());
        // For the breath, the goal leaves the submode and the point in the brain and goes
        // inactive, so that another goal can take over. Walking away stays within this goal as its
        // attack mode.
        if (c.breath) {
            EXPECT_EQ(t.Brain()._submode, std::optional<std::string>("breath"));
            ASSERT_TRUE(t.Brain()._point);
            EXPECT_EQ(*t.Brain()._point, (Vec3{30, 6, 30}));
            EXPECT_FALSE(g.active);
        } else {
            EXPECT_EQ(g.attackMode, std::optional<std::string>("WALKAWAY"));
        }
    }
}

// ToKill takes effect in a later step, hence the step and the check that the object is gone. With
// no list of wrong points nothing is ruled out, and all 4 breath points are kept.
TEST(AlastorGround, BreathPointsWithoutTheirWrongListAreAllUsable) {
    Tower t;
    t.s.GObjects.ToKill(t.s.GObjects.Find("alastorBreathWrong"));
    t.Steps(1);
    ASSERT_EQ(t.s.GObjects.Find("alastorBreathWrong"), nullptr);
    auto& g = t.Goal<GroundAttackAlastorGoal>();
    g.OnInit(t.Brain());
    EXPECT_EQ(g.breathPoints.size(), 4u);
    EXPECT_TRUE(g.breathPointsWrong.empty());
}

// The blast takes x and z from the hand's joint but its height from the floor point, 1 above it.
// The crack depends on ground close below the hand, so the same strike is tried first in the air
// and then near the floor.
TEST(AlastorEvents, TheClawBlastsTheFloorUnderTheHandAndLeavesACrack) {
    Tower t;
    t.Steps(1);
    t.boss->_groundy = t.boss->Pos.y - 0.5;
    // The hand is read before the strike so that the expected text is built from the place the
    // strike itself will use.
    const Vec3 hand = t.boss->GetJointPos("d_p_5_3");
    t.eng.CallLog().Clear();
    const std::size_t decals = t.eng.Impact().Decals().size();
    t.boss->StrikeGround();
    const auto blasts = t.Logged("Explosion2");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0], "Explosion2(" + FormatNumber(hand.x) + "," + FormatNumber(t.boss->_groundy + 1.0) + "," +
                             FormatNumber(hand.z) + ",5000,7,nil,3,40)");
    // No ground 3 below a hand in the air: no decal. With the floor just below: one of size 10.
    EXPECT_EQ(t.eng.Impact().Decals().size(), decals);
    t.boss->Place({hand.x, 0.5, hand.z});
    t.Steps(1);
    t.boss->StrikeGround();
    // One more than before either strike: the one in the air left none.
    ASSERT_EQ(t.eng.Impact().Decals().size(), decals + 1);
    const auto& d = t.eng.Impact().Decals().back();
    EXPECT_EQ(d.name, "alastor_crack");
    EXPECT_EQ(d.normal, (Vec3{0, 1, 0}));
    EXPECT_EQ(d.size, 10);
}

TEST(AlastorEvents, TheThrowSendsHisFireballAtThePlayer) {
    Tower t;
    t.Steps(1);
    t.PlayerAt({0, 0, 0});
    const int balls = t.Count("FireBallAlastor.CItem");
    t.boss->Throw();
    ASSERT_EQ(t.Count("FireBallAlastor.CItem"), balls + 1);
    CObject* ball = nullptr;
    // Goes through all objects and keeps the last match; the count above has already shown that
    // the throw added one ball.
    t.s.GObjects.Elements([&](CObject& o) {
        if (o.BaseObj == "FireBallAlastor.CItem") ball = &o;
    });
    ASSERT_TRUE(ball);
    EXPECT_EQ(ball->ObjOwner.get(), t.boss);
    // The throw also records the player's floor point in the brain, the same point the ball is
    // aimed at.
    EXPECT_EQ(t.Brain()._enemyLastSeenPoint, (Vec3{0, 0, 0}));
    // Straight at the player: the ball's speed points from the hand toward him.
    const Vec3 v = t.eng.Entity().GetVelocity(ball->_Entity);
    const Vec3 to = Sub(Vec3{0, 0, 0}, t.eng.Entity().GetPosition(ball->_Entity));
    // A product above 0 means that the speed lies within 90 degrees of the way to the player; the
    // exact arc is left open.
    EXPECT_GT(Dot(v, to), 0);
}

TEST(AlastorEvents, FlameAndStompEventsDoNothingTwiceOrWithoutTheirArgument) {
    Tower t;
    t.boss->StartFlame();
    const EntityHandle flame = t.boss->_flameFX;
    ASSERT_NE(flame, NoEntity);
    // A second start must keep the running flame. A new entity here would overwrite the handle,
    // and EndFlame could no longer remove the first.
    t.boss->StartFlame();
    EXPECT_EQ(t.boss->_flameFX, flame);
    t.boss->EndFlame();
    EXPECT_EQ(t.boss->_flameFX, NoEntity);
    EXPECT_FALSE(t.eng.Entity().Exists(flame));
    // The handle is already empty, so this second end must pass without touching anything.
    t.boss->EndFlame();
    EXPECT_TRUE(t.boss->CallMethod("Stomp", std::vector<Value>{Value("s_l_kostka")}));
    EXPECT_TRUE(t.boss->CallMethod("EnableRotate"));
    EXPECT_EQ(t.boss->_canRotate, true);
}

// A row spoils one piece of data, then the steps that read it are run again and the log is
// searched. The spoilers capture nothing, which is what lets the lambdas serve as plain function
// pointers.
TEST(AlastorData, BadTowerDataIsLoggedAndTheFightGoesOn) {
    struct Case {
        const char* what;
        void (*spoil)(Tower&);
        const char* logged;
    };
    const Case cases[] = {
        {"mesh groups missing from the tower",
         [](Tower& t) {
             t.lev->SetField("MeshGroups", Value::List({Value(1.0), Value(2.0)}));
         },
         "the tower has no mesh groups 5, 6, 8, 9, 10, 12, 14, 16, 18"},
        {"a monk's statue template of another class",
         [](Tower& t) {
             auto other = t.s.Templates.CloneTemplate("Energy.CItem");
             t.s.Templates.Add("MonkStatue.CItem", std::move(other));
         },
         "is no MonkStatue.CItem; left out"},
        {"HealthOnGround of 0", [](Tower& t) { t.boss->HealthOnGround = 0; }, "HealthOnGround is not above 0"},
        {"no second music stream", [](Tower& t) { t.lev->SetField("Music2ndPhase", Value()); },
         "names no Music2ndPhase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tower t;
        ASSERT_TRUE(t.boss);
        c.spoil(t);
        // The world was built before the data was spoiled, so setup, music and a collapse are
        // repeated by hand; between them they reach the spoiled data of all the rows.
        t.boss->OnInitTemplate();
        t.boss->OnCreateEntity();
        t.boss->SwitchMusic();
        t.boss->_floorNo = 1;
        t.boss->ExplodePhase();
        EXPECT_TRUE(t.LogHas(c.logged)) << c.logged;
        // A HealthOnGround of 0 must not turn his health into an infinity or a NaN.
        EXPECT_TRUE(std::isfinite(t.boss->Health));
        t.Steps(5);
        EXPECT_FALSE(t.boss->_died);
    }
}

// The first point has a NaN for X, the second is whole. One is left out and counted in the log
// line, and the goal goes on with the other.
TEST(AlastorData, BreathPointsThatAreNoNumbersAreLeftOutWithALogLine) {
    Tower t;
    CObject* breath = t.s.GObjects.Find("alastorBreath");
    ASSERT_TRUE(breath);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Value p1 = Value::NewTable(), p2 = Value::NewTable();
    p1.AsTable()->Set("X", Value(nan)), p1.AsTable()->Set("Y", Value(0.0)), p1.AsTable()->Set("Z", Value(1.0));
    p2.AsTable()->Set("X", Value(30.0)), p2.AsTable()->Set("Y", Value(6.0)), p2.AsTable()->Set("Z", Value(30.0));
    breath->SetField("Points", Value::List({p1, p2}));
    auto& g = t.Goal<GroundAttackAlastorGoal>();
    g.OnInit(t.Brain());
    ASSERT_EQ(g.breathPoints.size(), 1u);
    EXPECT_TRUE(t.LogHas("alastorBreath: 1 points without finite X, Y and Z left out"));
}

TEST(AlastorMusic, TheLandingSwitchesToTheSecondStream) {
    Tower t;
    // Held by reference, so the later checks read the streams as they are then and not as they
    // were at the start.
    const auto& streams = t.eng.Sound().Streams();
    ASSERT_EQ(streams.Find(0)->name, "alastor_fight1");
    EXPECT_TRUE(streams.Find(0)->playing);
    EXPECT_EQ(streams.Find(1)->volume, 0);
    EXPECT_FALSE(streams.Find(1)->playing);
    t.boss->SwitchMusic();
    EXPECT_TRUE(streams.Find(1)->playing);
    EXPECT_EQ(t.lev->_fade, true);
    // Twelve seconds at 30 steps a second, enough for the fade to finish: stream 1 at 70, stream 0
    // at 0 and stopped.
    t.Steps(30 * 12);
    EXPECT_EQ(streams.Find(1)->volume, 70);
    EXPECT_EQ(streams.Find(0)->volume, 0);
    EXPECT_FALSE(streams.Find(0)->playing);
    EXPECT_EQ(t.lev->_fade, false);
    // Stomp processes are taken off the count, so a fade process that failed to end would show up
    // here.
    EXPECT_EQ(t.Count("CProcess") - t.Count("TStomp.CProcess"), 0);
}

}  // namespace
}  // namespace grim::test

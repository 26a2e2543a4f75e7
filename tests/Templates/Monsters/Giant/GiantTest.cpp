// The Giant: its damage rule, its attacks' events, the sweep, the chain break, the tornado and
// its death, on the small arena of GiantArena.h; bad data of its template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "Templates/Items/GiantItems.h"
#include "Templates/Monsters/Giant/GiantArena.h"
#include "stock/EndLevel.h"

namespace grim::test {
namespace {

// Puts the Giant on a small arena and checks each part of its fight, either by running frames or
// by switching its brain off and calling goals and methods by hand. Random draws are scripted, or
// a tuning value is pinned, where a result depends on them. The results come from the game's
// objects and from what the headless engine recorded: calls, sounds, effects, bodies and broken
// items. Goals are looked up among all the Giant's own states, not just the brain's present list,
// so a test can drive "sucking" before the chain is broken.
AiGoal* GoalNamed(Giant& g, const std::string& name) {
    for (const GoalPtr& p : g._CustomAiStates)
        if (p && p->name == name) return p.get();
    return nullptr;
}

// An empty pointer becomes an empty name instead of being skipped, so size and positions match the
// brain's own list.
std::vector<std::string> GoalNames(const CAiBrain& b) {
    std::vector<std::string> out;
    for (const GoalPtr& p : b._goals) out.push_back(p ? p->name : "");
    return out;
}

// Moves the Giant's entity so that one of its joints stands at a point.
void PutJointAt(GiantArena& a, const std::string& joint, Vec3 at) {
    // The whole entity moves by the gap between the joint's place and the target: to bring a joint
    // from height 5 to height 2, the Giant goes down by 3. This holds for the present pose; a
    // later animation step moves the joint away again.
    const Vec3 now = a.Joint(joint);
    const Vec3 pos = a.eng.Entity().GetPosition(a.giant->_Entity);
    const Vec3 to = Add(pos, Sub(at, now));
    a.eng.Entity().SetPosition(a.giant->_Entity, to);
    // The object keeps its own copy of the position, so it is set along with the entity's;
    // otherwise the two would disagree until something synchronised them.
    a.giant->Pos = to;
}

TEST(Giant, LoadsIntoItsArenaWithTheBossBarAndItsChainedGoals) {
    GiantArena a;
    ASSERT_TRUE(a.loaded);
    ASSERT_NE(a.giant, nullptr);
    EXPECT_EQ(a.s.Game.MegaBossHealth, 3000);
    EXPECT_EQ(a.s.Game.MegaBossHealthMax, 3000);
    // The icon list keeps seven places; the death test expects the same seven, emptied.
    ASSERT_EQ(a.s.Game._BossCompassIcon.size(), 7u);
    EXPECT_EQ(a.s.Game._BossCompassIcon[0], "Giant");
    // The data adds idleAnim after the six of the chained phase.
    EXPECT_EQ(GoalNames(*a.giant->Brain()), (std::vector<std::string>{"idleGiant", "strike", "walkAndStrike", "spawn",
                                                                      "abreak", "spikes", "idleAnim"}));
    const auto* look = a.eng.Models().Look(a.giant->_Entity);
    ASSERT_NE(look, nullptr);
    // at() throws when the mesh has no entry, so a missing lighting setting fails the test just as
    // a wrong one does.
    EXPECT_EQ(look->meshLighting.at("transp_tornado"), false);
    const auto* body = a.eng.Impact().BodyOf(a.giant->_Entity);
    ASSERT_NE(body, nullptr);
    for (const char* mesh : {"transp_tornado", "transp_tornado1"})
        EXPECT_NE(std::find(body->hiddenMeshes.begin(), body->hiddenMeshes.end(), mesh), body->hiddenMeshes.end());
    EXPECT_EQ(a.eng.Rigid().PO_GetCollisionGroup(a.giant->_Entity), ECollisionGroups::OnlyWithFixedSpecial);
    // Two seconds with the brain running, to see that no goal drives the position to infinity or
    // NaN.
    a.Steps(60);
    EXPECT_TRUE(std::isfinite(a.giant->Pos.x) && std::isfinite(a.giant->Pos.z));
}

struct DamageCase {
    const char* name;
    double damage;
    std::optional<int> type;
    const char* joint;  // the hit body's joint, or none
    bool frozen;
    bool withAttacker;
    double lost;
    bool remembersAttacker;
};

// A knee takes 33% of the damage: 30 * 0.33 = 9.9. A body on another joint, or no body at all,
// takes the full 30. Demon, OutOfLevel and Step hits, hits while frozen and a damage of NaN cost
// nothing and leave no trace of the attacker.
TEST(Giant, DamageRule) {
    const DamageCase cases[] = {
        {"a plain hit", 30, std::nullopt, nullptr, false, true, 30, true},
        {"a right knee", 30, std::nullopt, "n_p_kolano", false, true, 9.9, true},
        {"a left knee", 30, std::nullopt, "n_l_kolano", false, true, 9.9, true},
        {"a body that is no knee", 30, std::nullopt, "k_body", false, true, 30, true},
        {"Demon", 30, AttackTypes::Demon, nullptr, false, true, 0, false},
        {"OutOfLevel", 30, AttackTypes::OutOfLevel, nullptr, false, true, 0, false},
        {"a Step hit", 30, AttackTypes::Step, nullptr, false, true, 0, false},
        {"while frozen", 30, std::nullopt, nullptr, true, true, 0, false},
        {"without an attacker", 30, std::nullopt, nullptr, false, false, 30, false},
        {"no number", std::nan(""), std::nullopt, nullptr, false, true, 0, false},
    };
    GiantArena a;
    ASSERT_NE(a.giant, nullptr);
    Giant& g = *a.giant;
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one arena, so health, the frozen flag and the remembered attacker are
        // put back before each. Health of 2000 lies well above what any case takes off.
        g.Health = 2000;
        g._frozen = c.frozen ? std::optional<bool>(true) : std::nullopt;
        g.Brain()->_lastHitByEnemyPosAtHit.reset();
        DamageCall hit;
        hit.damage = c.damage;
        hit.attackType = c.type;
        hit.attacker = c.withAttacker ? static_cast<CObject*>(a.Player()) : nullptr;
        if (c.joint) hit.body = a.eng.Bodies().BodyOf(g._Entity, a.eng.Models().GetJointIndex(g._Entity, c.joint));
        g.OnDamage(hit);
        // For the NaN case this also proves that the health stayed a number: a NaN difference is
        // near nothing and would fail.
        EXPECT_NEAR(2000 - g.Health, c.lost, 1e-9);
        // The position is remembered when the hit counts and has an attacker. The hit without one
        // costs 30 health but leaves this empty, which the next test builds on.
        EXPECT_EQ(g.Brain()->_lastHitByEnemyPosAtHit.has_value(), c.remembersAttacker);
    }
}

TEST(Giant, AHitWithoutAnAttackerGivesNoReaction) {
    GiantArena a;
    Giant& g = *a.giant;
    auto* w = dynamic_cast<WalkAndStrikeGoal*>(GoalNamed(g, "walkAndStrike"));
    ASSERT_NE(w, nullptr);
    DamageCall hit;
    hit.damage = 10;
    g.OnDamage(hit);
    // The reaction depends on a random draw that isn't scripted here, so one zero could be luck;
    // forty in a row show that the goal has nothing to react to.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(w->Evaluate(*g.Brain()), 0);
    }
    EXPECT_EQ(g.Health, 2990);
}

TEST(Giant, AHitTooCloseDelaysTheReactionBySecond) {
    GiantArena a;
    Giant& g = *a.giant;
    auto* w = dynamic_cast<WalkAndStrikeGoal*>(GoalNamed(g, "walkAndStrike"));
    a.PlacePlayer({0, 0, -11});  // 64 m before the Giant
    // Puts the last reaction 50 s into the past, so waiting time can't be the reason for the 0
    // that Evaluate returns below.
    g.Brain()->_currentTime = 50;
    w->_lastHitByEnemyTime = 0;
    a.s.Rng.Script({0.1});  // within the 69 chances in 100
    // Any value marks a hit as pending; the goal consumes it, as the last check shows.
    g.Brain()->_lastHitByEnemyPosAtHit = Vec3{};
    EXPECT_EQ(w->Evaluate(*g.Brain()), 0);
    // The stored time moves on by one second, from 0 to 1. It isn't set to the current time of 50,
    // which would restart the whole delay.
    EXPECT_EQ(w->_lastHitByEnemyTime, 1.0);
    EXPECT_FALSE(g.Brain()->_lastHitByEnemyPosAtHit.has_value());
}

TEST(Giant, DeathFromAboveTheBreakLineSkipsTheBreak) {
    GiantArena a;
    Giant& g = *a.giant;
    DamageCall hit;
    // More than the full 3000, so one blow passes the break line and death together. Health must
    // stop at 0 rather than go to -2000.
    hit.damage = 5000;
    hit.attacker = a.Player();
    g.OnDamage(hit);
    EXPECT_EQ(g.Health, 0);
    EXPECT_FALSE(g.AIenabled);
    EXPECT_EQ(g.Animation, "zamiera");
    a.Steps(30);
    // Health is now far below the line, yet a second later the break has not begun and the goal
    // list is still the chained one: death takes precedence.
    EXPECT_FALSE(g._ABdone.has_value());
    EXPECT_EQ(GoalNames(*g.Brain()).size(), 7u);
    // Nothing after death counts.
    g.OnDamage(hit);
    EXPECT_EQ(g.Health, 0);
}

// ---- the events ----

struct SpawnCase {
    const char* name;
    Vec3 palm;               // where the palm stands when the event runs
    int zombies;             // raised
    std::optional<Vec3> at;  // where the one zombie stands
};

TEST(Giant, SpawnRaisesZombiesOnTheFloorItFinds) {
    // The candidate lies 6 * sqrt(2) m along +x from the palm (the scripted draws).
    const double k = 6 * std::sqrt(2.0);
    // k is about 8.49 and cancels out, so the candidate's x can be read from each row. At 109.5 it
    // is on the box (top 1) and the second trace, at 110.5, meets the floor at 0. At 99.5 the
    // first is on the floor and the second, at 100.5, on the box. In both rows the lower hit wins.
    const SpawnCase cases[] = {
        {"the second trace hits lower: its point", {109.5 - k, 2, 0}, 1, Vec3{110.5, 2, 0}},
        {"the first trace hits lower: its point", {99.5 - k, 2, 0}, 1, Vec3{99.5, 2, 0}},
        {"no floor within 10 m below", {50 - k, 20, 0}, 0, std::nullopt},
        {"115 m or more from the centre", {116 - k, 2, 0}, 0, std::nullopt},
    };
    for (const SpawnCase& c : cases) {
        SCOPED_TRACE(c.name);
        GiantArena a;
        Giant& g = *a.giant;
        a.Freeze();
        g.tun.spawnCount = std::array<int, 2>{1, 1};
        // The palm is placed before the draws are scripted, and the brain is already frozen, so
        // nothing else uses up the three numbers meant for Spawn.
        PutJointAt(a, "dlo_prawa_root", c.palm);
        a.s.Rng.Script({0.0, 0.0, 0.25});  // one zombie, d = 6, heading +x
        g.Spawn();
        EXPECT_EQ(a.Count("Zombie_Soldier_MStar_forGiant.CActor"), c.zombies);
        EXPECT_EQ(g._spawns.size(), static_cast<std::size_t>(c.zombies));
        // Rows that raise nobody end here, since _spawns is empty and at(0) would throw.
        if (!c.at) continue;
        auto* z = dynamic_cast<Zombie_Soldier_MStar_forGiant*>(g._spawns.at(0).get());
        ASSERT_NE(z, nullptr);
        EXPECT_NEAR(z->Pos.x, c.at->x, 1e-6);
        EXPECT_NEAR(z->Pos.y, c.at->y, 1e-6);
        EXPECT_NEAR(z->Pos.z, c.at->z, 1e-6);
        EXPECT_EQ(z->shadow, 0);
        EXPECT_EQ(z->_spawned, true);
    }
}

TEST(Giant, SpawnStaysWithinTheCapOnActors) {
    struct Case {
        const char* name;
        int roomLeft;
        int raised;
    };
    const Case cases[] = {{"a full list", 0, 0}, {"room for one of three", 1, 1}, {"room for all", 10, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GiantArena a;
        Giant& g = *a.giant;
        a.Freeze();
        int actors = 0;
        // The cap counts the actors already on the level too, so they are counted first and the
        // room is added on top. With room for one, a spawn of three stops after the first.
        a.s.GObjects.Actors([&](CObject&) { ++actors; });
        g.tun.spawnCount = std::array<int, 2>{3, 3};
        g.tun.MaxActorsOnLevel = actors + c.roomLeft;
        // Above open floor, well away from the box, the roof and the 115 m limit, so the
        // unscripted draws can't make a place unusable and the cap alone decides the number.
        PutJointAt(a, "dlo_prawa_root", {30, 2, 0});
        g.Spawn();
        EXPECT_EQ(a.Count("Zombie_Soldier_MStar_forGiant.CActor"), c.raised);
    }
}

TEST(Giant, SpawnGoalEndingKillsItsZombies) {
    GiantArena a;
    Giant& g = *a.giant;
    a.Freeze();
    g.tun.spawnCount = std::array<int, 2>{2, 2};
    PutJointAt(a, "dlo_prawa_root", {30, 2, 0});
    g.Spawn();
    ASSERT_EQ(g._spawns.size(), 2u);
    // The frozen brain never started this goal, so its release is called directly. It has to reach
    // the zombies through _spawns, which Spawn filled.
    GoalNamed(g, "spawn")->Ops().OnRelease(*GoalNamed(g, "spawn"), *g.Brain());
    // The killed zombies leave the object list during a step, so the count is taken after one.
    a.Steps(1);
    EXPECT_EQ(a.Count("Zombie_Soldier_MStar_forGiant.CActor"), 0);
}

TEST(Giant, CreateSpikeLeadsThePlayer) {
    GiantArena a;
    Giant& g = *a.giant;
    a.Freeze();
    a.PlacePlayer({10, 0, 0});
    a.Player()->_velocityx = 2;
    a.Player()->_velocityz = 0;
    g.CreateSpike();
    std::vector<GiantStake*> stakes;
    a.s.GObjects.Elements([&](CObject& o) {
        if (auto* s = dynamic_cast<GiantStake*>(&o)) stakes.push_back(s);
    });
    ASSERT_EQ(stakes.size(), 1u);
    // The stake aims about half a second ahead: 10 + 2 * 0.5 = 11, with 0.1 left either way for
    // the spread. The velocity is written straight into the player's fields, and no frame runs
    // before the call.
    EXPECT_GE(stakes[0]->Pos.x, 10.9);
    EXPECT_LE(stakes[0]->Pos.x, 11.1);
    // The floor is at 0, so the stake starts at its own initialPosY relative to the ground under
    // the aimed point.
    EXPECT_NEAR(stakes[0]->Pos.y, 0 + stakes[0]->initialPosY, 1e-6);
    EXPECT_EQ(stakes[0]->ObjOwner.get(), &g);
    EXPECT_EQ(a.Count("FX_sground.CActor"), 1);
    ASSERT_NE(a.Quakes(), nullptr);
    ASSERT_FALSE(a.Quakes()->empty());
    // New quakes go to the end of the list, so back() is the one this spike made.
    const auto& q = a.Quakes()->back();
    EXPECT_EQ(q.timeOut, 15);
    EXPECT_EQ(q.range, 20);
    EXPECT_EQ(q.camMove, 0.12);
    EXPECT_EQ(q.camRot, 0.12);
    EXPECT_EQ(q.factor, 1.0);
}

TEST(Giant, StompIsAStepBlastTheGiantIgnores) {
    GiantArena a;
    Giant& g = *a.giant;
    // Three units beside the ankle and two below it, near enough for the blast to reach.
    a.PlacePlayer(Add(a.Joint("s_p_kostka"), {3, -2, 0}));
    const double playerHealth = a.Player()->Health;
    g.Stomp("s_p_kostka", 0.5);
    const auto blasts = a.Calls("Explosion2");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_NE(blasts[0].find(",16,4)"), std::string::npos) << blasts[0];  // type Step, its damage
    // The blast takes effect in the next step. The Giant's own ankle is at its centre, and its
    // health stays whole because its damage rule ignores Step hits.
    a.Steps(1);
    EXPECT_EQ(g.Health, 3000);
    EXPECT_LT(a.Player()->Health, playerHealth);
    // The second argument scales the quake's range: 60 * 0.5 = 30.
    EXPECT_EQ(a.Quakes()->back().range, 60 * 0.5);
    // A joint the model lacks must end in a log line, not in a blast at a made-up place.
    g.Stomp("no_such_joint", std::nullopt);
    EXPECT_TRUE(a.LogHas("Stomp at the joint 'no_such_joint'"));
}

// ---- the sweep ----

struct SweepCase {
    const char* name;
    Vec3 oldOffset;  // the stored hand position minus the hand's position now
    bool thrown;
    Vec3 velocity;
};

// The throw goes along the hand's level movement at 14, with 7 upward. Offset {1, 0, 0} means the
// hand was 1 further along +x, so it moved toward -x: {-14, 7, 0}. With {0, 3, -2} the drop of 3
// is ignored and +z remains. A hand that stood still still hurts but has no direction to throw in.
TEST(Giant, SweepHurtsOnceAndThrowsThePlayerTheWayTheHandMoves) {
    const SweepCase cases[] = {
        {"moving toward -x", {1, 0, 0}, true, {-14, 7, 0}},
        {"moving toward +z, its height left out", {0, 3, -2}, true, {0, 7, 14}},
        {"a hand that did not move", {0, 0, 0}, false, {}},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        GiantArena a;
        Giant& g = *a.giant;
        a.Freeze();
        auto* strike = dynamic_cast<GiantStrikeGoal*>(GoalNamed(g, "strike"));
        // The animation comes first because it sets the pose: the hand's joints are read from it
        // just below.
        ASSERT_TRUE(g.SetAnim("atak2", false));
        // The brain is frozen, so nobody starts the goal; its mode and last hand positions are
        // filled in by hand.
        strike->mode = 1;
        const Vec3 hand = a.Joint("d_l_3_3");
        a.PlacePlayer({hand.x, hand.y - 1.7, hand.z});
        strike->oldPos1 = Add(hand, c.oldOffset);
        // The second tracked joint gets its present position, so it shows no movement and the
        // first alone gives the direction.
        strike->oldPos2 = a.Joint("d_l_1_3");
        const double before = a.Player()->Health;
        CAiBrain& brain = *g.Brain();
        brain._currentTime = 10;
        strike->OnUpdate(brain);
        strike->OnUpdate(brain);  // the same moment: no second blow
        EXPECT_LT(a.Player()->Health, before);
        int sounds = 0;
        for (const auto& s : a.eng.Sounds()) sounds += s.name == "actor/giant/giant_hand-hit";
        EXPECT_EQ(sounds, 1);
        const auto* body = a.eng.Impact().BodyOf(a.Player()->_Entity);
        EXPECT_EQ(body && body->flyingFor == 0.5, c.thrown);
        const Vec3 v = a.eng.Entity().GetVelocity(a.Player()->_Entity);
        if (c.thrown) {
            EXPECT_NEAR(v.x, c.velocity.x, 1e-9);
            EXPECT_NEAR(v.y, c.velocity.y, 1e-9);
            EXPECT_NEAR(v.z, c.velocity.z, 1e-9);
        }
        // Matters most for the hand that did not move: scaling a direction of length zero would
        // give NaN.
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        // 0.7 s after the first blow the pause is over and the hand hits again, which the second
        // sound shows.
        brain._currentTime = 10.7;
        strike->OnUpdate(brain);
        sounds = 0;
        for (const auto& s : a.eng.Sounds()) sounds += s.name == "actor/giant/giant_hand-hit";
        EXPECT_EQ(sounds, 2);
    }
}

TEST(Giant, FeetHurtOncePerEightTenthsOfASecond) {
    GiantArena a;
    Giant& g = *a.giant;
    // With no attacks left to draw, the feet are what can hurt the player during these two
    // seconds.
    g._actions.clear();
    g.tun.touchFeetRange = 40;  // both ankles reach the player
    a.PlacePlayer(Add(a.Joint("s_p_kostka"), {8, 0, 5}));
    // Collects each new value of _lastDamageStep, beginning with the one from before any blow, so
    // the number of blows is the size less one.
    std::vector<double> hits{g._lastDamageStep};
    for (int i = 0; i < 60; ++i) {
        a.Steps(1);
        if (hits.empty() || hits.back() != g._lastDamageStep) hits.push_back(g._lastDamageStep);
    }
    // -100 at the start, then three blows in two seconds.
    EXPECT_EQ(hits.size(), 4u);
}

// ---- the break ----

TEST(Giant, DestroyChainLeavesTheChainAndItsSparks) {
    GiantArena a;
    Giant& g = *a.giant;
    a.Freeze();
    g.angle = 0.5;
    g.DestroyChain();
    EXPECT_EQ(a.Effects("giant_chain_sparks"), 30);
    const auto* body = a.eng.Impact().BodyOf(g._Entity);
    for (const char* mesh : {"polySurfaceShape689", "polySurfaceShape688"})
        EXPECT_NE(std::find(body->hiddenMeshes.begin(), body->hiddenMeshes.end(), mesh), body->hiddenMeshes.end());
    std::vector<CItem*> chains;
    a.s.GObjects.Elements([&](CObject& o) {
        if (o.BaseObj == "GiantChain.CItem") chains.push_back(dynamic_cast<CItem*>(&o));
    });
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_NEAR(chains[0]->Pos.x, g.Pos.x, 1e-9);
    EXPECT_NEAR(chains[0]->Pos.z, g.Pos.z, 1e-9);
    // The item's yaw has the opposite sign to the Giant's angle: 0.5 gives -0.5. An angle of 0
    // would have hidden a wrong sign.
    EXPECT_NEAR(chains[0]->Rot.y, -0.5, 1e-9);
    const auto& q = a.Quakes()->back();
    EXPECT_EQ(q.timeOut, 20);
    EXPECT_EQ(q.range, 250);
    EXPECT_EQ(q.camMove, 0.25);
}

TEST(Giant, TheBreakSwapsTheGoalsAndTheDraws) {
    GiantArena a;
    Giant& g = *a.giant;
    g._actions.clear();  // no requests hold the break back
    g.Health = 1400;
    // Both waits below share this counter, so the test gives up after about 400 steps (some 13 s)
    // and fails instead of hanging when the break never starts or never ends.
    int steps = 0;
    while (!g._ABdone && steps++ < 10) a.Steps(1);
    ASSERT_TRUE(g._ABdone.value_or(false));
    EXPECT_EQ(g.Animation, "zrywa_lancuch");
    while (GoalNames(*g.Brain()).size() != 3 && steps++ < 400) a.Steps(1);
    EXPECT_EQ(GoalNames(*g.Brain()), (std::vector<std::string>{"idleGiant", "sucking", "spikes"}));
    ASSERT_EQ(g._actions.size(), g.tun.actionsAB.size());
    // The actions were emptied above, so the new list can't be a leftover: the break filled it
    // from actionsAB, in the same order.
    for (std::size_t i = 0; i < g._actions.size(); ++i) EXPECT_EQ(g._actions[i].name, g.tun.actionsAB[i].name);
    EXPECT_EQ(a.Count("GiantChain.CItem"), 1);
    // Emptied again so that no fresh draw replaces the request set next. After a second "strike"
    // must still be waiting, since the goal that took it is gone from the list.
    g._actions.clear();
    g.Brain()->_submode = "strike";
    a.Steps(30);
    EXPECT_NE(g.Animation, "atak2");
    EXPECT_EQ(g.Brain()->_submode, "strike");  // no goal of the new list takes it
}

TEST(Giant, APendingRequestHoldsTheBreakBack) {
    GiantArena a;
    Giant& g = *a.giant;
    g._actions.clear();
    g.Health = 1400;
    // Health is already below the break line and no actions can be drawn, so this request is the
    // one thing that holds the break back. Once it is cleared, two steps are enough.
    g.Brain()->_submode = "idleAnimNoGoal";
    a.Steps(20);
    EXPECT_FALSE(g._ABdone.has_value());
    g.Brain()->_submode.reset();
    a.Steps(2);
    EXPECT_TRUE(g._ABdone.value_or(false));
}

// ---- the tornado ----

TEST(Giant, TornadoCoverTest) {
    struct Case {
        const char* name;
        Vec3 player;
        int shake;
    };
    // The roof covers x and z from -70 to -60, so -65, -65 is its middle, with cover 3 units up.
    // At 20, 20 nothing is overhead.
    const Case cases[] = {{"under the roof", {-65, 0, -65}, 0}, {"in the open", {20, 0, 20}, 1}};
    GiantArena a;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.PlacePlayer(c.player);
        // Both cases use the same arena: the second call has to turn the 0 of the first into 1, so
        // the flag is written anew by each update.
        a.giant->TornadoUpdate();
        EXPECT_EQ(a.giant->_shakeCam, c.shake);
    }
}

struct SpinCase {
    const char* name;
    int shake;
    double playerY;
    bool nearVortex;
    double minYaw, maxYaw;  // per frame
    bool hurt, lifted;
};

TEST(Giant, TornadoSpinsHurtsAndLifts) {
    const SpinCase cases[] = {
        {"in the open near the vortex, above -50", 1, 0, true, 2, 16, true, false},
        {"in the open near the vortex, below -50", 1, -60, true, 2, 16, true, true},
        {"in the open beyond the reach", 1, 0, false, -2, 2, false, false},
        {"under cover near the vortex", 0, 0, true, -2, 2, false, false},
    };
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(c.name);
        GiantArena a;
        Giant& g = *a.giant;
        a.Freeze();
        g.tornadosuckDistance = 100;  // the vortex reaches a player far below the arena's floor
        const Vec3 t15 = a.Joint("t15");
        // The vortex is measured from the joint t15: 5 units aside is well within the reach of 100
        // set above, 150 is beyond it.
        const Vec3 ground = c.nearVortex ? Vec3{t15.x + 5, c.playerY, t15.z} : Vec3{t15.x + 150, c.playerY, t15.z};
        a.PlacePlayer(ground);
        // Set by hand in place of the cover test; with the brain frozen and OnTick called
        // directly, each case keeps its value.
        g._shakeCam = c.shake;
        const double before = a.Player()->Health;
        CAM& cam = *a.s.E.cam;
        cam.SetAng(0, 0, 0);
        bool yawsInRange = true;
        for (int i = 0; i < 150; ++i) {
            const double yaw = cam.GetAng().x;
            g.OnTick(1.0 / 30);
            // The plain difference of two readings, with no allowance for wrapping: the camera's
            // yaw must run on past a full turn, or a step would fall out of the range.
            const double step = cam.GetAng().x - yaw;
            yawsInRange = yawsInRange && step >= c.minYaw && step <= c.maxYaw;
            // Lifting would carry the player across the line at -50, so the height is put back
            // after each tick and the case stays on its side.
            a.Player()->Pos.y = c.playerY;
        }
        EXPECT_TRUE(yawsInRange);
        EXPECT_EQ(a.Player()->Health < before, c.hurt);
        const auto* body = a.eng.Impact().BodyOf(a.Player()->_Entity);
        EXPECT_EQ(body && body->flyingFor == 0.2, c.lifted);
        if (c.lifted) {
            const double vy = a.eng.Entity().GetVelocity(a.Player()->_Entity).y;
            // The lowest lift is 4 * 3 + 4 * 3 = 24, the highest 4 * 5 + 4 * 3 = 32.
            EXPECT_GE(vy, 24);  // 4 x [3, 5] + 4 x 3
            EXPECT_LE(vy, 32);
        }
    }
}

TEST(Giant, ATornadoSpitsAtMostTenMeteors) {
    GiantArena a;
    Giant& g = *a.giant;
    a.Freeze();
    // With a chance of 1 no throw is lost to luck. The window from 1.4 to 2.2 s holds about 24
    // steps, so it is the cap of ten that ends the throwing, not the end of the window.
    g.throwFreq = 1.0;
    auto* suck = dynamic_cast<SuckingGoal*>(GoalNamed(g, "sucking"));
    suck->mode = 1;
    suck->meteorCount = 0;
    ASSERT_TRUE(g.SetAnim("dmucha_up", false));
    int spat = 0;
    for (int i = 0; i < 90 && g.Plays("dmucha_up"); ++i) {
        // The animation time is read before the update because the step at the end of the loop
        // moves it on; the window check needs the time the goal saw.
        const double t = g._CurAnimTime;
        const int before = a.Count("GStone.CItem");
        suck->OnUpdate(*g.Brain());
        const int made = a.Count("GStone.CItem") - before;
        if (made) {
            EXPECT_TRUE(t > 1.4 && t < 2.2) << t;
        }
        spat += made;
        a.Steps(1);
    }
    EXPECT_EQ(spat, 10);
    EXPECT_EQ(suck->meteorCount, 10);
}

TEST(Giant, DeathDuringASuctionStopsEveryEffect) {
    GiantArena a;
    Giant& g = *a.giant;
    // Builds the state of a running suction by hand: the sound, the camera flag, the visible mesh
    // and the bound effects. Each is non-empty before the blow, so finding it cleared afterwards
    // means the death did it.
    g._soundSampleTornado = a.s.E.sound2d->Create("actor/giant/tornado");
    g._shakeCam = 1;
    g.ShowTornado(true);
    g.BindTornadoEffects();
    ASSERT_GT(a.Effects("tornado3"), 0);
    a.s.E.cam->SetRotationDisplacement({1, 2, 3});
    DamageCall hit;
    hit.damage = 99999;
    hit.attacker = a.Player();
    g.OnDamage(hit);
    EXPECT_FALSE(g._shakeCam.has_value());
    EXPECT_EQ(g._soundSampleTornado, NoSound);
    const auto vol = a.Calls("SOUND2D.SetVolume");
    ASSERT_FALSE(vol.empty());
    // The last volume call must bring the sound to 0, and the sample is then given up exactly
    // once; a second Forget would act on a handle already released.
    EXPECT_NE(vol.back().find(",0,0.2)"), std::string::npos) << vol.back();
    EXPECT_EQ(a.Calls("SOUND2D.Forget").size(), 1u);
    EXPECT_EQ(a.Effects("tornado3"), 0);
    EXPECT_EQ(a.eng.Camera().RotationDisplacement().y, 0);
    const auto* body = a.eng.Impact().BodyOf(g._Entity);
    EXPECT_NE(std::find(body->hiddenMeshes.begin(), body->hiddenMeshes.end(), "transp_tornado"),
              body->hiddenMeshes.end());
}

// ---- the death and the level's end ----

TEST(Giant, DeathKillsTheMonstersExplodesTheBodyAndEndsTheLevel) {
    GiantArena a;
    Giant& g = *a.giant;
    a.Freeze();
    g.tun.spawnCount = std::array<int, 2>{2, 2};
    // Kept because placing the palm moves the whole Giant; the death's position check further down
    // is measured from here.
    const Vec3 stand = a.eng.GetPosition(g._Entity);
    PutJointAt(a, "dlo_prawa_root", {30, 2, 0});
    g.Spawn();
    a.eng.Entity().SetPosition(g._Entity, stand);  // back on its feet
    // With this list empty, the spawn goal can't be what kills the zombies: the death has to find
    // them among the level's actors.
    g._spawns.clear();                             // they stay after the attack
    g.AIenabled = true;
    ASSERT_EQ(a.Count("Zombie_Soldier_MStar_forGiant.CActor"), 2);
    const int bodies = a.s.Game.BodyCountTotal;
    const Vec3 pos = stand;
    const double yaw = g.angle;
    DamageCall hit;
    hit.damage = 99999;
    hit.attacker = a.Player();
    g.OnDamage(hit);
    // Three steps are enough for the zombies to die and the boss bar to go, but the demon effect
    // must not exist yet; it appears with the next step.
    a.Steps(3);
    int alive = 0;
    a.s.GObjects.Actors([&](CObject& o) {
        alive += o.BaseObj == "Zombie_Soldier_MStar_forGiant.CActor" && static_cast<CActor&>(o).Health > 0;
    });
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(a.s.Game.MegaBossHealth.has_value());
    EXPECT_EQ(a.s.Game._BossCompassIcon, std::vector<std::string>(7));
    EXPECT_FALSE(g._demonfx.get());
    a.Steps(1);  // the fourth step after the blow
    EXPECT_TRUE(g._demonfx.get());
    // "zamiera" ends after five seconds: the body explodes once.
    const int giantBodies = a.s.Game.BodyCountTotal - bodies;
    a.Steps(150);
    EXPECT_TRUE(g._disableUpdate.value_or(false));
    EXPECT_EQ(a.s.Game.BodyCountTotal - bodies, giantBodies + 1);
    // Another second with the same count shows that the finished Giant doesn't explode again.
    a.Steps(30);
    EXPECT_EQ(a.s.Game.BodyCountTotal - bodies, giantBodies + 1);
    EXPECT_FALSE(a.eng.IsDrawEnabled(g._Entity));
    const Vec3 moved = a.eng.GetPosition(g._Entity);
    // The explosion shifts the entity 29 units forward, with sine for x and cosine for z. At the
    // arena's angle of 0 that is 29 along +z and nothing along x.
    EXPECT_NEAR(moved.x, pos.x + 29 * std::sin(yaw), 1e-6);
    EXPECT_NEAR(moved.z, pos.z + 29 * std::cos(yaw), 1e-6);
    const auto& breaks = a.eng.ItemBodies().Breaks();
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0].pack, "../Data/Items/giant_parts");
    EXPECT_EQ(breaks[0].strength, 800);
    EXPECT_EQ(breaks[0].radius, 40);
    EXPECT_EQ(breaks[0].lifetime, 30.0);
    EXPECT_EQ(breaks[0].scale, 1.0);
    // Each piece needs collisions and these thresholds for its impact sounds, which the end of the
    // test listens for.
    for (EntityHandle part : a.eng.ItemBodies().GetLastExplodedEntities()) {
        const auto* b = a.eng.ItemBodies().Find(part);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->collisions);
        EXPECT_EQ(b->minTime, 1.5);
        EXPECT_EQ(b->minSpeed, 4.0);
    }
    // Demon mode of 12 s: the end of the level once its clock passes 11.
    int ended = 0;
    // Stops at the first EndLevel found, and gives up after 360 steps, so a level that never ends
    // fails the check below instead of looping on.
    for (int i = 0; i < 12 * 30 && !ended; ++i) {
        a.Steps(1);
        a.s.GObjects.Elements([&](CObject& o) { ended += dynamic_cast<EndLevel*>(&o) != nullptr; });
    }
    EXPECT_EQ(ended, 1);
    // The parts fell onto the arena meanwhile: the level's collision hook gave them impact sounds.
    int impacts = 0;
    for (const auto& s : a.eng.Sounds()) impacts += s.name.find("impacts/stonebig-impact") != std::string::npos;
    EXPECT_GT(impacts, 0);
}

// ---- bad data ----

struct BadDataCase {
    const char* name;
    const char* from;
    const char* to;
    const char* logged;
};

// Each row changes one piece of the template's text, expects the matching complaint in the log,
// and then runs the fight on what is left. A refused value must leave the Giant able to attack and
// to die.
TEST(Giant, BadDataIsLoggedAndLeftOut) {
    const BadDataCase cases[] = {
        {"a hand range of 0", "handRange = 8", "handRange = 0", "handRange is no finite number above 0"},
        {"a negative foot range", "touchFeetRange = 6", "touchFeetRange = -6", "touchFeetRange is no finite"},
        {"a count pair the wrong way round", "spawnCount = {2, 4}", "spawnCount = {4, 2}", "spawnCount is no pair"},
        {"a huge count", "spawnCount = {2, 4}", "spawnCount = {2, 1000000}", "spawnCount is no pair"},
        {"a cap of 0", "MaxActorsOnLevel = 30", "MaxActorsOnLevel = 0", "MaxActorsOnLevel is no whole number"},
        {"a missing zombie template", "spawn = \"Zombie_Soldier_MStar_forGiant.CActor\"", "spawn = \"NoSuch.CActor\"",
         "spawn names no template"},
        {"a meteor chance above 1", "o.throwFreq = 0.4", "o.throwFreq = 7", "throwFreq is no chance"},
        {"a missing meteor template", "o.throwObjs = {\"GStone.CItem\"}", "o.throwObjs = {\"Nope.CItem\"}",
         "throwObjs names no template"},
        {"a pack name leaving its folder", "o.deathExplosionItem = \"giant_parts\"",
         "o.deathExplosionItem = \"../../home/x\"", "deathExplosionItem '../../home/x' is no plain name"},
        {"a model without the Giant's joints", "o.Model = \"giant\"", "o.Model = \"zombie_soldier\"",
         "has no joint 's_p_kostka'"},
        {"a negative reaction delay", "delayBeetweenAttack = 5", "delayBeetweenAttack = -5",
         "delayBeetweenAttack is no whole number"},
    };
    for (const BadDataCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The change has to be made before the load, so it goes in through the fixture's hook and
        // each case gets an arena and a copy of the data of its own.
        GiantArena a({}, [&](const std::filesystem::path& data) {
            const auto file = data / "LScripts" / "Templates" / "Giant.CActor";
            std::ifstream in(file);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const auto at = text.find(c.from);
            // Guards the rows themselves: if the template's wording changes, the text is no longer
            // found and the case fails here instead of testing unchanged data.
            ASSERT_NE(at, std::string::npos);
            text.replace(at, std::string(c.from).size(), c.to);
            std::ofstream(file) << text;
        });
        ASSERT_NE(a.giant, nullptr);
        EXPECT_TRUE(a.LogHas(c.logged));
        Giant& g = *a.giant;
        // Every attack runs once without a crash, a NaN or a flood of zombies.
        g.Spawn();
        g.CreateSpike();
        g.Strike("d_p_1_3");
        g._shakeCam = 1;
        // One second of ticks with the camera flag on, so the tornado's turning also runs on the
        // damaged data; the camera's yaw is checked for NaN below.
        for (int i = 0; i < 30; ++i) g.OnTick(1.0 / 30);
        for (const char* request : {"strike", "spawn", "spikes", "walkToPlayerAndStrike"}) {
            // The submode is how an attack is requested; 90 steps give each one three seconds to
            // run.
            g.Brain()->_submode = request;
            a.Steps(90);
        }
        // 30 is the MaxActorsOnLevel of the unchanged data. It must hold even in the rows that ask
        // for a million zombies or a cap of 0.
        EXPECT_LE(a.Count("Zombie_Soldier_MStar_forGiant.CActor"), 30);
        EXPECT_TRUE(std::isfinite(g.Pos.x) && std::isfinite(g.Pos.y) && std::isfinite(g.Pos.z));
        EXPECT_TRUE(std::isfinite(a.s.E.cam->GetAng().x));
        DamageCall hit;
        hit.damage = 99999;
        hit.attacker = a.Player();
        g.OnDamage(hit);
        // 200 steps are about 6.7 s, longer than the five seconds of "zamiera", so the flag
        // checked next shows that the death ran through to the explosion.
        a.Steps(200);
        EXPECT_TRUE(g._disableUpdate.value_or(false));
    }
}

}  // namespace
}  // namespace grim::test

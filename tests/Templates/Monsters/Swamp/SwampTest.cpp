// The Swamp in its level: the damage gate of its two looks, the "AB" phase and its bubbles, the
// methane bubbles, the hit ripples, the tentacles, the extinguishing pass, the flames, the death,
// and bad tunables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/Game/CardProcesses.h"
#include "Templates/Monsters/QuarryWorld.h"
#include "Templates/Monsters/Swamp/Swamp.h"
#include "Templates/Monsters/Swamp/SwampItems.h"
#include "stock/CLevel.h"

namespace grim::test {
namespace {

// The swamp as shipped: the boss in its ring, the player on the stones.
struct SwampWorld : QuarryWorld {
    // A level without the Swamp leaves boss null instead of failing here, so each test asserts
    // boss before it calls Goal, Hit or PastAB, which dereference it unchecked.
    SwampWorld() : QuarryWorld("C2L6_Swamp") {
        boss = Find<Swamp>("Swamp");
        if (boss) boss->AIenabled = false;  // the tests drive the goals themselves
        // The player's damage as dealt: no difficulty share, no armour.
        s.Game.Difficulty = 2;
        // With neither in play a hit lowers Health by its exact amount, which is why the tests can
        // compare health with EXPECT_EQ and no tolerance.
        if (CPlayer* p = s.Player.get()) p->Armor = 0;
    }
    // Returns the boss's own goal object, not a copy, so flags a test sets on it are seen by the
    // goal's next call. An unknown name throws and so fails the test with the name in its message.
    AiGoal& Goal(const std::string& name) {
        for (GoalPtr& g : boss->_CustomAiStates)
            if (g->name == name) return *g;
        throw std::runtime_error("no goal " + name);
    }
    // The body stays empty unless a test names one. The ripple test passes 0 for it, because a hit
    // without a physics body makes no ripple.
    DamageCall Hit(double amount, int type, std::optional<int> body = std::nullopt) {
        return {.damage = amount, .attacker = s.Player.get(), .attackType = type, .at = boss->Pos, .body = body};
    }
    // Leaves out bubbles already killed but still listed. The pointers own nothing and may dangle
    // once a step has removed their objects, so read what you need before calling Steps.
    std::vector<Bubble*> Bubbles() {
        std::vector<Bubble*> out;
        s.GObjects.Elements([&](CObject& o) {
            if (auto* b = dynamic_cast<Bubble*>(&o); b && !b->Killed()) out.push_back(b);
        });
        return out;
    }
    // Starts the "AB" phase and ends its animation, as the brain would.
    void PastAB() {
        // OnInit lights the six bubbles and turns the body solid; OnRelease sets _afterAB and
        // makes the body refuse normal damage again. No update runs in between. The boss is left
        // in the stage where the next Bubble hit starts an extinguishing pass.
        Goal("AB").Ops().OnInit(Goal("AB"), *boss->Brain());
        Goal("AB").Ops().OnRelease(Goal("AB"), *boss->Brain());
    }
    Swamp* boss = nullptr;
};

TEST(SwampLevel, LoadsWithItsBossLightsWaterAndSixFlames) {
    SwampWorld w;
    ASSERT_TRUE(w.loaded);
    ASSERT_NE(w.boss, nullptr);
    EXPECT_NE(w.s.GObjects.Find("swamp_lights_001"), nullptr);
    EXPECT_NE(w.s.GObjects.Find("water"), nullptr);
    EXPECT_EQ(w.s.Lev->_flames.size(), 6u);
    EXPECT_EQ(w.s.Game._BossCompassIcon.at(1), "Swamp");
    EXPECT_EQ(w.s.Game.MegaBossHealthMax, w.boss->Health);
    // An unset optional counts as false here, so the check fails unless the translucent look has
    // really been switched on by loading.
    EXPECT_TRUE(w.boss->bulletsFliesThru.value_or(false));
    EXPECT_FALSE(w.LogHas("Swamp '"));  // nothing of the data was refused
}

// Each case loads its own level, since the gate depends on flags that earlier hits would change.
// The same Bubble hit of 40 means three things: it hurts before AB, only starts a pass after AB,
// and hurts again while a pass is under way.
TEST(SwampDamage, OnlyBubbleDamageHurtsTheTranslucentBodyAndAfterABItStartsAPass) {
    struct Case {
        const char* name;
        bool pastAB, passUnderWay;
        int type;
        bool lowersHealth, startsPass;
    };
    const Case cases[] = {
        {"before AB a shotgun hit changes nothing", false, false, AttackTypes::Shotgun, false, false},
        {"before AB a Bubble hit hurts", false, false, AttackTypes::Bubble, true, false},
        {"after AB the first Bubble hit starts a pass and hurts not", true, false, AttackTypes::Bubble, false, true},
        {"during a pass a Bubble hit hurts in full", true, true, AttackTypes::Bubble, true, false},
        {"during a pass a shotgun hit hurts (solid)", true, true, AttackTypes::Shotgun, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwampWorld w;
        ASSERT_TRUE(w.boss);
        if (c.pastAB) w.PastAB();
        // Puts the boss into a pass without running the extinguishFire goal: the flag of a pass
        // under way plus the solid look. From then on a shotgun hit must count in full too.
        if (c.passUnderWay) {
            w.boss->_ABdone1 = true;
            w.boss->ABeffectON();
        }
        const double before = w.boss->Health;
        w.boss->OnDamage(w.Hit(40, c.type));
        EXPECT_EQ(w.boss->Health, c.lowersHealth ? before - 40 : before);
        // Checked in every case, so a hit that lands during a pass must not ask for another one.
        EXPECT_EQ(w.boss->_ABdoNEXT, c.startsPass);
        // The hit that starts the pass is itself lost, but it opens the body at once: normal
        // damage is accepted before the extinguishFire goal has run.
        if (c.startsPass) {
            EXPECT_TRUE(w.boss->_ABdone1);
            EXPECT_TRUE(w.boss->_canGetNormalDamage.value_or(false));
        }
    }
}

// The two hits bracket the threshold. With a maximum of 1000 and an ABHp of 0.5, for instance, the
// first deals 499 and leaves 501, one above the 500. The second deals 2 and leaves 499, which
// requests the phase.
TEST(SwampDamage, AHitBelowTheThresholdRequestsABWhichBeatsTheIdleGoal) {
    SwampWorld w;
    ASSERT_TRUE(w.boss && w.boss->Brain());
    const double max = *w.boss->_HealthMax;
    w.boss->OnDamage(w.Hit(max * (1 - w.boss->ABHp) - 1, AttackTypes::Bubble));
    EXPECT_FALSE(w.boss->_ABdo);  // still at the threshold's height
    w.boss->OnDamage(w.Hit(2, AttackTypes::Bubble));
    EXPECT_TRUE(w.boss->_ABdo);
    EXPECT_TRUE(w.boss->_damage.value_or(false));
    CAiBrain& b = *w.boss->Brain();
    EXPECT_EQ(w.Goal("AB").Ops().Evaluate(w.Goal("AB"), b), 0.2);
    EXPECT_EQ(w.Goal("idleSwamp").Ops().Evaluate(w.Goal("idleSwamp"), b), 0.01);
    // The result is an optional index into the brain's _goals, so it is tested before it is used,
    // and the name is read through that same list.
    const auto chosen = b.EvaluateGoals();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(b._goals.at(static_cast<std::size_t>(*chosen))->name, "AB");
}

// Calls the goal's OnInit and OnRelease directly and looks at the boss after each. OnInit must
// take back the request _ABdo and set _ABdone, swap the far attack and the action list, and light
// the bubbles; OnRelease must close the body again.
TEST(SwampAB, LightsSixBurningBubblesOnTheFlamesAndTurnsSolid) {
    SwampWorld w;
    ASSERT_TRUE(w.boss);
    w.boss->_ABdo = true;
    AiGoal& ab = w.Goal("AB");
    ab.Ops().OnInit(ab, *w.boss->Brain());
    EXPECT_FALSE(w.boss->_ABdo);
    EXPECT_TRUE(w.boss->_ABdone);
    EXPECT_TRUE(ab.active);
    EXPECT_EQ(w.boss->FarAttack, "atak2_2hand");
    // The sizes are asserted first, then the first names are compared as a sample of the swapped
    // list.
    ASSERT_EQ(w.boss->_actions.size(), w.boss->_actionsAB.size());
    EXPECT_EQ(w.boss->_actions.front().name, w.boss->_actionsAB.front().name);
    EXPECT_TRUE(w.boss->_canGetNormalDamage.value_or(false));
    // Asks for an empty optional: one that holds false would count as set and fail here.
    EXPECT_FALSE(w.boss->bulletsFliesThru);
    // Bubbles are numbered from 1 while _flames is indexed from 0, hence the n - 1 in the position
    // check below.
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        auto* b = dynamic_cast<Bubble*>(w.boss->BubbleAt(n));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->_flameIndex, n);
        EXPECT_EQ(b->_scale, 1.4);
        EXPECT_TRUE(b->_modeBurn);
        EXPECT_TRUE(b->_burnin);
        EXPECT_EQ(b->Pos, w.s.Lev->_flames[static_cast<std::size_t>(n - 1)].Pos);
        EXPECT_EQ(b->ObjOwner.get(), w.boss);
        const auto* start = w.eng.Models().LastStart(b->_Entity);
        ASSERT_TRUE(start);
        EXPECT_TRUE(start->loop);
        EXPECT_EQ(start->name, "idle");
    }
    // A Bubble hit during the animation hurts: the body is solid.
    const double before = w.boss->Health;
    w.boss->OnDamage(w.Hit(10, AttackTypes::Bubble));
    EXPECT_EQ(w.boss->Health, before - 10);
    ab.Ops().OnRelease(ab, *w.boss->Brain());
    // _afterAB stays behind as the mark of the finished phase, while the body goes back to
    // refusing normal damage.
    EXPECT_TRUE(w.boss->_afterAB.value_or(false));
    EXPECT_FALSE(w.boss->_canGetNormalDamage.value_or(false));
}

// Each turn moves the clock on by 60 and calls CustomUpdate once, which must make exactly one
// bubble, so 40 turns give 40. No frame is stepped in between, so all of them are still there to
// be counted.
TEST(SwampMethane, BubblesRiseOnTheRingAtHeight60UntilAB) {
    SwampWorld w;
    ASSERT_TRUE(w.boss);
    int made = 0;
    for (int i = 0; i < 40; ++i) {
        w.s.Game.currentTime += 60;
        w.boss->CustomUpdate();
    }
    for (Bubble* b : w.Bubbles()) {
        ++made;
        const double r = std::hypot(b->Pos.x, b->Pos.z);
        // The ring's bounds 40 and 76 are scaled by the root of 2, so a bubble lies about 56.57 to
        // 107.48 from the centre. The 1e-9 only absorbs rounding.
        EXPECT_GE(r, 40 * std::sqrt(2.0) - 1e-9);
        EXPECT_LE(r, 76 * std::sqrt(2.0) + 1e-9);
        EXPECT_EQ(b->Pos.y, 60);
        EXPECT_THAT(b->_scale, ::testing::AnyOf(0.7, 0.9, 1.2, 1.5));
        EXPECT_FALSE(b->_modeBurn);
        EXPECT_EQ(b->ObjOwner.get(), w.boss);
    }
    EXPECT_EQ(made, 40);
    // Once AB is done the source dries up: ten more intervals must leave the count as it was.
    w.boss->_ABdone = true;
    for (int i = 0; i < 10; ++i) {
        w.s.Game.currentTime += 60;
        w.boss->CustomUpdate();
    }
    EXPECT_EQ(static_cast<int>(w.Bubbles().size()), made);
}

// Tests the same burst twice with only the range changed, so where the bubble happened to rise
// does not matter: a range of a million reaches the boss from anywhere, one of 0.001 does not.
TEST(SwampMethane, AShotBubbleBurstsOntoTheBossWithinReachOnly) {
    SwampWorld w;
    ASSERT_TRUE(w.boss);
    w.s.Game.currentTime += 100;
    w.boss->CustomUpdate();
    ASSERT_EQ(w.Bubbles().size(), 1u);
    Bubble* b = w.Bubbles().front();
    const double before = w.boss->Health;
    const double burst = b->BurstDamage;  // the bubble is gone after the next step
    b->BurstRange = 1e6;
    // The 5 is only the shot at the bubble. What the boss loses is the bubble's own BurstDamage,
    // and he takes it although this is before AB, when a direct shotgun hit would do nothing.
    b->OnDamage({.damage = 5, .attacker = w.s.Player.get(), .attackType = AttackTypes::Shotgun});
    EXPECT_EQ(w.boss->Health, before - burst);
    w.Steps(1);
    EXPECT_TRUE(w.Bubbles().empty());  // a methane bubble is gone once burst
    w.s.Game.currentTime += 100;
    w.boss->CustomUpdate();
    ASSERT_EQ(w.Bubbles().size(), 1u);
    w.Bubbles().front()->BurstRange = 0.001;
    w.Bubbles().front()->OnDamage({.damage = 5, .attackType = AttackTypes::Shotgun});
    EXPECT_EQ(w.boss->Health, before - burst);
}

// The slot number moves on with each hit that names a body, in the order 1, 2, 0. A slot whose
// ripple still waves keeps its object; one whose ripple has _canKillme set gets a new one.
TEST(SwampRipples, HitsFillSlotsOneTwoZeroAndReuseOnlyADiedDownRipple) {
    SwampWorld w;
    ASSERT_TRUE(w.boss);
    for (int expected : {1, 2, 0}) {
        // A shotgun hit takes no health before AB, yet the ripple is made, so ripples do not
        // depend on the damage being accepted.
        w.boss->OnDamage(w.Hit(5, AttackTypes::Shotgun, 0));
        EXPECT_EQ(w.boss->_currentWaterImapct, expected);
        EXPECT_NE(w.boss->_waterImpact[static_cast<std::size_t>(expected)].get(), nullptr);
    }
    CObject* first = w.boss->_waterImpact[1].get();
    w.boss->OnDamage(w.Hit(5, AttackTypes::Shotgun, 0));  // slot 1 still waves
    EXPECT_EQ(w.boss->_waterImpact[1].get(), first);
    // These two hits carry the slot number over 2 and 0, so the hit after the flag is set lands on
    // slot 1 again.
    for (int i = 0; i < 2; ++i) w.boss->OnDamage(w.Hit(5, AttackTypes::Shotgun, 0));
    static_cast<StoneX*>(first)->_canKillme = true;
    w.boss->OnDamage(w.Hit(5, AttackTypes::Shotgun, 0));
    EXPECT_NE(w.boss->_waterImpact[1].get(), first);
    EXPECT_NE(w.boss->_waterImpact[1].get(), nullptr);
    // Without a physics body no ripple is made and the slot stays.
    const int at = w.boss->_currentWaterImapct;
    w.boss->OnDamage(w.Hit(5, AttackTypes::Shotgun));
    EXPECT_EQ(w.boss->_currentWaterImapct, at);
}

// Three player positions on the x axis cover the cap, a middle distance and the centre itself. The
// expected radius is a range in the last two, because it varies a little within 2 units.
TEST(SwampTentacles, RiseAtTheRadiusThePlayersDistanceGives) {
    struct Case {
        const char* name;
        Vec3 player;
        double lo, hi;
    };
    const Case cases[] = {
        {"50 from the centre: capped at 80", {50, 60, 0}, 80, 80},
        {"10 from the centre: 37 to 39", {10, 60, 0}, 37, 39},
        {"on the centre: 32 to 34", {0, 60, 0}, 32, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwampWorld w;
        ASSERT_TRUE(w.boss && w.s.Player.get());
        // The fixture switched this off; it is on again for CreateTentacle. No step follows, so
        // the brain gets no turn to act.
        w.boss->AIenabled = true;
        CPlayer& p = *w.s.Player.get();
        // The ground point is written directly, without moving the pawn, since the tentacle's
        // place is worked out from these fields.
        p._groundx = c.player.x, p._groundy = c.player.y, p._groundz = c.player.z;
        w.boss->CreateTentacle(0);
        int n = 0;
        w.s.GObjects.Elements([&](CObject& o) {
            auto* t = dynamic_cast<SwampTentacle*>(&o);
            if (!t) return;
            ++n;
            const double r = std::hypot(t->Pos.x, t->Pos.z);
            EXPECT_GE(r, c.lo - 1e-9);
            EXPECT_LE(r, c.hi + 1e-9);
            EXPECT_EQ(t->Pos.y, kSwampWaterY);
            // A player on the centre has no bearing from it, so the tentacle goes by the boss's
            // bearing instead. The allowed turn of 0.45 is in radians, about 26 degrees. Testing x
            // alone is enough, as z is 0 in all cases.
            if (c.player.x == 0) {
                // Near the boss's own bearing: turned by at most 0.45 from it.
                const double off =
                    std::abs(AngDist(std::atan2(t->Pos.x, t->Pos.z), std::atan2(w.boss->_groundx, w.boss->_groundz)));
                EXPECT_LE(off, 0.45 + 1e-9);
            }
        });
        // Also guards the checks inside the lambda, which would pass unnoticed if no tentacle had
        // been made.
        EXPECT_EQ(n, 1);
    }
}

TEST(SwampExtinguish, APassStepsOneWayRoundTheRingAndEndsWhenNoneBurns) {
    SwampWorld w;
    ASSERT_TRUE(w.boss);
    w.PastAB();
    // Stand the boss at flame 1 (within 30 of it): the nearest farther than 30 is 2 or 6.
    const Vec3 f1 = w.s.Lev->_flames[0].Pos;
    w.boss->_groundx = f1.x, w.boss->_groundz = f1.z;
    // The hit only sets the request _ABdoNEXT. The goal's OnInit below takes it back and picks the
    // first bubble.
    w.boss->OnDamage(w.Hit(10, AttackTypes::Bubble));
    ASSERT_TRUE(w.boss->_ABdoNEXT);
    AiGoal& g = w.Goal("extinguishFire");
    auto& pass = static_cast<ExtinguishFireGoal&>(g);
    g.Ops().OnInit(g, *w.boss->Brain());
    EXPECT_FALSE(w.boss->_ABdoNEXT);
    EXPECT_THAT(w.boss->_noBubbleToExtin, ::testing::AnyOf(2, 6));
    for (int n = 1; n <= 6; ++n) EXPECT_TRUE(static_cast<Bubble*>(w.boss->BubbleAt(n))->_disabled);
    // Put the bubbles out one by one as the pass reaches them; each step goes the same way.
    std::vector<int> visited;
    // mode, sub and the idle animation are set by hand so that one OnUpdate moves the pass on to
    // its next bubble, without walking there or playing anything.
    pass.mode = 1;
    for (int i = 0; i < 6 && pass.active; ++i) {
        // Noted before OnUpdate, which overwrites _noBubbleToExtin with the next target.
        visited.push_back(w.boss->_noBubbleToExtin);
        static_cast<Bubble*>(w.boss->BubbleAt(w.boss->_noBubbleToExtin))->Extinguish();
        pass.sub = 1;
        w.boss->Animation = "idle";
        g.Ops().OnUpdate(g, *w.boss->Brain());
    }
    ASSERT_EQ(visited.size(), 6u);
    const int dir = *pass.direction;
    // The number wraps at both ends. Starting at 2 with direction 1 the order is 2, 3, 4, 5, 6, 1;
    // starting at 6 with direction -1 it is 6, 5, 4, 3, 2, 1.
    for (std::size_t i = 1; i < visited.size(); ++i) {
        int expect = visited[i - 1] + dir;
        if (expect > 6) expect = 1;
        if (expect < 1) expect = 6;
        EXPECT_EQ(visited[i], expect);
    }
    EXPECT_FALSE(pass.active);
    // The end of the pass starts the pause before the bubbles return and closes the body to normal
    // damage, both before OnRelease is called.
    EXPECT_EQ(w.boss->_startBubblesIn, w.boss->timeOutAfterExtinguished);
    EXPECT_FALSE(w.boss->_canGetNormalDamage.value_or(false));
    g.Ops().OnRelease(g, *w.boss->Brain());
    EXPECT_FALSE(w.boss->_ABdone1);
    // Shown again once the pause is over, and burning.
    w.boss->_startBubblesIn = 0;
    w.boss->CustomUpdate();
    w.Steps(2);
    for (int n = 1; n <= 6; ++n) EXPECT_TRUE(static_cast<Bubble*>(w.boss->BubbleAt(n))->_burnin);
}

// Bubble n is moved to a distance of n along x, so all six lie within 30 and the rule that skips
// near bubbles leaves no candidate. The pass must then fall back to the nearest, number 1 at a
// distance of 1.
TEST(SwampExtinguish, WithEveryBubbleWithin30ThePassTakesTheNearest) {
    SwampWorld w;
    ASSERT_TRUE(w.boss);
    w.PastAB();
    for (int n = 1; n <= 6; ++n) {
        auto* b = static_cast<Bubble*>(w.boss->BubbleAt(n));
        b->Pos = {w.boss->_groundx + n, b->Pos.y, w.boss->_groundz};
    }
    AiGoal& g = w.Goal("extinguishFire");
    g.Ops().OnInit(g, *w.boss->Brain());
    EXPECT_EQ(w.boss->_noBubbleToExtin, 1);
}

// Follows _getSwampLights through a throw: 0 once OnUpdate has bound the flames, 1 after Fireball,
// 2 when they are past the player, and cleared when they are back in place.
TEST(SwampFlames, AThrowHurtsThePlayerOnceAndTheFlamesComeBack) {
    SwampWorld w;
    ASSERT_TRUE(w.boss && w.s.Player.get());
    auto* lights = w.Find<SwampLights>("swamp_lights_001");
    ASSERT_TRUE(lights && !lights->_binded.empty());
    AiGoal& g = w.Goal("getFlames");
    g.Ops().OnInit(g, *w.boss->Brain());
    ASSERT_TRUE(g.active);
    // Marks the boss's turn as finished, so that the OnUpdate below goes on to bind the flames.
    w.boss->_rotatingWithAnim.reset();
    w.boss->angle = w.boss->_angleDest;
    g.Ops().OnUpdate(g, *w.boss->Brain());
    EXPECT_EQ(w.boss->_bindedPos.size(), lights->_binded.size());
    EXPECT_EQ(w.boss->_getSwampLights, 0);
    w.boss->Fireball();
    EXPECT_EQ(w.boss->_getSwampLights, 1);
    CPlayer& p = *w.s.Player.get();
    const double health = p.Health;
    // Every flame starts at the player's chest: only the first hurts.
    for (EntityHandle e : lights->_binded)
        static_cast<CItem*>(w.s.EntityToObject.Find(e))->Pos = {p._groundx + 1, p._groundy + 1.7, p._groundz};
    w.boss->_targetx = p._groundx + 40;
    // Several flames touch the player in these steps. Damage counted per flame would show as a
    // multiple of flamesDamage in the next check.
    for (int i = 0; i < 3; ++i) w.boss->FlyFlames(1.0 / 30);
    EXPECT_EQ(p.Health, health - w.boss->flamesDamage);
    EXPECT_EQ(w.boss->_getSwampLights, 2);
    // The limit of 400 steps, about 13 seconds, turns a return that never ends into a failed check
    // instead of a hang.
    for (int i = 0; i < 400 && w.boss->_getSwampLights; ++i) w.boss->FlyFlames(1.0 / 30);
    EXPECT_FALSE(w.boss->_getSwampLights);
    EXPECT_TRUE(w.boss->_bindedPos.empty());
    EXPECT_EQ(p.Health, health - w.boss->flamesDamage);
}

TEST(SwampDeath, EndsTheLevelThroughDemonModeAndKeepsTheBody) {
    SwampWorld w;
    ASSERT_TRUE(w.boss);
    w.PastAB();
    w.boss->_ABdone1 = true;
    w.boss->ABeffectON();
    // Far more than his health, and dealt by shotgun, which counts only because the pass flag and
    // the solid look were set first.
    w.boss->OnDamage(w.Hit(1e5, AttackTypes::Shotgun));
    ASSERT_TRUE(w.boss->_died);
    EXPECT_FALSE(w.s.Game.MegaBossHealth);
    EXPECT_EQ(w.boss->BubbleAt(1), nullptr);
    int demonAt = -1;
    // Stops early if the object vanishes, which the check after the loop then reports. The compass
    // must be empty after every step, not just at the end.
    for (int step = 1; step <= 400 && w.s.GObjects.Find("Swamp"); ++step) {
        w.Steps(1);
        if (demonAt < 0 && w.s.Game.IsDemon) demonAt = step;
        for (const std::string& slot : w.s.Game._BossCompassIcon) EXPECT_EQ(slot, "");
    }
    EXPECT_EQ(demonAt, 4);
    EXPECT_NE(w.s.GObjects.Find("Swamp"), nullptr);  // hidden, never removed
    EXPECT_FALSE(w.eng.Entity().IsDrawEnabled(w.boss->_Entity));
    EXPECT_TRUE(w.s.Game.EndOfLevelActive);
}

TEST(SwampLooks, TheSolidLookSwapsTheTextureAndSettingsAndARestoreKeepsIt) {
    SwampWorld w;
    ASSERT_TRUE(w.boss && w.boss->_Entity != NoEntity);
    // Asks the engine anew at each call, so every check sees the look as it is at that moment.
    auto look = [&] { return w.eng.Models().Look(w.boss->_Entity); };
    w.boss->ABeffectON();
    ASSERT_TRUE(look());
    EXPECT_EQ(look()->textures.at("swampsw"), "empty");
    EXPECT_EQ(look()->refractFresnel.at("swampsw").fresnel, 0.1);
    // A restore sets the solid look's texture and settings again over the data's.
    w.eng.Models().SetTexture(w.boss->_Entity, "swampsw", "swampsw");
    // Together with the texture set above this brings back the data's look while the boss still
    // counts as solid. Only RestoreFromSave can then account for the "empty" texture and the 0.1.
    w.boss->ApplyFresnel();
    w.boss->RestoreFromSave();
    EXPECT_EQ(look()->textures.at("swampsw"), "empty");
    EXPECT_EQ(look()->refractFresnel.at("swampsw").fresnel, 0.1);
    w.boss->ABeffectOFF();
    EXPECT_EQ(look()->textures.at("swampsw"), "swampsw");
    EXPECT_EQ(look()->refractFresnel.at("swampsw").fresnel, 0.8);
    EXPECT_TRUE(w.boss->bulletsFliesThru.value_or(false));
}

TEST(SwampRemoval, ItsBurstPlaysWhenItIsDeletedButNotWhenTheLevelIsReleased) {
    for (bool releasing : {false, true}) {
        SCOPED_TRACE(releasing);
        SwampWorld w;
        ASSERT_TRUE(w.boss);
        w.s.LEVEL_RELEASING = releasing;
        w.boss->CustomDelete();
        bool ignite = false;
        for (const auto& played : w.eng.Sound().Played())
            ignite = ignite || played.name == "actor/swamp/Swamp_bubbleIgnite";
        EXPECT_EQ(ignite, !releasing);
        // Cleared before the world is destroyed, so both rounds are torn down from the same state.
        w.s.LEVEL_RELEASING.reset();
    }
}

// An inverted ring is repaired by swapping its bounds, but a bound of 0 or NaN replaces the whole
// ring with 40 to 76, the good bound included. NaN needs its own case because it compares false
// with every number and slips through a plain range test.
TEST(SwampData, BadTunablesAreLoggedAndReplaced) {
    struct Case {
        const char* name;
        double rmin, rmax, abhp;
        double wantMin, wantMax, wantAB;
        const char* log;
    };
    const Case cases[] = {
        {"inverted ring", 70, 44, 0.5, 44, 70, 0.5, "swapped"},
        {"ring of 0", 0, 70, 0.5, 40, 76, 0.5, "the ring 40 to 76"},
        {"ring not a number", NAN, 70, 0.5, 40, 76, 0.5, "the ring 40 to 76"},
        {"ABHp above 1", 44, 70, 1.5, 44, 70, 0.5, "ABHp"},
        {"ABHp negative", 44, 70, -0.1, 44, 70, 0.5, "ABHp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwampWorld w;
        ASSERT_TRUE(w.boss);
        auto params = std::make_shared<ActorAiParams>(*w.boss->AiParams);
        // The copy gets its own table before the bad values are written, so the parameters the
        // boss loaded with stay as they were.
        params->raw = params->raw.DeepCopy();
        params->raw.AsTable()->Set("walkRadiusMin", c.rmin);
        params->raw.AsTable()->Set("walkRadiusMax", c.rmax);
        w.boss->AiParams = params;
        w.boss->ABHp = c.abhp;
        // Run a second time to read the changed values: the ring comes from the raw table, ABHp
        // from the boss's own field.
        w.boss->OnInitTemplate();
        EXPECT_EQ(w.boss->walkRadiusMin, c.wantMin);
        EXPECT_EQ(w.boss->walkRadiusMax, c.wantMax);
        EXPECT_EQ(w.boss->ABHp, c.wantAB);
        EXPECT_TRUE(w.LogHas(c.log));
    }
}

TEST(SwampData, ALevelWithoutLightsWaterOrFlamesIsToldAndTheFightGoesOn) {
    SwampWorld w;
    ASSERT_TRUE(w.boss);
    w.s.GObjects.ToKill(w.s.GObjects.Find("swamp_lights_001"));
    w.s.GObjects.ToKill(w.s.GObjects.Find("water"));
    // ToKill only marks the objects; the step removes them, so the goals below really find no
    // lights and no water.
    w.Steps(1);
    w.s.Lev->_flames.clear();
    AiGoal& flames = w.Goal("getFlames");
    flames.Ops().OnInit(flames, *w.boss->Brain());
    EXPECT_FALSE(flames.active);
    w.boss->DisturbWater(std::nullopt);
    EXPECT_EQ(w.boss->_objONWaterImpact[0].get(), nullptr);
    w.PastAB();
    EXPECT_EQ(w.boss->BurningCount(), 0);
    // With no flames PastAB lit nothing, yet the hit is still dealt as usual and the pass goal
    // still has to start and end cleanly.
    w.boss->OnDamage(w.Hit(10, AttackTypes::Bubble));
    AiGoal& pass = w.Goal("extinguishFire");
    pass.Ops().OnInit(pass, *w.boss->Brain());
    static_cast<ExtinguishFireGoal&>(pass).mode = 1;
    static_cast<ExtinguishFireGoal&>(pass).sub = 1;
    pass.Ops().OnUpdate(pass, *w.boss->Brain());
    EXPECT_FALSE(pass.active);  // nothing burns: the pass is over at once
}

}  // namespace
}  // namespace grim::test

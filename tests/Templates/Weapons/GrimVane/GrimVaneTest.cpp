// The slot-1 weapon: the head's launch, flight, sticking, return and recall, the rotor and its
// combo, the energy ray, the network effects, the weapon change and the jam, and bad tunables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Templates/Weapons/GrimVane/GrimVaneWorld.h"
#include "headless/HeadlessBillboards.h"
#include "headless/HeadlessRigid.h"

namespace grim::test {
namespace {

using W = GrimVaneWorld;

// Drives the slot-1 weapon through its methods and checks the weapon, its flying head, the owner,
// and the recorded network calls and sounds. A test sets up targets or a wall in a fresh world,
// then calls AltFire to launch the head or Fire to start the rotor. It goes on with whole frames
// through Steps, or calls OnUpdate, ComboCheck, HeadTick or Render by hand where it needs one
// exact step. The weapon's _grimHeadEntity links the parts: while it is set, Fire starts no rotor
// and a new press of alternative fire recalls the head instead of launching one.
const NetCall* LastSent(const W& w, std::string_view method) {
    const NetCall* last = nullptr;
    for (const NetCall& c : w.s->Net.Sent()) {
        if (c.name == method) last = &c;
    }
    return last;
}

// Runs frames until the weapon has its head back (at most `frames`); true when it has.
bool UntilHeadBack(W& w, GrimVane& g, int frames = 300) {
    // The link is looked at before each step, so a head already back costs no frame, and `frames`
    // bounds the wait if it never returns. This tells when the weapon is free, not when the head
    // object is gone: a jam or a weapon change clears the link while the old head still flies.
    for (int i = 0; i < frames && g._grimHeadEntity != NoEntity; ++i) w.Steps(1);
    return g._grimHeadEntity == NoEntity;
}

bool MeshesHidden(W& w, const GrimVane& g) {
    const auto* b = w.eng.Impact().BodyOf(g._Entity);
    return b && b->hiddenMeshes.size() == GrimVane::kHeadMeshes.size();
}

TEST(GrimVaneHead, ALaunchSetsUpTheHeadAndTellsEveryMachine) {
    // Quad multiplies either damage by four and leaves speed and state alone, while the combo
    // changes damage, speed, state, the string's letter and the last argument sent.
    struct Case {
        bool combo, quad;
        double damage, speed;
        int state;
        std::string synchro;
        double spinning;
    } cases[] = {
        {false, false, W::kHeadDamage, W::kHeadSpeed, 12, "GrimHead.CItem:n", 0},
        {false, true, 4 * W::kHeadDamage, W::kHeadSpeed, 12, "GrimHead.CItem:n", 0},
        {true, false, W::kSpinDamage, W::kSpinSpeed, 13, "GrimHead.CItem:s", 1},
        {true, true, 4 * W::kSpinDamage, W::kSpinSpeed, 13, "GrimHead.CItem:s", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.synchro + (c.quad ? " quad" : ""));
        W w;
        GrimVane& g = w.Gun();
        w.P().HasQuad = c.quad;
        g.AltFire(true, c.combo);
        GrimHead* h = w.FlyingHead();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->Pos, (Vec3{0, 1.7, 1.7}));
        EXPECT_EQ(h->StartPos, h->Pos);
        // The trace starts at the eye and not at the launch point in front of it, so the first one
        // also covers the gap between them.
        EXPECT_EQ(h->_lastTraceStartPoint, w.Eye());
        EXPECT_EQ(w.eng.Entity().GetVelocity(h->_Entity), (Vec3{0, 0, c.speed}));
        const auto* st = w.eng.FindEntity(h->_Entity);
        ASSERT_TRUE(st && st->po);
        EXPECT_FALSE(st->po->gravity);
        EXPECT_EQ(st->po->collisionGroup, ECollisionGroups::Noncolliding);
        EXPECT_FALSE(w.eng.IsInIntersectionSolver(h->_Entity));
        EXPECT_EQ(h->Damage, c.damage);
        EXPECT_EQ(w.P().State, c.state);
        EXPECT_EQ(w.eng.Entity().GetSynchroString(h->_Entity), c.synchro);
        EXPECT_EQ(w.eng.Rigid().Missile(h->_Entity), MPProjectileTypes::GrimHead);
        const NetCall* sent = LastSent(w, "GrimVane.AltFireSFX");
        ASSERT_NE(sent, nullptr);
        ASSERT_EQ(sent->args.size(), 3u);
        EXPECT_EQ(sent->args[0].AsNumber(), static_cast<double>(w.P()._Entity));
        EXPECT_EQ(sent->args[1].AsNumber(), static_cast<double>(h->_Entity));
        EXPECT_EQ(sent->args[2].AsNumber(), c.spinning);
        // The single game ran the effects: the shooter's view took the head off the weapon.
        EXPECT_EQ(g._ActionState, "Shot");
        EXPECT_EQ(g._grimHeadEntity, h->_Entity);
        EXPECT_EQ(g.Animation, "shot");
        EXPECT_TRUE(MeshesHidden(w, g));
        EXPECT_EQ(w.Heard("GrimVane/head_shot"), 1);
    }
}

TEST(GrimVaneHead, WhileAHeadIsOutFireDoesNothingAndAJammedOwnerLaunchesNothing) {
    W w;
    GrimVane& g = w.Gun();
    g.AltFire(true, false);
    ASSERT_EQ(w.Heads(), 1);
    // A launch leaves the weapon in "Shot"; a press of fire with the head out puts it in "Idle"
    // and sends no start of the rotor.
    g.Fire(true);
    EXPECT_EQ(g._ActionState, "Idle");
    EXPECT_EQ(w.Sent("GrimVane.StartFireSFX"), 0);
    // Alternative fire only held launches nothing either.
    g.AltFire(false, false);
    EXPECT_FALSE(g.Head()->_back);

    W j;
    GrimVane& jg = j.Gun();
    j.P()._jammed = 5;
    jg.AltFire(true, false);
    EXPECT_EQ(j.Heads(), 0);
    EXPECT_EQ(j.Sent("GrimVane.AltFireSFX"), 0);
}

TEST(GrimVaneHead, AMonsterCloserThanTheLaunchPointIsStruckOnTheFirstFrame) {
    W w;
    GrimVane& g = w.Gun();
    // The monster stands nearer than the launch point, so a trace that began at the launch point
    // would miss it.
    CActor& m = w.Target(1.0);
    const double health = m.Health;
    g.AltFire(true, false);
    w.Steps(1);
    EXPECT_EQ(m.Health, health - W::kHeadDamage);
    const GrimHead* h = w.FlyingHead();
    ASSERT_NE(h, nullptr);
    // A monster is no fixed mesh: the head turns back at once.
    EXPECT_TRUE(h->_back);
    EXPECT_EQ(h->ObjectsHit, 1);
    EXPECT_EQ(w.Heard("GrimVane/head_hit_enemy"), 1);
}

TEST(GrimVaneHead, GlassThatTheHeadBreaksDoesNotStopItButAPaneOfAnythingElseDoes) {
    for (const bool glass : {true, false}) {
        SCOPED_TRACE(glass ? "glass" : "a pane that is no glass");
        W w;
        GrimVane& g = w.Gun();
        CActor& m = w.Target(8);
        const double health = m.Health;
        // A pane that hangs in the air across the flight, struck as the sphere of its body.
        const EntityHandle pane = w.eng.Entity().Create(ETypes::Mesh, "pane", "", 1);
        // The pane hangs at z = 4 and the monster stands behind it at 8, so the monster loses
        // health only if the head gets through.
        w.eng.Entity().SetPosition(pane, {0, 1.7, 4});
        w.eng.World().AddEntity(pane);
        w.eng.Entity().PO_Create(pane, BodyTypes::Simple, 1, ECollisionGroups::Normal);
        w.eng.Entity().PO_EnableGravity(pane, false);
        w.eng.Impact().SetGlass(pane, glass);
        g.AltFire(true, false);
        w.Steps(15);
        EXPECT_FALSE(w.eng.Impact().GlassChecks().empty());
        EXPECT_EQ(m.Health, glass ? health - W::kHeadDamage : health);
        // Broken glass is glass no more.
        EXPECT_FALSE(w.eng.Impact().CheckStartGlass(pane, {0, 1.7, 4}, 0.3, {0, 0, 1}));
    }
}

TEST(GrimVaneHead, AtAWallItSticksUntilRecalledThenComesBackOnce) {
    W w;
    GrimVane& g = w.Gun();
    w.Wall(6);
    g.AltFire(true, false);
    w.Steps(15);
    GrimHead* h = w.FlyingHead();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->StuckInLevel);
    EXPECT_FALSE(h->_back);
    EXPECT_FALSE(w.eng.Entity().PO_IsEnabled(h->_Entity));
    EXPECT_NEAR(w.eng.GetPosition(h->_Entity).z, 6, 1e-9);
    EXPECT_EQ(w.Heard("GrimVane/head_hit_wall"), 1);
    const Vec3 stuck = w.eng.GetPosition(h->_Entity);
    // Thirty frames without input must not move the head, so the return below can be put down to
    // the second press.
    w.Steps(30);
    EXPECT_EQ(w.eng.GetPosition(h->_Entity), stuck);

    g.AltFire(true, false);
    EXPECT_TRUE(h->_back);
    ASSERT_TRUE(UntilHeadBack(w, g));
    EXPECT_EQ(w.Heads(), 0);
    EXPECT_EQ(w.Sent("GrimVane.BackHeadSFX"), 1);
    EXPECT_EQ(w.Heard("GrimVane/head_back"), 1);
    EXPECT_EQ(w.Heard("GrimVane/head_reload"), 1);
    EXPECT_FALSE(MeshesHidden(w, g));
    EXPECT_EQ(w.P().State, 1);
    EXPECT_EQ(g._ActionState, "End");
    w.Steps(10);
    EXPECT_EQ(g._ActionState, "Idle");
}

TEST(GrimVaneHead, AHeadThatStrikesNothingTurnsBackAtItsRangeAndNeverSwingsAboutItsOwner) {
    W w("GrimHeadBackSpeed = 1000, ");
    GrimVane& g = w.Gun();
    g.AltFire(true, false);
    const GrimHead* h = w.FlyingHead();
    ASSERT_NE(h, nullptr);
    double farthest = 0;
    for (int i = 0; i < 60 && !h->_back; ++i) {
        w.Steps(1);
        farthest = std::max(farthest, w.eng.GetPosition(h->_Entity).z);
    }
    ASSERT_TRUE(h->_back);
    // The range is tested once a frame, so the head may overshoot it by less than one frame's
    // flight: at a speed of 30, for instance, by less than 1. The 1.7 is the z of the launch
    // point.
    EXPECT_GE(farthest - 1.7, W::kRange);
    EXPECT_LT(farthest - 1.7, W::kRange + W::kHeadSpeed / 30 + 1e-9);
    // A step of 33 m is cut at the owner: the head is caught on the next frame, never beyond.
    ASSERT_TRUE(UntilHeadBack(w, g, 5));
    EXPECT_EQ(w.Heard("GrimVane/head_back"), 1);
}

TEST(GrimVaneHead, AnOwnerThatDiesOrGoesTakesTheHeadWithIt) {
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted);
        W w;
        GrimVane& g = w.Gun();
        CActor& m = w.Target(1.0);
        const double health = m.Health;
        g.AltFire(true, false);
        GrimHead* h = w.FlyingHead();
        ASSERT_NE(h, nullptr);
        if (deleted) {
            h->ObjOwner = {};
        } else {
            w.P()._died = true;
        }
        // The monster at 1.0 would be struck by this very tick, so its unchanged health shows that
        // the owner is checked before the trace. Calling HeadTick by hand also lets the test look
        // at the killed head before frames run and remove it.
        h->HeadTick(1.0 / 30);
        EXPECT_TRUE(h->Killed());
        EXPECT_EQ(m.Health, health);
        w.Steps(2);
        EXPECT_EQ(w.Heads(), 0);
    }
}

TEST(GrimVaneHead, ASpinningHeadHurtsEachMonsterOfALineAndClosesAtTheWall) {
    W w;
    GrimVane& g = w.Gun();
    CActor* line[] = {&w.Target(4), &w.Target(4.6), &w.Target(5.2)};
    w.Wall(12);
    double health[3];
    for (int i = 0; i < 3; ++i) health[i] = line[i]->Health;
    g.AltFire(true, true);
    GrimHead* h = w.FlyingHead();
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < 30 && !h->_back; ++i) w.Steps(1);
    ASSERT_TRUE(h->_back);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double lost = health[i] - line[i]->Health;
        EXPECT_GE(lost, W::kSpinDamage);
        // A monster may be struck on more than one frame, so the loss need not be a single hit but
        // must be a whole number of hits: with a damage of 20, a loss of 40 passes and one of 30
        // fails.
        EXPECT_EQ(std::fmod(lost, W::kSpinDamage), 0);
    }
    // It turned back at the wall, not at the monsters: it went past them.
    EXPECT_GT(w.eng.GetPosition(h->_Entity).z, 6);
    EXPECT_FALSE(h->StuckInLevel);
}

TEST(GrimVaneHead, ABodyGivesItemsEveryNHitsUpToItsMostButNeverABossOrOnLucifersLevel) {
    // Items fall on hits 3 and 6 for a body killed by a rocket, and one hit later, on 4 and 7, for
    // a body killed by the head. Hit 9 adds nothing in the first row because two items are the
    // most a body gives. In the third row disableFreeze is what makes the body a boss.
    struct Case {
        const char* name;
        std::string actorLines;
        bool lucifer;
        std::optional<int> diedBy;
        std::vector<int> itemsAfterHit;  // the count of items after each hit
    } cases[] = {
        {"killed by a rocket", "", false, AttackTypes::Rocket, {0, 0, 1, 1, 1, 2, 2, 2, 2}},
        {"killed by the head", "", false, AttackTypes::Grimvane, {0, 0, 0, 1, 1, 1, 2, 2, 2}},
        {"a boss", "o.disableFreeze = true\n", false, AttackTypes::Rocket, {0, 0, 0, 0}},
        {"on the final level", "", true, AttackTypes::Rocket, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        W w;
        GrimVane& g = w.Gun();
        CActor& body = w.Target(3, 0, c.actorLines);
        body._died = true;
        body._enabledRD = true;
        body._diedByAttackType = c.diedBy;
        // An object of this name in the registry is what marks the final level.
        if (c.lucifer) w.s->GObjects.Add("Lucifer_001", std::make_unique<CObject>());
        for (std::size_t i = 0; i < c.itemsAfterHit.size(); ++i) {
            g.AltFire(true, false);
            // The head must be home before the next press, which would otherwise recall it and add
            // no new hit.
            ASSERT_TRUE(UntilHeadBack(w, g));
            int items = 0;
            w.s->GObjects.Elements([&](const CObject& o) { items += o.BaseObj == "Coin.CItem" && !o.Killed(); });
            EXPECT_EQ(items, c.itemsAfterHit[i]) << "after hit " << i + 1;
        }
    }
}

TEST(GrimVaneHead, AMissingDropTemplateIsSkippedWithALogLine) {
    // With a hit count of 1 a drop is due at once, so two hits are enough to reach the lookup of a
    // template that does not exist. The listed name gets ".CItem" added for that lookup, as the
    // log line shows.
    W w("", "o.ThrowItemFromBody = {\"NoSuchThing\"}\no.ThrowItemFromBodyHitCount = 1\n");
    GrimVane& g = w.Gun();
    CActor& body = w.Target(3);
    body._died = true;
    body._enabledRD = true;
    for (int i = 0; i < 2; ++i) {
        g.AltFire(true, false);
        ASSERT_TRUE(UntilHeadBack(w, g));
    }
    EXPECT_TRUE(w.Logged("no item NoSuchThing.CItem"));
}

TEST(GrimVaneRotor, TheRotorSpinsUpHurtsWhatItTouchesAndSlowsDown) {
    struct Case {
        // The weapon modifier doubles the rotor's damage; Quad changes nothing here, though it
        // multiplies the head's by four.
        bool modifier, quad;
        double damage;
    } cases[] = {{false, false, W::kKnifeDamage}, {true, false, 2 * W::kKnifeDamage}, {false, true, W::kKnifeDamage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modifier << c.quad);
        W w;
        GrimVane& g = w.Gun();
        w.P().HasWeaponModifier = c.modifier;
        w.P().HasQuad = c.quad;
        CActor& m = w.Target(1.5);
        const double health = m.Health;
        g.Fire(true);
        EXPECT_EQ(g._ComboDelay, GrimVane::kComboDelay);
        EXPECT_EQ(g.Animation, "rozkrecenie");
        EXPECT_EQ(g._ActionState, "Fire");
        EXPECT_EQ(w.P().State, 11);
        EXPECT_TRUE(g.LoopPlaying(GrimVane::LoopRotor));
        g.OnUpdate();
        EXPECT_EQ(m.Health, health - c.damage);
        ASSERT_FALSE(w.eng.Rigid().Hits().empty());
        EXPECT_EQ(w.eng.Rigid().Hits().back().impulse, (Vec3{0, 0, W::kKnifeImpulse}));
        EXPECT_GE(w.Heard("GrimVane/rotor_hit_enemy"), 1);

        // ShotTimeOut is set high so that a value below 0 ten frames later shows the end of the
        // slow-down resetting it, not a countdown running out.
        g.ShotTimeOut = 50;
        g.OnFinishFire("Fire");
        EXPECT_EQ(w.Sent("GrimVane.FinishFireSFX"), 1);
        EXPECT_EQ(g.Animation, "zwolnienie");
        EXPECT_EQ(w.P().State, 1);
        EXPECT_FALSE(g.LoopPlaying(GrimVane::LoopRotor));
        // When the slow-down ends the weapon is ready at once and idles.
        w.Steps(10);
        EXPECT_LT(g.ShotTimeOut, 0);
        EXPECT_EQ(g.Animation, "idle");
    }
}

TEST(GrimVaneRotor, TheComboFliesOnTheFifteenthStepOfTheRotorNotBefore) {
    W w;
    GrimVane& g = w.Gun();
    w.Hold(Actions::Fire | Actions::AltFire);
    g.Fire(true);
    // The delay is counted in pairs of OnUpdate and ComboCheck: fourteen pairs launch nothing and
    // the fifteenth launches.
    for (int step = 1; step <= 14; ++step) {
        g.OnUpdate();
        g.ComboCheck();
        ASSERT_EQ(w.Heads(), 0) << "step " << step;
    }
    g.OnUpdate();
    g.ComboCheck();
    ASSERT_EQ(w.Heads(), 1);
    EXPECT_TRUE(g._spinning);
    EXPECT_TRUE(w.FlyingHead()->_spinning);
    EXPECT_EQ(w.P().State, 13);
    EXPECT_FALSE(g._fire);
    EXPECT_TRUE(g._altfire);
    // The launch stopped the rotor's loop; the rotor's stop message was never sent.
    EXPECT_FALSE(g.LoopPlaying(GrimVane::LoopRotor));
    EXPECT_EQ(w.Sent("GrimVane.FinishFireSFX"), 0);
}

TEST(GrimVaneRotor, AJamStopsTheRotorAndSendsTheHeadBack) {
    W w;
    GrimVane& g = w.Gun();
    g.Fire(true);
    // Fire leaves the animation on "rozkrecenie", so the test moves it on to "obrot" without
    // waiting for frames.
    g.ForceAnim("obrot", true);
    w.P()._jammed = 10;
    g.OnUpdate();
    EXPECT_EQ(w.Sent("GrimVane.FinishFireSFX"), 1);

    W h;
    GrimVane& hg = h.Gun();
    hg.AltFire(true, false);
    // The pointer is taken before the update, because hg.Head() gives null once the jam has cut
    // the link.
    GrimHead* head = h.FlyingHead();
    h.P()._jammed = 10;
    hg.OnUpdate();
    EXPECT_TRUE(head->_back);
    EXPECT_EQ(h.Sent("GrimVane.BackHeadSFX"), 1);
    // The weapon is free at once while the old head flies back alone.
    EXPECT_EQ(hg._grimHeadEntity, NoEntity);
    EXPECT_EQ(hg.Head(), nullptr);
}

TEST(GrimVaneRay, ACrossingMonsterIsHurtOnAboutHalfTheStepsWhileTheViewHoldsTheHead) {
    W w;
    GrimVane& g = w.Gun();
    w.Wall(12);
    g.AltFire(true, false);
    w.Steps(15);
    ASSERT_TRUE(g.RayActive());
    CActor& m = w.Target(6);
    m.Health = 1e6;
    const Vec3 eye = w.Eye();
    // Steps are made by OnUpdate alone, with the weapon put back at the eye before each one. The
    // hits are the health lost divided by the damage of one hit, so 2000 lost at 10 a hit makes
    // 200.
    auto hits = [&](int steps) {
        const double before = m.Health;
        for (int i = 0; i < steps; ++i) {
            w.eng.Entity().SetPosition(g._Entity, eye);
            g.OnUpdate();
        }
        return static_cast<int>(std::lround((before - m.Health) / W::kRayDamage));
    };
    const int held = hits(400);
    // A hit on about half of the 400 steps means about 200; the bounds leave 50 on either side for
    // chance.
    EXPECT_GT(held, 150);
    EXPECT_LT(held, 250);
    // Turning the view off the head ends the hits; with the weapon modifier the ray hurts the
    // monster even so.
    w.P().ForwardVector = {1, 0, 0};
    EXPECT_EQ(hits(100), 0);
    w.P().HasWeaponModifier = true;
    EXPECT_GT(hits(100), 20);
}

TEST(GrimVaneRay, TheBeamShowsToTheHeadAndAWallBetweenHidesIt) {
    W w;
    GrimVane& g = w.Gun();
    w.Wall(12);
    g.AltFire(true, false);
    w.Steps(15);
    // BeginFrame empties the list of strips, so what is found after it comes from the Render that
    // follows.
    w.eng.Billboards().BeginFrame();
    w.eng.Entity().SetPosition(g._Entity, w.Eye());
    g.Render(1.0 / 30);
    ASSERT_EQ(w.eng.Billboards().Strips().size(), 1u);
    EXPECT_EQ(w.eng.Billboards().Strips()[0].material, "particles/trailgrimvane");
    EXPECT_EQ(w.eng.Billboards().Strips()[0].width, 0.1);
    EXPECT_TRUE(g.LoopPlaying(GrimVane::LoopElectro));
    EXPECT_NE(g._fx, NoEntity);

    // The box fills z 6 to 6.5, between the eye and the head at the wall at 12, and so cuts the
    // line of sight.
    w.MapLine("box -5 -5 6 10 10 0.5");
    w.eng.Billboards().BeginFrame();
    w.eng.Entity().SetPosition(g._Entity, w.Eye());
    g.Render(1.0 / 30);
    EXPECT_TRUE(w.eng.Billboards().Strips().empty());
    EXPECT_FALSE(g.LoopPlaying(GrimVane::LoopElectro));
    EXPECT_FALSE(g.LoopPlaying(GrimVane::LoopShock));
    EXPECT_EQ(g._fx, NoEntity);
}

TEST(GrimVaneEffects, TheHeadComesBackToTheSlotOneWeaponWhateverIsCurrent) {
    W w;
    GrimVane& g = w.Gun();
    g.AltFire(true, false);
    // Slot 5 becomes current to show that the message finds the weapon by its slot and not by what
    // the hero holds.
    ASSERT_NE(w.P().AddWeapon(5), nullptr);
    w.P()._CurWeaponIndex = 5;
    const Value args[] = {static_cast<double>(w.P()._Entity)};
    GrimVane::BackHeadSFX(*w.s, args);
    EXPECT_EQ(g.Head(), nullptr);
    EXPECT_FALSE(g._spinning);
    EXPECT_EQ(g._grimHeadEntity, NoEntity);
    EXPECT_EQ(g.Animation, "back");
    EXPECT_EQ(w.P().State, 1);
    // An entity of no player only plays the sound there.
    const EntityHandle stranger = w.eng.Entity().Create(ETypes::Model, "m", "", 1);
    const Value other[] = {static_cast<double>(stranger)};
    GrimVane::BackHeadSFX(*w.s, other);
    GrimVane::StartFireSFX(*w.s, other);
    EXPECT_EQ(w.Heard("head_reload"), 2);
    EXPECT_EQ(w.Heard("rotor_start"), 1);
}

TEST(GrimVaneEffects, PuttingTheWeaponAwaySendsTheHeadBackAndANewOneMayFlyAtOnce) {
    W w;
    GrimVane& g = w.Gun();
    w.Wall(6);
    g.AltFire(true, false);
    w.Steps(15);
    GrimHead* old = w.FlyingHead();
    ASSERT_NE(old, nullptr);
    // The second call finds no head linked to the weapon, so BackHeadSFX is sent once for the two
    // calls.
    g.OnChangeWeapon();
    g.OnChangeWeapon();
    EXPECT_TRUE(old->_back);
    EXPECT_EQ(w.Sent("GrimVane.BackHeadSFX"), 1);
    EXPECT_EQ(w.P().State, 1);
    EXPECT_EQ(g.Animation, "idle");
    g.AltFire(true, false);
    // No frame has run since the change, so the old head is still there beside the new one.
    EXPECT_EQ(w.Heads(), 2);
}

TEST(GrimVaneTunables, SpeedsAndRangesOutOfBoundsKeepTheirDefaultsAndEveryHeadComesBack) {
    const std::string bad[] = {"GrimHeadSpeed = 0, GrimHeadBackSpeed = 0, ",
                               "GrimHeadSpeed = 1e30, GrimHeadRange = -5, ",
                               "GrimHeadSpinningSpeed = -2, GrimHeadRange = 1e300, GrimRayTolerance = -1, "};
    for (const std::string& extra : bad) {
        SCOPED_TRACE(extra);
        W w(extra);
        GrimVane& g = w.Gun();
        g.AltFire(true, false);
        EXPECT_TRUE(w.Logged("refused"));
        const GrimHead* h = w.FlyingHead();
        ASSERT_NE(h, nullptr);
        const Vec3 v = w.eng.Entity().GetVelocity(h->_Entity);
        EXPECT_TRUE(Finite(v));
        EXPECT_GT(v.z, 0);
        EXPECT_LE(h->Range, 1000);
        EXPECT_GT(h->BackSpeed, 0);
        // Three thousand frames are allowed, ten times the usual, since the range may be as long
        // as 1000.
        ASSERT_TRUE(UntilHeadBack(w, g, 3000));
        EXPECT_EQ(w.Heads(), 0);
    }
    // NaN and infinity are put straight into the tunables, and both must fall back to the values
    // of a default-made GrimVaneTunables.
    WeaponTunables t;
    t.Numbers = {{"GrimHeadSpeed", std::numeric_limits<double>::quiet_NaN()},
                 {"GrimHeadBackSpeed", std::numeric_limits<double>::infinity()}};
    const GrimVaneTunables r = GrimVaneTunables::Read(t, nullptr, "t");
    EXPECT_EQ(r.GrimHeadSpeed, GrimVaneTunables{}.GrimHeadSpeed);
    EXPECT_EQ(r.GrimHeadBackSpeed, GrimVaneTunables{}.GrimHeadBackSpeed);
}

}  // namespace
}  // namespace grim::test

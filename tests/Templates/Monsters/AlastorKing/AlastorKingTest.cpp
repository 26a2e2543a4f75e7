// AlastorKing in its own arena (the bundled C6L10_Shadowland): the damage gate and the stun, the
// shockwave, the wall of fire, the readiness tests, the breath, the death, and bad data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/Game/CardProcesses.h"
#include "Templates/Items/KingItems.h"
#include "Templates/Monsters/AlastorKing/AlastorKing.h"
#include "Templates/Monsters/QuarryWorld.h"
#include "Templates/Monsters/StoneGolem/StoneGolem.h"
#include "stock/EarthQuake.h"

namespace grim::test {
namespace {

struct KingArena : QuarryWorld {
    // The goal is taken from the first custom state. An empty list throws, while a state of
    // another class leaves goal null, which is why the tests that use it assert it first.
    KingArena() : QuarryWorld("C6L10_Shadowland") {
        king = Find<AlastorKing>("AlastorKing");
        if (king) goal = dynamic_cast<GroundAttackAlastorB*>(king->_CustomAiStates.at(0).get());
    }
    // The number is simply put after two zeros, so this finds the golems 1 to 9.
    StoneGolem* Golem(int n) { return Find<StoneGolem>("Golem_00" + std::to_string(n)); }
    // Gives 0 also when no quake process exists yet, so a test can compare before and after
    // without caring whether one was ever started.
    std::size_t Quakes() {
        auto* q = dynamic_cast<EarthQuake*>(s.Game._EarthQuakeProc.get());
        return q ? q->Quakes().size() : 0;
    }
    // The default type is a close blow, so a test that is about who strikes need not name a type.
    void Hit(CObject* attacker, double damage, int type = AttackTypes::AIClose) {
        king->OnDamage({damage, attacker, type});
    }
    // Places the player's pawn and his ground point, as a step would leave them.
    void PlacePlayer(Vec3 ground) {
        // The pawn's entity stands 1.8 above the ground point. Both are written because no step
        // runs to work one out from the other.
        CPlayer& p = *s.Player.get();
        eng.Entity().SetPosition(p._Entity, Add(ground, {0, 1.8, 0}));
        p._groundx = ground.x, p._groundy = ground.y, p._groundz = ground.z;
        // Stood on the ground: no physics step has run since the move to say so.
        if (auto* pawn = eng.Store().Find(p._Entity); pawn && pawn->po) pawn->po->grounded = true;
    }
    // Matches the name together with its bracket at the start of the line, so longer names do not
    // slip in. The order of the log is kept.
    std::vector<std::string> CallsOf(const std::string& name) {
        std::vector<std::string> out;
        for (const std::string& l : eng.CallLog().Lines())
            if (l.rfind(name + "(", 0) == 0) out.push_back(l);
        return out;
    }
    AlastorKing* king = nullptr;
    GroundAttackAlastorB* goal = nullptr;
};

// ---- the damage gate ----

TEST(AlastorKingDamage, OnlyGolemsOrAStunnedAnimationLetDamageThrough) {
    // The last three fields are independent results: health lost, an earthquake added, and a stun
    // left waiting in _gotDamage.
    struct Case {
        const char* name;
        const char* attacker;  // "player", "golem", "none", "self"
        bool stunned;
        bool hurts, quakes, pending;
    };
    const Case cases[] = {
        {"the player, not stunned", "player", false, false, false, false},
        {"an ownerless blast, not stunned", "none", false, false, false, false},
        {"its own stomp, even stunned", "self", true, false, false, false},
        {"a golem, not stunned", "golem", false, true, true, true},
        {"the player while stunned", "player", true, true, false, false},
        {"an ownerless blast while stunned", "none", true, true, false, false},
        {"a golem while stunned: damage, no quake, no new stun", "golem", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KingArena w;
        ASSERT_TRUE(w.king && w.s.Player);
        CObject* who = nullptr;
        if (std::string(c.attacker) == "player") who = w.s.Player.get();
        if (std::string(c.attacker) == "golem") who = w.Golem(1);
        if (std::string(c.attacker) == "self") who = w.king;
        // The name of the animation alone makes the king count as stunned; no mode or timer has to
        // be set.
        if (c.stunned) w.king->Animation = "stuned";
        const double before = w.king->Health;
        // Counted before the hit, because what matters is whether this hit adds a quake.
        const std::size_t quakes = w.Quakes();
        w.Hit(who, 50);
        EXPECT_EQ(w.king->Health < before, c.hurts);
        EXPECT_EQ(w.Quakes() > quakes, c.quakes);
        // An empty _gotDamage counts as no stun waiting.
        EXPECT_EQ(w.king->_gotDamage.value_or(false), c.pending);
    }
}

// The first golem hit brings the quake and marks the stun; the two after it take health but add no
// quake while the mark is set. Three times 10 from 1500 leaves 1470.
TEST(AlastorKingDamage, SeveralGolemHitsGiveOneQuakeAndOneStunThatKillsOnlyAwakeGolems) {
    KingArena w;
    ASSERT_TRUE(w.king && w.goal);
    StoneGolem* awake = w.Golem(1);
    StoneGolem* asleep = w.Golem(2);
    awake->WakeUp();
    const std::size_t quakes = w.Quakes();
    for (int i = 0; i < 3; ++i) w.Hit(awake, 10);
    EXPECT_EQ(w.Quakes(), quakes + 1);
    EXPECT_DOUBLE_EQ(w.king->Health, 1470);
    // A mode that is playing holds the stun back; once it ends, no laugh is drawn: the stun comes.
    w.goal->_mode = KingMode::Fireballs;
    // The goal's mode and the animation have to agree for the attack to count as running.
    w.king->SetAnim("atak_fireballs", false);
    w.king->_rotatingWithAnim = false;
    w.goal->OnUpdate(*w.king->Brain());
    EXPECT_EQ(w.king->Animation, "atak_fireballs");
    EXPECT_TRUE(w.king->_gotDamage.value_or(false));
    // Ends the animation by hand. The next update then uses up the waiting stun, clears the mark
    // and kills the golem that was awake, while the sleeping one is spared.
    w.king->_isAnimating = false;
    w.goal->OnUpdate(*w.king->Brain());
    EXPECT_EQ(w.king->Animation, "stuned");
    EXPECT_EQ(w.goal->_mode, KingMode::Stuned);
    EXPECT_FALSE(w.king->_gotDamage);
    EXPECT_TRUE(awake->_died);
    EXPECT_FALSE(asleep->_died);
    EXPECT_GT(asleep->Health, 0);
    // Stunned, the player's shots hurt it.
    w.Hit(w.s.Player.get(), 100);
    // 1470 less the full 100: stunned, the player's shot is neither refused nor reduced.
    EXPECT_DOUBLE_EQ(w.king->Health, 1370);
}

// This damage has no owner and the king is not stunned, so the gate would normally refuse it. The
// OutOfLevel type goes round the gate, clears both boss bar values and starts the end process
// itself, with no demon effect.
TEST(AlastorKingDamage, OutOfTheLevelItEndsTheLevelAtOnceWithoutDemonMode) {
    KingArena w;
    ASSERT_TRUE(w.king);
    // The bar has to be there first, or finding it cleared below would prove nothing.
    ASSERT_TRUE(w.s.Game.MegaBossHealth);
    w.Hit(nullptr, 99999, AttackTypes::OutOfLevel);
    EXPECT_TRUE(w.king->_died);
    EXPECT_FALSE(w.s.Game.MegaBossHealth);
    EXPECT_FALSE(w.s.Game.MegaBossHealthMax);
    EXPECT_EQ(w.Count("EndLevel.CProcess"), 1);
    EXPECT_FALSE(w.king->_demonfx);
}

// ---- the shockwave ----

TEST(AlastorKingShockwave, PushesAGroundedPlayerInRangeAndBlastsWithAStickyBombOf200) {
    for (bool flying : {false, true}) {
        SCOPED_TRACE(flying ? "already flying" : "on the ground");
        KingArena w;
        ASSERT_TRUE(w.king && w.s.Player);
        CPlayer& p = *w.s.Player.get();
        // High enough for the player to outlive the blast, so his loss can be measured.
        p.Health = 1000;
        const Vec3 g = w.king->Ground();
        // The push and the blast both start 5 below the king's ground point.
        const Vec3 V = Sub(g, {0, 5, 0});
        w.PlacePlayer({g.x + 5, g.y, g.z});
        StoneGolem* golem = w.Golem(1);
        golem->WakeUp();
        // The golem's entity and its ground fields are both moved, 2 to the side of the king and
        // so well within the blast.
        w.eng.Entity().SetPosition(golem->_Entity, {g.x - 2, g.y, g.z});
        golem->_groundx = g.x - 2, golem->_groundy = g.y, golem->_groundz = g.z;
        // Must come before the shockwave, which leaves the speed of a player already in the air as
        // it is.
        if (flying) w.eng.Impact().PO_SetPlayerFlying(p._Entity, 1);
        const Vec3 before = w.eng.Entity().GetVelocity(p._Entity);
        w.king->Shockwave();
        const Vec3 v = w.eng.Entity().GetVelocity(p._Entity);
        if (flying) {
            EXPECT_EQ(v, before);
        } else {
            EXPECT_DOUBLE_EQ(w.eng.Impact().BodyOf(p._Entity)->flyingFor, 0.3);
            // The push is 14 along the ground and 1.2 times 14 upward, both scaled by one drawn
            // factor. Taking the factor back out of the height allows an exact check of x: for a
            // factor of 1 the speed is (14, 16.8, 0).
            const double k = v.y / (1.2 * 14);
            EXPECT_GE(k, 0.9);
            EXPECT_LE(k, 1.1);
            EXPECT_NEAR(v.x, 14 * k, 1e-9);  // the unit vector from V to the player is +x
            EXPECT_NEAR(v.z, 0, 1e-9);
        }
        const auto blasts = w.CallsOf("Explosion2");
        ASSERT_FALSE(blasts.empty());
        EXPECT_THAT(blasts.back(), ::testing::EndsWith(",3000,16,nil,15,200)"));
        EXPECT_THAT(blasts.back(), ::testing::StartsWith("Explosion2(" + FormatNumber(V.x) + "," + FormatNumber(V.y)));
        EXPECT_LT(p.Health, 1000);             // the player's own rules (armour, difficulty) weigh the 200
        EXPECT_DOUBLE_EQ(golem->Health, 400);  // a sticky bomb that is not the player's is halved
    }
}

// ---- the wall of fire ----

TEST(AlastorKingWall, NinePartsOwnedByTheBossRunAheadAndTheWingTimerStops) {
    KingArena w;
    ASSERT_TRUE(w.king);
    AlastorKing& k = *w.king;
    // Starts the timer that sets the wings alight; Firewall must later stop it and put out the
    // flames already burning.
    k.BurnWings();
    EXPECT_TRUE(k.HasTimers());
    w.Steps(15);
    const int wings = w.Effects("king_wing_fire");
    EXPECT_GE(wings, 1);
    // Counted beforehand, so the check below is for nine more parts, whatever the arena held.
    const int before = w.Count("WallPart.CItem");
    k.Firewall();
    EXPECT_EQ(w.Effects("king_wing_fire"), 0);
    // H is the way the king faces and Q lies a quarter turn from it, so the parts can be measured
    // along the wall whatever his angle is.
    const Vec3 H{std::sin(k.angle), 0, std::cos(k.angle)};
    const Vec3 Q{std::sin(k.angle + M_PI / 2), 0, std::cos(k.angle + M_PI / 2)};
    // The wall's origin is 14 ahead of the king and 1 below his ground point.
    const Vec3 base = Add(Add(k.Ground(), grim::Scale(H, 14)), {0, -1, 0});
    std::vector<double> offsets;
    w.s.GObjects.Elements([&](CObject& o) {
        auto* part = dynamic_cast<WallPart*>(&o);
        if (!part) return;
        EXPECT_EQ(part->ObjOwner.get(), &k);
        const Vec3 v = w.eng.Entity().GetVelocity(part->_Entity);
        EXPECT_NEAR(Length(Sub(v, grim::Scale(H, 22))), 0, 1e-9);
        // The projection on Q gives the part's place along the wall, rounded to drop floating
        // point dust.
        offsets.push_back(std::round(Dot(Sub(w.eng.Entity().GetPosition(part->_Entity), base), Q)));
    });
    EXPECT_EQ(w.Count("WallPart.CItem"), before + 9);
    // Steps of 4 from -12: -12 + 8 * 4 = 20. The wall is not centred on the king, and the list is
    // compared in the order in which the parts are found.
    EXPECT_THAT(offsets, ::testing::ElementsAre(-12, -8, -4, 0, 4, 8, 12, 16, 20));
    EXPECT_EQ(w.Bound("alastor_firewall-loop"), 1);
    // No wing catches fire after the wall: the timer is gone.
    w.Steps(10);
    EXPECT_EQ(w.Effects("king_wing_fire"), 0);
}

// ---- readiness ----

TEST(AlastorKingGoal, AnUsedAttackIsReadyAgainNoSoonerThanTwoIntervalsAfter) {
    KingArena w;
    ASSERT_TRUE(w.king && w.goal);
    CAiBrain& b = *w.king->Brain();
    GroundAttackAlastorB& g = *w.goal;
    // An answer of yes also books the attack. At 50 the mark moves to 50 + 9 plus a drawn 0 to
    // 1.8, so between 59 and 60.8. The next yes needs another 9 on top, which makes at least two
    // intervals from the first.
    g.TimeBetweenWall = 9;
    g.lastTimeWall = -100;
    b._currentTime = 50;
    ASSERT_TRUE(g.CanWall(b));
    EXPECT_GE(g.lastTimeWall, 59);
    EXPECT_LE(g.lastTimeWall, 59 + 1.8);
    // A hundredth of a second either side of the limit, worked out from the mark that was really
    // drawn.
    b._currentTime = g.lastTimeWall + 9 - 0.01;
    EXPECT_FALSE(g.CanWall(b));
    b._currentTime = g.lastTimeWall + 9 + 0.01;
    EXPECT_TRUE(g.CanWall(b));
    // The golem search only tests.
    g.lastTimeShock = 10, g.TimeBetweenShock = 4;
    b._currentTime = 20;
    EXPECT_TRUE(g.CanShock(b));
    // Unlike CanWall, a yes from CanShock leaves its mark alone, so it can be asked repeatedly
    // without using up the attack.
    EXPECT_DOUBLE_EQ(g.lastTimeShock, 10);
}

// The marks are drawn around the start time of 30: fireballs up to 2 later, zieje 2 to 5 earlier,
// the wall 3 to 6 later. The shock's -100 lies so far back that its interval has already passed.
TEST(AlastorKingGoal, StartingSetsTheMarksWithinTheirRanges) {
    KingArena w;
    ASSERT_TRUE(w.king && w.goal);
    CAiBrain& b = *w.king->Brain();
    b._currentTime = 30;
    w.goal->OnInit(b);
    EXPECT_TRUE(w.goal->active);
    EXPECT_GE(w.goal->lastTimeFireball, 30);
    EXPECT_LE(w.goal->lastTimeFireball, 32);
    EXPECT_GE(w.goal->lastTimeZieje, 25);
    EXPECT_LE(w.goal->lastTimeZieje, 28);
    EXPECT_GE(w.goal->lastTimeWall, 33);
    EXPECT_LE(w.goal->lastTimeWall, 36);
    EXPECT_DOUBLE_EQ(w.goal->lastTimeShock, -100);
    EXPECT_DOUBLE_EQ(w.goal->TimeBetweenWall, 9);
    EXPECT_EQ(w.king->Animation, "idle1");
}

// ---- the breath ----

TEST(AlastorKingBreath, HurtsThePlayerInItsPathAtMostOnceInTenSeconds) {
    KingArena w;
    ASSERT_TRUE(w.king && w.s.Player);
    AlastorKing& k = *w.king;
    CAiBrain& b = *k.Brain();
    CPlayer& p = *w.s.Player.get();
    p.Health = 1000;
    const Vec3 g = k.Ground();
    // 15 straight ahead along the king's own facing, so the player is in the breath whatever the
    // arena's start angle is.
    w.PlacePlayer(Add(g, grim::Scale(Vec3{std::sin(k.angle), 0, std::cos(k.angle)}, 15)));
    k.StartFlame();
    ASSERT_NE(k._flameFX, NoEntity);
    struct Step {
        double now;
        bool hurts;
    };
    // Not before the brain's clock passes 10 s; then once in every 10 s.
    const Step steps[] = {{5, false}, {10.5, true}, {15, false}, {20.4, false}, {20.6, true}};
    // The hit at 10.5 starts the wait. 15 and 20.4 come 4.5 and 9.9 seconds after it and do
    // nothing; 20.6 comes 10.1 after and hurts again.
    for (const Step& s : steps) {
        const double before = p.Health;
        b._currentTime = s.now;
        k.CheckDamageFromFlame();
        EXPECT_EQ(p.Health < before, s.hurts) << "at " << s.now;
    }
    EXPECT_DOUBLE_EQ(k._lastDamageFromFire, 20.6);
    // Out of the breath's path it hurts nothing.
    w.PlacePlayer(Add(g, {0, 0, -40}));
    // 19.4 seconds after the last burn, so the wait is over and it is the player's place alone
    // that spares him.
    b._currentTime = 40;
    const double before = p.Health;
    k.CheckDamageFromFlame();
    EXPECT_DOUBLE_EQ(p.Health, before);
    k.EndFlame();
    EXPECT_EQ(k._flameFX, NoEntity);
    k.EndFlame();  // a second end does nothing
}

// ---- the death ----

TEST(AlastorKingDeath, ClearsTheCompassLiftsTheBodyAndStartsDemonModeAtTheFirstDeathStep) {
    KingArena w;
    ASSERT_TRUE(w.king);
    AlastorKing& k = *w.king;
    // Without the stun the gate would refuse the player's hit, and the king would not die.
    k.Animation = "stuned";
    w.Hit(w.s.Player.get(), 99999);
    ASSERT_TRUE(k._died);
    EXPECT_THAT(w.s.Game._BossCompassIcon, ::testing::Each(std::string()));
    // The check of all icons would also pass on an empty list, so the size of 7 is checked too.
    EXPECT_EQ(w.s.Game._BossCompassIcon.size(), 7u);
    EXPECT_EQ(w.eng.Entity().GetVelocity(k._Entity), (Vec3{0, 4, 0}));
    // The bar stays: only the out-of-level guard clears it.
    EXPECT_TRUE(w.s.Game.MegaBossHealthMax);
    // One step is enough for demon mode to begin; the end process must not exist yet.
    w.Steps(1);
    auto* demon = dynamic_cast<DemonFX*>(k._demonfx.get());
    ASSERT_TRUE(demon);
    EXPECT_DOUBLE_EQ(demon->EffectTime, 10);
    EXPECT_EQ(w.Count("EndLevel.CProcess"), 0);
    EXPECT_FALSE(w.s.Game.EndOfLevelActive);
    // Ten seconds at 30 steps a second, the effect time checked above.
    w.Steps(300);
    EXPECT_TRUE(w.s.Game.EndOfLevelActive);  // the end process ran (and removed itself)
}

// ---- bad data ----

TEST(AlastorKingBadData, AnUpwardSpeedThatIsNoNumberIsLoggedAndGivesNone) {
    KingArena w;
    ASSERT_TRUE(w.king);
    AlastorKing& k = *w.king;
    // The tunables were read when the king was made, so they have to be read again for the spoiled
    // value to count.
    k.SetField("velocityUpOnDeath", std::numeric_limits<double>::quiet_NaN());
    k.ReadTunables();
    EXPECT_TRUE(w.LogHas("velocityUpOnDeath is no finite number"));
    // An ownerless hit gets through while he is stunned, so this one can kill him.
    k.Animation = "stuned";
    w.Hit(nullptr, 99999);
    ASSERT_TRUE(k._died);
    const Vec3 v = w.eng.Entity().GetVelocity(k._Entity);
    EXPECT_TRUE(Finite(v));
    // The bad value gives an upward speed of 0 instead of reaching the body as a NaN.
    EXPECT_DOUBLE_EQ(v.y, 0);
}

TEST(AlastorKingBadData, ALevelWithoutArenaCentreLogsOnceAndUsesTheStartPoint) {
    KingArena w;
    ASSERT_TRUE(w.king);
    // With the marker gone, ArenaCentre falls back to the king's start point (0, 0, -30).
    w.s.GObjects.ToKill(w.s.GObjects.Find("arenaCentre"));
    const Vec3 c = w.king->ArenaCentre();
    EXPECT_EQ(c, (Vec3{0, 0, -30}));
    // Asked again for the sake of the log: the answer is needed often, but the warning may appear
    // just once.
    w.king->ArenaCentre();
    int lines = 0;
    for (const std::string& l : w.eng.LogLines()) lines += l.find("no arenaCentre") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(AlastorKingBadData, MissingTemplatesAreLoggedAndMakeNothing) {
    KingArena w;
    ASSERT_TRUE(w.king);
    // Declared before the replacement because the lambda refers to it. Replace hands back the
    // former function, and the lambda passes all keys except the three missing ones on to it.
    std::function<std::unique_ptr<CObject>(std::string_view)> previous;
    previous = w.s.Templates.CloneTemplateSlot.Replace([&](std::string_view key) -> std::unique_ptr<CObject> {
        if (key == "WallPart.CItem" || key == "KingFireball.CItem" || key == "StoneGolem.CActor") return nullptr;
        return previous(key);
    });
    // The arena already has golems, so the check is that their number stays the same and not that
    // it is 0.
    const int golems = w.Count("StoneGolem.CActor");
    w.king->Firewall();
    w.king->FireballCreate();
    const Value at[] = {3.0, 0.0, 4.0};
    // Three numbers make up the place for a new golem. With its template missing, the call must
    // log the name and create nothing.
    w.s.Lev->CallMethod("Respawn", at);
    EXPECT_EQ(w.Count("WallPart.CItem"), 0);
    EXPECT_EQ(w.Count("KingFireball.CItem"), 0);
    EXPECT_EQ(w.Count("StoneGolem.CActor"), golems);
    EXPECT_TRUE(w.LogHas("no WallPart.CItem template"));
    EXPECT_TRUE(w.LogHas("no fireball template"));
    EXPECT_TRUE(w.LogHas("StoneGolem.CActor"));
}

}  // namespace
}  // namespace grim::test

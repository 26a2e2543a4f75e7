// Golden-card uses (effects by row, uses and refusal, icons), slow motion through the engine's
// time multiplier, and demon mode with its weapon of slot 10.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Classes/CPlayer/CPlayer.h"
#include "Classes/CWeapon/CWeapon.h"
#include "HUD/MagicCards.h"
#include "Main/Game/CardProcesses.h"
#include "Main/LevelWorld.h"
#include "Templates/Items/Pickups.h"

namespace grim::test {
namespace {

// Tests golden cards, slow motion and demon mode against a headless engine. A test builds its own
// CardWorld, marks cards as selected, and starts a use either by calling the game directly or by
// pressing the player's action and running a frame. Time then moves on only by stepping fixed
// frames of 1/30 second, so fades and durations can be checked at exact moments. Results are read
// from the game's fields, the player, the engine's time multiplier and the list of sounds played.
constexpr double kFrame = 1.0 / 30;

// The weapon templates are registered before the player is created, and the player is then put on
// slot 2, the slot that the demon tests expect to get back. With withPlayer false there is no
// player at all, so such a test must not call P(), which dereferences the pointer.
struct CardWorld {
    explicit CardWorld(bool withPlayer = true) {
        w.eng.SetTimeMultiplier(1);
        S().Templates.Add("GrimVane.CWeapon", std::make_unique<CWeapon>());
        S().Templates.Add("Shotgun.CWeapon", std::make_unique<CWeapon>());
        S().Templates.Add("DemonGun.CWeapon", std::make_unique<CWeapon>());
        G().Active = true;
        G().Difficulty = 1;
        if (withPlayer) {
            G().CreatePlayerSP();
            P().WeaponChangeConfirmation(2);
        }
    }
    Session& S() { return *w.s; }
    CGame& G() { return w.s->Game; }
    CPlayer& P() { return *w.s->Player.get(); }
    void Select(const std::vector<int>& goldenRows) {
        // Rows and card indexes both count from 1, hence the two subtractions: row 2 reads
        // timeCards[1], and a card with index i sets CardsSelected[i - 1]. Calls add to the
        // selection and never clear it, and a row of 0 would read before the table.
        for (int row : goldenRows)
            G().CardsSelected[static_cast<std::size_t>(MagicCards().timeCards[row - 1].index - 1)] = true;
    }
    // The use of the cards and what the countdown does with it, as the player's action gives it.
    void UseCards() {
        // The action is held for exactly one frame and then released, so each call is one separate
        // press. That frame also passes on the clock, which matters to tests that count time from
        // here.
        w.eng.PressAction(Actions::UseCards);
        Frames(1);
        w.eng.ReleaseAction(Actions::UseCards);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) w.eng.RunFrame(*w.s, kFrame);
    }
    // Rounds instead of truncating, because a quotient such as 0.9 / kFrame may land just below 27
    // and a bare cast would then lose a frame.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }
    // Gives null both when no process runs and when it is of another type. Fetch it again after
    // stepping frames rather than keeping the pointer, since the process goes away when the effect
    // ends.
    PBulletTimeControler* SlowMotion() { return dynamic_cast<PBulletTimeControler*>(G()._BTimeProc.get()); }
    DemonFX* Demon() { return dynamic_cast<DemonFX*>(G()._DemonProc.get()); }
    // Counts exact name matches over everything the engine has recorded, so the result is a total
    // for the whole test and not for the last step.
    int Played(const std::string& name) const {
        int n = 0;
        for (const auto& p : w.eng.Sounds()) n += p.name == name;
        return n;
    }
    double Multiplier() { return w.eng.engine().inp->GetTimeMultiplier(); }

    LevelWorld w;
};

// Calls EnableGoldenCards directly and runs no frame, so each check sees the state just as the use
// begins.
TEST(GoldenCards, EachRowSetsItsEffect) {
    struct Case {
        const char* name;
        std::vector<int> rows;
        std::function<void(CardWorld&)> check;
    };
    // The last three cases fix the duration rule: 30 seconds without a duration card, 40 with row
    // 11, and 60 with rows 11 and 12 together.
    const Case cases[] = {
        {"row 2 reloads at half the time", {2}, [](CardWorld& c) { EXPECT_EQ(c.G().ReloadSpeedFactor, 0.5); }},
        {"rows 3 and 4 give a damage factor of 4", {3, 4}, [](CardWorld& c) { EXPECT_EQ(c.G().DamageFactor, 4); }},
        {"rows 5, 6 and 7",
         {5, 6, 7},
         [](CardWorld& c) {
             EXPECT_TRUE(c.G().ConfuseEnemies && c.G().PlayerNoDamage);
             EXPECT_EQ(c.G().PlayerDamageFactor, 0.5);
         }},
        {"rows 14 and 15", {14, 15}, [](CardWorld& c) { EXPECT_TRUE(c.G().NoAmmoLoss && c.G().WeakEnemies); }},
        {"row 13 gives the modifier for the use",
         {13},
         [](CardWorld& c) {
             // WeaponModCard records that the modifier came from the card, and the reset that
             // follows must take the modifier away again.
             EXPECT_TRUE(c.P().HasWeaponModifier && c.G().WeaponModCard);
             c.G().ResetGoldenCardsVars();
             EXPECT_FALSE(c.P().HasWeaponModifier);
         }},
        {"rows 11 and 12 last 60 seconds", {11, 12}, [](CardWorld& c) { EXPECT_EQ(c.G().GoldenEnabledLeft, 60); }},
        {"row 11 alone lasts 40", {11}, [](CardWorld& c) { EXPECT_EQ(c.G().GoldenEnabledLeft, 40); }},
        {"no duration card lasts 30", {2}, [](CardWorld& c) { EXPECT_EQ(c.G().GoldenEnabledLeft, 30); }},
    };
    for (const Case& c : cases) {
        // A fresh world for each case keeps the selection and effects of one row from leaking into
        // the next.
        CardWorld cw;
        cw.Select(c.rows);
        cw.G().EnableGoldenCards();
        EXPECT_TRUE(cw.G().GoldenEnabled) << c.name;
        EXPECT_EQ(cw.G().GoldenCardsUseCount, 1) << c.name;
        EXPECT_EQ(cw.Played("specials/bullet-time/bullet-time-start"), 1) << c.name;
        c.check(cw);
    }
}

// The counterpart of the row 13 case above: the player already has a modifier, so WeaponModCard
// stays false, the running counter keeps its 40, and the reset leaves the modifier in place.
TEST(GoldenCards, AModifierThePlayerHoldsIsNeitherTakenOverNorRemoved) {
    CardWorld cw;
    cw.P().HasWeaponModifier = true;
    cw.P()._WeaponModifierCounter = 40;
    cw.Select({13});
    cw.G().EnableGoldenCards();
    EXPECT_FALSE(cw.G().WeaponModCard);
    EXPECT_EQ(cw.P()._WeaponModifierCounter, 40);
    cw.G().ResetGoldenCardsVars();
    EXPECT_TRUE(cw.P().HasWeaponModifier);
}

// Health is raised to the capacity but never lowered: 40 becomes 150 with a capacity of 150, while
// 180 stays 180. Armour depends on the kind worn: with none the 5 points stay, and otherwise the
// ArmorAdd of the matching template replaces them.
TEST(GoldenCards, RebirthFillsHealthToTheCapacityAndArmourByItsKind) {
    struct Case {
        double health, capacity;
        int armorType;
        double wantHealth, wantArmor;
    };
    const Case cases[] = {
        {40, 100, ArmorTypes::None, 100, 5},
        {40, 150, ArmorTypes::Weak, 150, 50},
        {180, 150, ArmorTypes::Strong, 180, 200},
    };
    for (const Case& c : cases) {
        CardWorld cw;
        // These templates supply the 50 and 200 expected in the table, so they must be registered
        // before the card is used.
        auto weak = std::make_unique<ArmorItem>();
        weak->SetField("ArmorAdd", 50);
        cw.S().Templates.Add("ArmorWeak.CItem", std::move(weak));
        auto strong = std::make_unique<ArmorItem>();
        strong->SetField("ArmorAdd", 200);
        cw.S().Templates.Add("ArmorStrong.CItem", std::move(strong));
        cw.P().Health = c.health;
        cw.P().Armor = 5;
        cw.P().ArmorType = c.armorType;
        cw.G().HealthCapacity = c.capacity;
        cw.Select({17});
        cw.G().EnableGoldenCards();
        EXPECT_EQ(cw.P().Health, c.wantHealth);
        EXPECT_EQ(cw.P().Armor, c.wantArmor);
        EXPECT_EQ(cw.w.Console().size(), 1u);
    }
}

// The use still counts as started and the game's own SpeedFactor is set. Only the effects that
// need a player are left out, here the weapon modifier of row 13 and the demon of row 16.
TEST(GoldenCards, WithoutAPlayerTheEffectsOnThePlayerAreSkipped) {
    CardWorld cw(false);
    cw.Select({1, 13, 16, 17});
    cw.G().EnableGoldenCards();
    EXPECT_TRUE(cw.G().GoldenEnabled);
    EXPECT_EQ(cw.G().SpeedFactor, 1.5);
    EXPECT_FALSE(cw.G().WeaponModCard || cw.G().IsDemon);
}

// The speed factor of 1.5 turns 8 into 12, while the jump strength is divided by the same factor,
// from 0.7 to about 0.467. The reset must restore both.
TEST(GoldenCards, TheSpeedCardsJumpStrengthComesBackAtTheReset) {
    CardWorld cw;
    cw.P().PlayerSpeed = 8;
    cw.w.eng.SetPlayerSpeed(8, 0.7);
    cw.Select({1});
    cw.G().EnableGoldenCards();
    double speed = 0, jump = 0;
    cw.w.eng.GetPlayerSpeed(speed, jump);
    EXPECT_EQ(speed, 12);
    EXPECT_DOUBLE_EQ(jump, 0.7 / 1.5);
    cw.G().ResetGoldenCardsVars();
    cw.w.eng.GetPlayerSpeed(speed, jump);
    EXPECT_EQ(speed, 8);
    EXPECT_DOUBLE_EQ(jump, 0.7);
    // Slowed by poison, the player keeps the poison's speed.
    cw.G().GoldenCardsUseUnlimited = true;
    cw.P()._slowDown = true;
    // The poison's factor of 0.5 gives 8 * 0.5 = 4. Had the card's factor been applied as well,
    // the speed would be 6.
    cw.P()._poison = PoisonRecord{std::nullopt, std::nullopt, 0.5};
    cw.G().EnableGoldenCards();
    cw.w.eng.GetPlayerSpeed(speed, jump);
    EXPECT_EQ(speed, 4);
}

// EnableSilverCards turns the selected silver cards into the number of uses, so it has to run
// before the first press.
TEST(GoldenCards, SilverRowsNineAndTenGiveThreeUsesThenTheRefusal) {
    CardWorld cw;
    cw.G().CardsSelected[static_cast<std::size_t>(MagicCards().permCards[8].index - 1)] = true;
    cw.G().CardsSelected[static_cast<std::size_t>(MagicCards().permCards[9].index - 1)] = true;
    cw.G().EnableSilverCards();
    cw.Select({2});
    // GoldenCardsUseLeft goes 2, 1, 0 over the first three presses. Each use lasts 30 seconds, so
    // waiting 31 lets it expire before the next. The fourth press is judged after the loop: the
    // count stays at 3 and the refusal is heard once.
    for (int use = 1; use <= 4; ++use) {
        cw.UseCards();
        if (use <= 3) {
            EXPECT_TRUE(cw.G().GoldenEnabled) << use;
            EXPECT_EQ(cw.G().GoldenCardsUseLeft, 3 - use) << use;
            cw.Seconds(31);  // the use runs out in real time
            EXPECT_FALSE(cw.G().GoldenEnabled) << use;
        }
    }
    EXPECT_EQ(cw.G().GoldenCardsUseCount, 3);
    EXPECT_EQ(cw.Played("misc/card-cannot_use"), 1);
}

TEST(GoldenCards, TheRefusalShowsRedIconsForOneSecond) {
    CardWorld cw;
    cw.G().GoldenCardsUseLeft = 0;
    cw.Select({2, 3});
    cw.UseCards();
    EXPECT_EQ(cw.Played("misc/card-cannot_use"), 1);
    EXPECT_EQ(cw.Played("specials/bullet-time/bullet-time-start"), 0);
    EXPECT_FALSE(cw.G().GoldenEnabled);
    EXPECT_EQ(cw.G().GCIconsColor, (std::array<int, 3>{255, 0, 0}));
    EXPECT_TRUE(cw.G().GCIconsDraw);
    EXPECT_EQ(cw.G().GCCount, 2);
    EXPECT_NE(cw.G().GCIcons[0], NoMaterial);
    EXPECT_NE(cw.G().GCIcons[1], NoMaterial);
    // The press took one frame, so 27 more make 28 frames, about 0.93 seconds, and the icons still
    // show. Six further frames make 34, about 1.13 seconds, which is past the limit.
    cw.Seconds(0.9);
    EXPECT_TRUE(cw.G().GCIconsDraw);
    cw.Seconds(0.2);
    EXPECT_FALSE(cw.G().GCIconsDraw);
    EXPECT_EQ(cw.G().GoldenEnabledStart, 0);  // a new try is possible again
    EXPECT_EQ(cw.G().GoldenCardsUseCount, 0);
}

// An empty selection is not a refusal: neither the start sound nor the refusal sound plays, and no
// use is spent.
TEST(GoldenCards, NoneSelectedDoesNothing) {
    CardWorld cw;
    cw.G().EnableGoldenCards();
    EXPECT_FALSE(cw.G().GoldenEnabled);
    EXPECT_EQ(cw.G().GoldenCardsUseCount, 0);
    EXPECT_EQ(cw.Played("specials/bullet-time/bullet-time-start") + cw.Played("misc/card-cannot_use"), 0);
}

// Ten seconds lie well inside the 30-second use, so the multiplier is read during the hold, after
// the fade-in.
TEST(BulletTime, RowsEightAndTenRunAtHalfSpeedAndLeaveAnEighth) {
    CardWorld cw;
    cw.Select({8, 10});
    cw.G().EnableGoldenCards();
    ASSERT_NE(cw.SlowMotion(), nullptr);
    EXPECT_EQ(cw.SlowMotion()->Speed, 0.5);
    EXPECT_EQ(cw.G().BulletTimeSlowdown, 1.0 / 8);
    cw.Seconds(10);
    EXPECT_DOUBLE_EQ(cw.Multiplier(), 0.5);
}

TEST(BulletTime, ASixtySecondUseFadesInHoldsAndFadesOutInRealTime) {
    CardWorld cw;
    cw.Select({9, 11, 12});
    cw.UseCards();
    ASSERT_NE(cw.SlowMotion(), nullptr);
    EXPECT_EQ(cw.G().GoldenEnabledLeft, 60);
    EXPECT_EQ(cw.SlowMotion()->FadeIn, 0.5);
    EXPECT_EQ(cw.SlowMotion()->Hold, 59);
    EXPECT_EQ(cw.SlowMotion()->FadeOut, 0.5);
    // Worked values for a fade of 0.5 seconds between 1 and 0.25: at 0.2 the fade is 40% done,
    // giving 1 - 0.75 * 0.4 = 0.7. At 59.8 the fade-out that began at 59.5 is 60% done, giving
    // 0.25 + 0.75 * 0.6 = 0.7.
    struct Sample {
        double at, multiplier;
    };
    // Real seconds from the use's frame, in whole frames.
    const Sample samples[] = {{0.2, 1 - 0.75 * 0.4}, {0.5, 0.25}, {30, 0.25}, {59.5, 0.25}, {59.8, 0.7}};
    double now = 0;
    for (const Sample& s : samples) {
        cw.Seconds(s.at - now);
        now = s.at;
        EXPECT_NEAR(cw.Multiplier(), s.multiplier, 1e-6) << s.at;
        EXPECT_TRUE(cw.G().BulletTime) << s.at;
    }
    // Moves from 59.8 to 60.2, past the end. The multiplier must then be exactly 1, with no
    // remainder of the fade left in it.
    cw.Seconds(0.4);
    EXPECT_EQ(cw.Multiplier(), 1);
    EXPECT_FALSE(cw.G().BulletTime);
    EXPECT_EQ(cw.SlowMotion(), nullptr);
    // The use itself ran out in real time as well.
    EXPECT_FALSE(cw.G().GoldenEnabled);
    EXPECT_EQ(cw.G().SlowMotionTrace.runs, 1);
    EXPECT_EQ(cw.G().SlowMotionTrace.lowest, 0.25);
}

// A second request while slow motion runs keeps the same process, which the pointer comparison
// shows, so the effect is not restarted.
TEST(BulletTime, RefusedOutsideSingleGameDuringDemonModeAndWhileItRuns) {
    CardWorld cw;
    cw.G().EnableBulletTime(true);
    PBulletTimeControler* first = cw.SlowMotion();
    ASSERT_NE(first, nullptr);
    cw.G().EnableBulletTime(true);
    EXPECT_EQ(cw.SlowMotion(), first);
    cw.G().EnableBulletTime(false);
    EXPECT_FALSE(cw.G().BulletTime);
    EXPECT_EQ(cw.Multiplier(), 1);  // at once, not at the process's deletion
    cw.G().GMode = GModes::MultiplayerServer;
    cw.G().EnableBulletTime(true);
    EXPECT_EQ(cw.G().EnableDemon(true), nullptr);
    EXPECT_FALSE(cw.G().BulletTime || cw.G().IsDemon);
}

// However the mode ends, the same state must be left behind. The natural end needs 10.5 real
// seconds because the template's effect time is 10.
TEST(DemonMode, TakesSlotTenAndGivesBackTheSlotBeforeHowEverItEnds) {
    struct Case {
        const char* name;
        std::function<void(CardWorld&)> end;
    };
    const Case cases[] = {
        {"at its natural end", [](CardWorld& c) { c.Seconds(10.5); }},
        {"switched off early (console)", [](CardWorld& c) { c.G().EnableDemon(false); }},
        {"ended by the player's death",
         [](CardWorld& c) {
             // Here slow motion is already off when the demon ends, so ending the demon must not
             // depend on it still running.
             c.G().EnableBulletTime(false);
             c.G().EnableDemon(false);
         }},
    };
    for (const Case& c : cases) {
        CardWorld cw;
        ASSERT_EQ(cw.P().GetCurWeaponSlotIndex(), 2);
        CObject* proc = cw.G().EnableDemon(true);
        ASSERT_NE(proc, nullptr) << c.name;
        EXPECT_TRUE(cw.G().IsDemon) << c.name;
        EXPECT_EQ(cw.P().GetCurWeaponSlotIndex(), 10) << c.name;
        EXPECT_EQ(cw.P().EnabledWeapons[10], "DemonGun") << c.name;
        EXPECT_EQ(cw.Demon()->prevSlot, 2) << c.name;
        EXPECT_EQ(cw.G().TotalDemonMorphCount, 1) << c.name;
        c.end(cw);
        EXPECT_FALSE(cw.G().IsDemon) << c.name;
        EXPECT_FALSE(cw.G().BulletTime) << c.name;
        EXPECT_EQ(cw.P().GetCurWeaponSlotIndex(), 2) << c.name;
        // The entry for slot 10 must be gone, not merely deselected.
        EXPECT_FALSE(cw.P().EnabledWeapons.contains(10)) << c.name;
        EXPECT_EQ(cw.Demon(), nullptr) << c.name;
    }
}

TEST(DemonMode, DuringHasteItEndsTheCardsSlowMotionAndRunsItsOwn) {
    CardWorld cw;
    cw.Select({9, 16});
    cw.UseCards();
    ASSERT_TRUE(cw.G().IsDemon);
    ASSERT_NE(cw.SlowMotion(), nullptr);
    EXPECT_EQ(cw.SlowMotion()->Speed, 0.5);
    // One run is the haste card's, the other is the demon's that replaced it.
    EXPECT_EQ(cw.G().SlowMotionTrace.runs, 2);
    // The demon's fades are the template's (0.2 here, its class's default) on both sides.
    const double fades = cw.Demon()->FadeInTime + cw.Demon()->FadeOutTime;
    // Each side of the slow motion lasts as long as both demon fades together, so the hold is the
    // effect time less twice that sum.
    EXPECT_EQ(cw.SlowMotion()->FadeIn, fades);
    EXPECT_EQ(cw.SlowMotion()->Hold, cw.Demon()->EffectTime - 2 * fades);
    // A demon flash asks for a hold below 0, which runs as none.
    DemonOptions flash;
    // The numbers give 0.7 - 2 * (0.2 + 0.2) = -0.1 for the hold, which must be cut to 0.
    flash.time = 0.7;
    flash.fadeTime = 0.2;
    flash.dontCount = true;
    cw.G().EnableDemon(true, flash);
    EXPECT_EQ(cw.SlowMotion()->Hold, 0);
    EXPECT_EQ(cw.G().TotalDemonMorphCount, 1);
    EXPECT_EQ(cw.P().GetCurWeaponSlotIndex(), 10);
    EXPECT_EQ(cw.Demon()->prevSlot, 2);  // the restart keeps the slot before the first morph
}

// The options are all valid, so the refusal can only come from the game mode.
TEST(DemonMode, AMultiplayerServerStartsNothingWhateverItIsGiven) {
    CardWorld cw;
    cw.G().GMode = GModes::MultiplayerServer;
    DemonOptions opts;
    opts.time = 10;
    opts.noBulletTime = false;
    opts.bulletTimeSpeed = 0.25;
    EXPECT_EQ(cw.G().EnableDemon(true, opts), nullptr);
    EXPECT_FALSE(cw.G().IsDemon);
    EXPECT_FALSE(cw.G().BulletTime);
    EXPECT_FALSE(cw.Demon());
    EXPECT_EQ(cw.G().TotalDemonMorphCount, 0);
    EXPECT_EQ(cw.P().EnabledWeapons.count(10), 0u);
    EXPECT_EQ(cw.P()._CurWeaponIndex, 2);
}

TEST(DemonMode, WithoutAPlayerNothingStarts) {
    CardWorld cw(false);
    EXPECT_EQ(cw.G().EnableDemon(true), nullptr);
    EXPECT_FALSE(cw.G().IsDemon);
    EXPECT_EQ(cw.G().TotalDemonMorphCount, 0);
}

// NaN compares false with everything, so a plain test for a negative time would let it through.
// Infinity would pass such a test too.
TEST(DemonMode, ABadTimeFallsBackOnTheTemplatesOwn) {
    for (double t : {-5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        CardWorld cw;
        DemonOptions o;
        o.time = t;
        cw.G().EnableDemon(true, o);
        ASSERT_NE(cw.Demon(), nullptr);
        EXPECT_EQ(cw.Demon()->EffectTime, 10) << t;
    }
}

}  // namespace
}  // namespace grim::test

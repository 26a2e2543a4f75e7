// Explosions through Explosion2: one explosion event per object in range, turned into damage at
// once, with the sticky bomb's half damage to others than the local player.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "Classes/BrainWorld.h"
#include "Main/Definitions.h"
#include "stock/Explosion.h"

namespace grim::test {
namespace {

// Each test builds a fresh Blast: a world with three Brutes and the player, whose healths show
// what an explosion did. Explode sets one off at the origin with a range of 5 and returns how far
// the four healths fell; no frame is stepped in between, so the damage has to be dealt before
// Explosion2 returns. Tests that need another point, strength or range call Explosion2 themselves
// and read Health or the log.
struct Blast {
    // Has to stay the first member: members are initialized in declaration order, and the three
    // references below are filled by calls to Make on it.
    BrainWorld w;
    Brute& owner = w.Make("owner");
    Brute& victim = w.Make("victim");
    Brute& far = w.Make("far");
    Blast() {
        w.s->Game.Active = true;
        w.s->Game.Difficulty = 2;  // the player's hits as dealt
        w.P().Armor = 0;
        w.P().Health = 100;
        w.PlacePlayer({1, 0, 0});
        // Ten times the range of 5 that Explode uses, so a blast at the origin leaves far alone,
        // and one set off at x = 50 reaches it without the others.
        w.eng.engine().entity->SetPosition(far._Entity, {50, 0, 0});
    }
    int Logged(const std::string& part) const {
        int n = 0;
        for (const std::string& line : w.eng.LogLines()) n += line.find(part) != std::string::npos;
        return n;
    }
    // The health each lost to one explosion at the origin.
    struct Losses {
        double owner, victim, far, player;
    };
    Losses Explode(std::optional<double> attacker, int type, double damage) {
        const double o = owner.Health, v = victim.Health, f = far.Health, p = w.P().Health;
        Explosion2(*w.s, {0, 0, 0}, 1000, 5, attacker, type, damage);
        return {o - owner.Health, v - victim.Health, f - far.Health, p - w.P().Health};
    }
};

TEST(Explosion2, EveryObjectInRangeIsHitOnceAndTheStickyBombSparesOthersThanThePlayer) {
    enum class By { Monster, Player, None };
    struct Case {
        const char* what;
        By by;
        int type;
        double monsters, player;
    };
    const Case cases[] = {
        {"a monster's sticky bomb", By::Monster, AttackTypes::StickyBomb, 20, 40},
        {"a sticky bomb of no one", By::None, AttackTypes::StickyBomb, 20, 40},
        // The player's own rule halves what it deals itself.
        {"the player's own sticky bomb", By::Player, AttackTypes::StickyBomb, 40, 20},
        {"a monster's rocket", By::Monster, AttackTypes::Rocket, 40, 40},
    };
    for (const Case& c : cases) {
        Blast b;
        std::optional<double> attacker;
        // The entity handle goes in as a double; for By::None the optional stays empty, which
        // stands for an explosion of no one.
        if (c.by == By::Monster) attacker = static_cast<double>(b.owner._Entity);
        if (c.by == By::Player) attacker = static_cast<double>(b.w.P()._Entity);
        const Blast::Losses l = b.Explode(attacker, c.type, 40);
        EXPECT_EQ(l.victim, c.monsters) << c.what;
        EXPECT_EQ(l.owner, c.monsters) << c.what << ": the owner stands in its own blast";
        EXPECT_EQ(l.player, c.player) << c.what;
        EXPECT_EQ(l.far, 0) << c.what;
    }
}

TEST(Explosion2, ASecondExplosionHitsAgainAndADamageOfZeroHurtsNoOne) {
    Blast b;
    EXPECT_EQ(b.Explode(std::nullopt, AttackTypes::Rocket, 10).victim, 10);
    EXPECT_EQ(b.Explode(std::nullopt, AttackTypes::Rocket, 10).victim, 10) << "a new explosion id";
    const Blast::Losses none = b.Explode(std::nullopt, AttackTypes::Rocket, 0);
    EXPECT_EQ(none.victim, 0);
    EXPECT_EQ(none.player, 0);
}

// A hit that sets off a second explosion, while the first one reports its own, leaves the first
// one's objects to it: both reach each of theirs once.
TEST(Explosion2, AnExplosionSetOffByAHitLeavesTheFirstOnesObjectsToIt) {
    Blast b;
    for (const char* name : {"bomb", "bomb2"}) {
        Warden& bomb = b.w.Make<Warden>(name);
        // Each bomb's closure has its own fired, and mutable lets it change. exchange returns the
        // old value, so only the first hit on a bomb sets off its explosion: two bombs at 7 each
        // give far its 14, while the 50 units between keep those 7 off the objects at the origin.
        bomb.hook = [&b, fired = false](double) mutable {
            if (!std::exchange(fired, true))
                Explosion2(*b.w.s, {50, 0, 0}, 1000, 5, std::nullopt, AttackTypes::Rocket, 7);
            return DamageOverride{};
        };
    }
    const Blast::Losses l = b.Explode(std::nullopt, AttackTypes::Rocket, 10);
    EXPECT_EQ(l.far, 14) << "once by each bomb's own explosion";
    EXPECT_EQ(l.victim, 10);
    EXPECT_EQ(l.owner, 10);
    EXPECT_EQ(l.player, 10);
}

// Each case spoils one value and keeps the others at those of a working explosion, so a refusal
// can be laid to that value alone.
TEST(Explosion2, ValuesThatAreNoNumbersOrOutOfBoundsHurtNoOneAndAreLogged) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Vec3 at;
        double strength, range, damage;
    };
    const Case cases[] = {
        {"a point that is no number", {kNaN, 0, 0}, 1000, 5, 40},
        {"a range that is no number", {0, 0, 0}, 1000, kNaN, 40},
        {"a negative range", {0, 0, 0}, 1000, -5, 40},
        {"an endless strength", {0, 0, 0}, kInf, 5, 40},
        {"a negative strength", {0, 0, 0}, -1, 5, 40},
        {"a damage that is no number", {0, 0, 0}, 1000, 5, kNaN},
        {"a negative damage", {0, 0, 0}, 1000, 5, -40},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the count of logged lines below to that case's own.
        Blast b;
        const double health = b.victim.Health;
        Explosion2(*b.w.s, c.at, c.strength, c.range, std::nullopt, AttackTypes::Rocket, c.damage);
        // A NaN that reached the health would fail here too, since NaN equals nothing.
        EXPECT_EQ(b.victim.Health, health) << c.what;
        EXPECT_EQ(b.Logged("Explosion2"), 1) << c.what;
    }
}

}  // namespace
}  // namespace grim::test

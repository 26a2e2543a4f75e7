// What the menus, the console's cheats and the level scripts rely on of actors: the kill count,
// uncountable actors, the weak-enemies cheat, and the shadow value that the shadow switch hands on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/BrainWorld.h"
#include "HUD/GrimMenu.h"

namespace grim::test {
namespace {

DamageCall Hit(double damage) {
    DamageCall h;
    h.damage = damage;
    return h;
}

TEST(ActorServices, KillCountAndCheatsAsTheLayerUsesThem) {
    struct Case {
        const char* what;
        const char* lines;
        bool weak, demon;
        double hit;
        bool dies;
        int bodies, demonKills;
    };
    const Case cases[] = {
        {"weak enemies: a 10 hit kills a 500 actor", "o.Health = 500\n", true, false, 10, true, 1, 0},
        {"without the cheat it does not", "o.Health = 500\n", false, false, 10, false, 0, 0},
        {"an uncountable death counts nothing", "o.NotCountable = true\n", false, true, 500, true, 0, 0},
        {"a kill in demon mode counts twice", "", false, true, 500, true, 1, 1},
    };
    for (const Case& c : cases) {
        BrainWorld w;
        Brute& a = w.Make("brute", c.lines);
        w.s->Game.Cheat_WeakEnemies = c.weak;
        w.s->Game.IsDemon = c.demon;
        a.OnDamage(Hit(c.hit));
        a.OnDamage(Hit(c.hit));  // a second death counts nothing more
        EXPECT_EQ(a._died, c.dies) << c.what;
        EXPECT_EQ(w.s->Game.BodyCountTotal, c.bodies) << c.what;
        EXPECT_EQ(w.s->Game.KilledInDemonMode, c.demonKills) << c.what;
    }
}

TEST(ActorServices, ShadowSwitchHandsEachActorItsOwnValue) {
    BrainWorld w;
    Brute& a = w.Make("brute", "o.shadow = 3\n");
    w.s->GrimMenu->ActivateScreen(w.s->GrimMenu->FindScreen("VideoOptions"));
    for (auto [setting, expected] : {std::pair{1, 3.0}, std::pair{0, 0.0}}) {
        w.s->Cfg.Set("Shadows", setting);
        w.s->GrimMenu->SetShadowsQuality();
        ASSERT_NE(w.eng.Models().Look(a._Entity), nullptr);
        EXPECT_EQ(w.eng.Models().Look(a._Entity)->shadow, expected) << setting;
    }
}

}  // namespace
}  // namespace grim::test

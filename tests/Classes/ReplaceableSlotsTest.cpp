// The operations that other code replaces at run time: each call reaches what stands in its slot
// at that moment, a replacement runs instead of the operation's own body, and it can call on to
// what it replaced.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Classes/PlayerWorld.h"
#include "stock/Replaceable.h"

namespace grim::test {
namespace {

// Replaces the slot with a stand-in that counts its calls and, when `onward`, calls what it
// replaced (else gives the result type's default).
template <class R, class... A>
void CountingStandIn(Replaceable<R(A...)>& slot, int& calls, bool onward) {
    auto previous = std::make_shared<typename Replaceable<R(A...)>::Fn>();
    *previous = slot.Replace([&calls, onward, previous](A... args) -> R {
        ++calls;
        if (onward) return (*previous)(args...);
        return R();
    });
}

TEST(ReplaceableSlots, AStandInRunsInsteadOfTheBodyAndMayCallOnToIt) {
    struct Case {
        const char* slot;
        std::function<void(PlayerWorld&, int& calls, bool onward)> replace;
        // Runs the operation as its callers reach it; whether its own body ran.
        std::function<bool(PlayerWorld&)> run;
    };
    const Case cases[] = {
        {"Game.Tick", [](PlayerWorld& w, int& n, bool on) { CountingStandIn(w.s->Game.TickSlot, n, on); },
         [](PlayerWorld& w) {
             w.s->DELTA.reset();
             w.s->Game_Tick(0.05);
             return w.s->DELTA == 0.05;
         }},
        {"Game_GC", [](PlayerWorld& w, int& n, bool on) { CountingStandIn(w.s->Game.GCSlot, n, on); },
         [](PlayerWorld& w) {
             w.eng.System().SetCollectThreshold(1);
             w.s->Game_GC();
             return w.eng.CollectThreshold() == 30000;
         }},
        {"ResetSilverCardsVars",
         [](PlayerWorld& w, int& n, bool on) { CountingStandIn(w.s->Game.ResetSilverCardsVarsSlot, n, on); },
         [](PlayerWorld& w) {
             w.s->Game.Demon_Counter = -3;
             w.s->Game.EnableSilverCards();
             return w.s->Game.Demon_Counter == w.s->Game.Demon_HowManyCorpses;
         }},
        {"CloneTemplate",
         [](PlayerWorld& w, int& n, bool on) { CountingStandIn(w.s->Templates.CloneTemplateSlot, n, on); },
         [](PlayerWorld& w) {
             w.s->Templates.Add("Probe.CWeapon", std::make_unique<CWeapon>());
             return w.s->Templates.CloneTemplate("Probe.CWeapon") != nullptr;
         }},
        {"CWeapon.ClientTick2", [](PlayerWorld& w, int& n, bool on) { CountingStandIn(w.s->WeaponClientTick2, n, on); },
         [](PlayerWorld& w) {
             TestGun& g = w.Gun();
             g.ClientTick2(0);
             return w.eng.Camera().Placement(g._Entity) != nullptr;
         }},
    };
    for (const Case& c : cases) {
        {
            PlayerWorld w;
            EXPECT_TRUE(c.run(w)) << c.slot << ": the body, with no stand-in";
        }
        for (bool onward : {false, true}) {
            PlayerWorld w;
            int calls = 0;
            c.replace(w, calls, onward);
            EXPECT_EQ(c.run(w), onward) << c.slot << (onward ? ": called on" : ": replaced");
            EXPECT_EQ(calls, 1) << c.slot;
        }
    }
}

TEST(ReplaceableSlots, AReplacementMadeDuringACallRunsFromTheNextCall) {
    Replaceable<int()> slot([] { return 1; });
    slot.Replace([&slot] {
        slot.Replace([] { return 3; });
        return 2;
    });
    EXPECT_EQ(slot(), 2);
    EXPECT_EQ(slot(), 3);
    EXPECT_EQ(slot.Replace(nullptr)(), 3) << "an empty replacement leaves the slot as it was";
    EXPECT_EQ(slot(), 3);
}

}  // namespace
}  // namespace grim::test

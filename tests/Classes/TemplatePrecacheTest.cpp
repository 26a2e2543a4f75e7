// The level's precache of its templates: an actor or item template's precache hook runs once a
// load, on the template (not on the objects made of it), and not at all while the precache is off.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/CActor/CActor.h"
#include "Classes/CItem/CItem.h"
#include "Main/LevelWorld.h"

namespace grim::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Counts its precaches in its own bag and asks for an effect named after its class.
template <class Base>
class Asking : public Derived<Asking<Base>, Base> {
public:
    static void DeclareHooks(HookList<Asking>& h) {
        if constexpr (std::is_same_v<Base, CActor>) {
            h.Add(&CActorHooks::OnPrecache, &Asking::OnPrecache);
        } else {
            h.Add(&CItemHooks::OnPrecache, &Asking::OnPrecache);
        }
    }
    void OnPrecache() {
        this->SetField("Asked", this->GetField("Asked").AsNumber(0) + 1);
        this->SetField("HadGame", this->HasContext());
        static_cast<GameContext&>(this->Ctx()).GetPrecache().PrecacheParticleFX(this->_Class + "_fx");
    }
};

struct Lair {
    explicit Lair(bool precacheOff = false) {
        w.s->Classes.AddTemplateClass("Asker.CActor",
                                      [] { return std::unique_ptr<CObject>(std::make_unique<Asking<CActor>>()); });
        w.s->Classes.AddTemplateClass("Asker.CItem",
                                      [] { return std::unique_ptr<CObject>(std::make_unique<Asking<CItem>>()); });
        w.Write("LScripts/Templates/Asker.CActor", "o.Health = 10\n");
        w.Write("LScripts/Templates/Asker.CItem", "o.Health = 5\n");
        w.WriteLevel("Lair");
        w.Write("Levels/Lair/CActor/Beast.CActor", "o.BaseObj = \"Asker.CActor\"\n");
        w.Write("Levels/Lair/CItem/Bone.CItem", "o.BaseObj = \"Asker.CItem\"\n");
        w.s->Cache.PrecacheDisabled = precacheOff;
        loaded = !w.Game().LoadLevel("Lair");
    }
    CObject* Template(const char* key) { return w.s->Templates.FindLoaded(key); }
    LevelWorld w;
    bool loaded = false;
};

TEST(TemplatePrecache, EachActorAndItemTemplateAsksOnceOnItselfWithTheGameLentMeanwhile) {
    Lair l;
    ASSERT_TRUE(l.loaded);
    for (const char* key : {"Asker.CActor", "Asker.CItem"}) {
        SCOPED_TRACE(key);
        CObject* t = l.Template(key);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetField("Asked"), Value(1.0));
        EXPECT_EQ(t->GetField("HadGame"), Value(true));
        EXPECT_FALSE(t->HasContext()) << "the template keeps no game of its own afterwards";
    }
    // The objects were made of the templates before the precache: none of them ran it.
    EXPECT_TRUE(l.w.s->GObjects.Find("Beast")->GetField("Asked").IsNil());
    EXPECT_TRUE(l.w.s->GObjects.Find("Bone")->GetField("Asked").IsNil());
    EXPECT_THAT(l.w.s->Cache.ParticleFX, Contains("CActor_fx"));
    EXPECT_THAT(l.w.s->Cache.ParticleFX, Contains("CItem_fx"));
}

TEST(TemplatePrecache, NothingAsksWhileThePrecacheIsOff) {
    Lair l(true);
    ASSERT_TRUE(l.loaded);
    EXPECT_TRUE(l.Template("Asker.CActor")->GetField("Asked").IsNil());
    EXPECT_THAT(l.w.s->Cache.ParticleFX, Not(Contains("CActor_fx")));
}

}  // namespace
}  // namespace grim::test

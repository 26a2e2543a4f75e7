// The stock burning test, and the actor's burning look coming back after a loaded game.
#include <gtest/gtest.h>

#include "Classes/ActorWorld.h"
#include "stock/Burning.h"

namespace grim::test {
namespace {

TEST(CanBurning, FireTakesHoldOfAWorldObjectThatIsNeitherFrozenNorKilled) {
    struct Case {
        const char* what;
        bool frozen, dropEntity, kill, burns;
    };
    const Case cases[] = {
        {"plain actor", false, false, false, true},
        {"frozen actor", true, false, false, false},
        {"actor without an entity", false, true, false, false},
        {"killed actor", false, false, true, false},
    };
    for (const Case& c : cases) {
        ActorWorld w;
        CActor& a = w.Spawn("ghoul", GhoulData());
        // The actor has to start with an entity, or the case that takes it away would prove
        // nothing.
        ASSERT_NE(a._Entity, NoEntity);
        if (c.frozen) a._frozen = true;
        if (c.dropEntity) a._Entity = NoEntity;
        // ToKill only marks the actor; it is deleted later, so the reference is still good for the
        // check below.
        if (c.kill) w.s->GObjects.ToKill(&a);
        EXPECT_EQ(CanBurning(a), c.burns) << c.what;
    }
    // An object of any class: the frozen mark may sit in its bag.
    ActorWorld w;
    CObject& crate = *w.s->GObjects.Add("crate", std::make_unique<CObject>());
    // The crate borrows another actor's entity, since the test needs only some value other than
    // NoEntity.
    crate._Entity = w.Spawn("other", GhoulData())._Entity;
    EXPECT_TRUE(CanBurning(crate));
    crate.SetField("_frozen", Value(true));
    EXPECT_FALSE(CanBurning(crate));
}

TEST(CanBurning, ALoadedBurningActorBurnsOnUnlessFrozen) {
    for (const bool frozen : {false, true}) {
        ActorWorld w;
        // A plain CObject will do as the template, because the test counts objects and does not
        // look at what they do.
        w.s->Templates.Add("PBurningObject.CProcess", std::make_unique<CObject>());
        CActor& a = w.Spawn("ghoul", GhoulData());
        a._burning = true;
        a._frozen = frozen;
        // Counted after the spawn, so that the difference shows only what RestoreFromSave adds:
        // one object, or none for a frozen actor.
        const std::size_t before = w.s->GObjects.LiveCount();
        a.RestoreFromSave();
        EXPECT_EQ(w.s->GObjects.LiveCount(), before + (frozen ? 0 : 1)) << frozen;
    }
}

}  // namespace
}  // namespace grim::test

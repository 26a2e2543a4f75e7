// The headless engine's particle effects burn out by themselves unless an entity holds them, and
// the entity store's used entries come back as new entities with nothing of the old ones.
#include <gtest/gtest.h>

#include "headless/HeadlessEngine.h"
#include "headless/HeadlessTestSupport.h"
#include "platform/Codes.h"

namespace grim::test {
namespace {

TEST(HeadlessParticles, AnUnboundEffectBurnsOutAfterItsLifetimeABoundOneLasts) {
    headless::HeadlessEngine eng;
    headless::HeadlessEntity& ent = eng.Entity();
    const EntityHandle loose = ent.Create(ETypes::ParticleFX, "dust", "", 1);
    const EntityHandle monster = ent.Create(ETypes::Model, "m", "", 1);
    const EntityHandle held = ent.Create(ETypes::ParticleFX, "fire", "", 1);
    // Binding to the monster is the only difference in treatment between this effect and the loose
    // one, so their different fates below come from it.
    ent.RegisterChild(monster, held, false, -1);
    const EntityHandle released = ent.Create(ETypes::ParticleFX, "smoke", "", 1);
    ent.Release(released);  // the layer's own release: the engine forgets it
    NullCallbacks g;
    // The count is cut to whole frames. A lifetime of 2 would give 60: the loop runs 59, leaving
    // the loose effect one step short of its end.
    const int frames = static_cast<int>(headless::HeadlessParticles::kLifetime * 30);
    for (int i = 0; i < frames - 1; ++i) eng.RunFrame(g, 1.0 / 30);
    EXPECT_TRUE(ent.Exists(loose)) << "burnt out early";
    eng.RunFrame(g, 1.0 / 30);
    // One frame beyond the lifetime, so rounding in the summed 1/30 steps cannot decide the
    // result.
    eng.RunFrame(g, 1.0 / 30);
    EXPECT_FALSE(ent.Exists(loose));
    EXPECT_TRUE(ent.Exists(held));
    ent.Release(monster);
    EXPECT_FALSE(ent.Exists(held)) << "a child goes with its parent";
}

TEST(HeadlessEntityStore, AnEntityMadeAfterOthersWentHasNothingOfThem) {
    headless::HeadlessEngine eng;
    headless::HeadlessEntity& ent = eng.Entity();
    // Name, scale, position, body and child all differ from what the fresh entity must show, so
    // any leftover is visible.
    const EntityHandle parent = ent.Create(ETypes::Model, "a_model_with_a_long_resource_name", "named", 2);
    const EntityHandle child = ent.Create(ETypes::Sound, "a/sound/with/a/long/name", "", 1);
    ent.RegisterChild(parent, child, false, -1);
    ent.PO_Create(parent, BodyTypes::Fatter, 1, ECollisionGroups::Normal);
    ent.SetPosition(parent, {1, 2, 3});
    // Takes the child along, so two used entries are free: one had a child, the other a parent.
    // The last two checks cover both.
    ent.Release(parent);
    const EntityHandle fresh = ent.Create(ETypes::Mesh, "m", "", 1);
    // The child has the latest handle so far, so a greater one matches neither old entity.
    EXPECT_GT(fresh, child) << "handles are never given twice";
    EXPECT_FALSE(ent.Exists(parent));
    EXPECT_FALSE(ent.Exists(child));
    const headless::EntityState* s = eng.Store().Find(fresh);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->resource, "m");
    EXPECT_EQ(s->name, "");
    EXPECT_EQ(s->scale, 1);
    EXPECT_EQ(s->pos, (Vec3{}));
    EXPECT_FALSE(s->po);
    EXPECT_TRUE(s->children.empty());
    EXPECT_EQ(s->parent, NoEntity);
}

}  // namespace
}  // namespace grim::test

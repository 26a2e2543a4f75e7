// What an item's template gives its entity: the gib of a model item with its bone reports, the
// effects bound at joints, the materials and texture maps, and the idle animation's actions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Classes/ItemWorld.h"
#include "stock/AssignmentReader.h"

namespace grim::test {
namespace {

// Counts its gib hook, so a test can tell that it ran exactly once when the gib replaced the item.
class GibUrn : public Derived<GibUrn, CItem> {
public:
    // Registering the member is what ties it to the CustomOnGib hook.
    static void DeclareHooks(HookList<GibUrn>& h) { h.Add(&CItemHooks::CustomOnGib, &GibUrn::CustomOnGib); }
    void CustomOnGib() { ++gibs; }
    int gibs = 0;
};

// Counts the blood drops that a bleeding bone throws up.
class Drop : public Derived<Drop, CObject> {
public:
    // The default of null lets a Drop be made without a counter; Apply then counts nothing.
    explicit Drop(int* count = nullptr) : count_(count) {}
    // Counting here and not in the constructor leaves out the registered template, so a world
    // without bleeding stays at 0.
    void Apply() override {
        if (count_) ++*count_;
    }

private:
    // Not owned: it points at the drops counter of the LookWorld whose templates hold this object.
    int* count_;
};

// An item world with what the look tests need: an urn model with joints, an idle animation and
// materials, a template that counts its gibs, and a blood template that counts its drops.
struct LookWorld : ItemWorld {
    LookWorld() {
        // The order of the joints gives the indexes used in the tests: root 0, lid 1, base 2. The
        // idle of 0.2 s sets how often the idle actions come round, and clay and glaze are the
        // only materials a template can change here.
        Write("Models/urn.model",
              "m.Joints = {{\"root\", {0, 0, 0}}, {\"lid\", {0, 5, 0}}, {\"base\", {0, -2, 0}}}\n"
              "m.Animations = {idle = {length = 0.2}}\n"
              "m.Materials = {\"clay\", \"glaze\"}\n");
        auto gib = std::make_unique<GibUrn>();
        // Built by hand, so it needs its own model, health and pack. The health of 10 makes the
        // usual damage of 30 end at -20, below the gib limit of 0.
        gib->Model = "urn";
        gib->Health = 10;
        gib->DestroyPack = "urn_shards";
        s->Templates.Add("GibUrn.CItem", std::move(gib));
        s->Templates.Add("Blood.CItem", std::make_unique<Drop>(&drops));
    }
    // The data a data file would give, read by the assignment reader.
    static Value Data(const std::string& literal) {
        // The reader takes assignments and not bare values, so the literal is made the right side
        // of one. A mistake in the literal fails the test through the error callback instead of
        // passing as missing data.
        const auto read = ReadAssignments("o.f = " + literal, "test", [](const std::string& e) { ADD_FAILURE() << e; });
        return read.empty() ? Value() : read[0].value;
    }
    // The living entities of one type in ascending order of handle. Tests that compare the i-th
    // effect with the i-th expected one depend on this order, which the walk through the store
    // need not give.
    std::vector<EntityHandle> OfType(int type) {
        std::vector<EntityHandle> out;
        eng.Store().ForEach([&](EntityHandle e, const headless::EntityState& st) {
            if (st.type == type) out.push_back(e);
        });
        std::sort(out.begin(), out.end());
        return out;
    }
    // Searches for a part of a line, so a test need not know the whole message.
    bool Logged(const std::string& part) const {
        return std::any_of(eng.LogLines().begin(), eng.LogLines().end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    int drops = 0;
};

// Each bone entry is a joint, its sound and whether a hit there bleeds. "handle" is no joint of
// the urn model, so its entry must be passed over without disturbing the two others.
const char* kGibBones =
    "{RagdollCollisionsGib = {MinTime = 0.1, MinStren = 2, Bones = {{\"lid\", \"clay-knock\", true}, "
    "{\"handle\", \"never\", true}, {\"base\", \"clay-thud\", false}}}}";

// Damage below the limit turns the item into a gib. If the engine makes one, the same object lives
// on with the gib as its entity; if it refuses, the object is killed. In both cases no break is
// recorded and no item is counted.
TEST(ItemGib, TheEngineGibReplacesTheItemOrTheItemIsKilledAndNeitherBreaks) {
    for (const bool engineRefuses : {false, true}) {
        LookWorld w;
        w.eng.Bodies().SetGibsFail(engineRefuses);
        auto& urn = w.Add<GibUrn>("GibUrn.CItem", "Urn", {1, 0, 2},
                                  {{"enableGibWhenHPBelow", 0}, {"s_SubClass", LookWorld::Data(kGibBones)}});
        // Kept because urn._Entity changes inside OnDamage; the old handle is needed to show that
        // its entity is gone.
        const EntityHandle old = urn._Entity;
        urn.OnDamage({.damage = 30});
        EXPECT_EQ(urn.Killed(), engineRefuses);
        EXPECT_EQ(w.Game().PlayerDestroyedItems, 0) << "a gib is no break";
        w.Steps(1);
        EXPECT_TRUE(w.eng.ItemBodies().Breaks().empty());
        // After a refusal there is no gib, and the checks below would have nothing to look at.
        if (engineRefuses) continue;
        EXPECT_FALSE(w.eng.Exists(old));
        EXPECT_NE(urn._Entity, old);
        // The map has to follow the change of entity: a lookup by the gib must find the urn, and
        // the old handle must find nothing.
        EXPECT_EQ(w.s->EntityToObject.Find(urn._Entity), &urn);
        EXPECT_EQ(w.s->EntityToObject.Find(old), nullptr);
        EXPECT_TRUE(urn._gibbed);
        EXPECT_EQ(urn._CurAnimIndex, 0);
        EXPECT_EQ(urn.gibs, 1);
        // The gib has to answer collisions, or the hits on its bones would never get to their
        // sounds and blood.
        EXPECT_NE(urn.Answers() & AnswersCollision, 0u);
        const headless::RagdollState* r = w.eng.Bodies().Ragdoll(urn._Entity);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->collisionGroup, ECollisionGroups::RagdollNonColliding);
        // The handle is no joint of the gib: only the lid (1) and the base (2) report.
        ASSERT_EQ(r->boneReports.size(), 2u);
        EXPECT_EQ(r->boneReports.at(1).minTime, 0.1);
        EXPECT_EQ(r->boneReports.at(1).minStrength, 2);
        EXPECT_TRUE(r->boneReports.contains(2));
        // One record for each bone that reports; the unknown handle leaves none.
        EXPECT_EQ(urn._raggDollPrecomputedCollData.size(), 2u);
    }
}

// The report names only a body, so the item has to find which of its bones that body belongs to
// and take the sound and the blood from that bone's entry. Being frozen replaces the bone's own
// sound and stops the blood.
TEST(ItemGib, ABoneHitPlaysItsSoundAndBleedsUnlessFrozen) {
    struct Case {
        const char* what;
        const char* bone;  // the joint of the body hit; nothing: a body of another entity
        bool frozen;
        const char* sound;  // nothing: no sound
        bool blood;
    };
    const Case cases[] = {
        {"the lid bleeds", "lid", false, "clay-knock", true},
        {"the base does not", "base", false, "clay-thud", false},
        {"frozen: a splash and no blood", "lid", true, "frozenSplash", false},
        {"a joint without data", "root", false, nullptr, false},
        {"no bone of the gib", nullptr, false, nullptr, false},
    };
    for (const Case& c : cases) {
        LookWorld w;
        auto& urn = w.Add<GibUrn>("GibUrn.CItem", "Urn", {0, 0, 0},
                                  {{"enableGibWhenHPBelow", 0}, {"s_SubClass", LookWorld::Data(kGibBones)}});
        urn.OnDamage({.damage = 30});
        ASSERT_TRUE(urn._gibbed) << c.what;
        if (c.frozen) urn.SetField("_frozen", true);
        const EntityHandle gib = urn._Entity;
        // Without a bone the body comes from the player's entity: a valid body that belongs to no
        // bone of the gib.
        const int body = c.bone ? w.eng.Bodies().BodyOf(gib, w.eng.Models().GetJointIndex(gib, c.bone))
                                : w.eng.Bodies().BodyOf(w.P()._Entity, 0);
        // The damage and the gib may already have played sounds, so only those after this point
        // are the work of the hit.
        const std::size_t before = w.eng.Sounds().size();
        urn.OnCollision({.at = {1, 2, 3}, .normal = {0, 1, 0}, .ownBody = body, .relVelocity = {}});
        std::vector<std::string> played;
        for (std::size_t i = before; i < w.eng.Sounds().size(); ++i) played.push_back(w.eng.Sounds()[i].name);
        if (c.sound) {
            // Exactly this one sound: a second one, such as the clay knock along with the frozen
            // splash, fails the case.
            EXPECT_THAT(played, ::testing::ElementsAre(c.sound)) << c.what;
        } else {
            EXPECT_TRUE(played.empty()) << c.what;
        }
        EXPECT_EQ(w.drops > 0, c.blood) << c.what;
    }
}

// With "lid" the new gib starts with the lid's velocity. The number 7 names no joint: it is
// logged, and the gib is still made, at rest.
TEST(ItemGib, TheGibTakesTheMotionOfTheNamedJointAndAWrongKindIsLogged) {
    for (const Value& from : {Value("lid"), Value(7.0)}) {
        LookWorld w;
        auto& urn = w.Add<GibUrn>("GibUrn.CItem", "Urn", {0, 0, 0},
                                  {{"enableGibWhenHPBelow", 0}, {"gibGetVelFromJoint", from}});
        // The ragdoll has to be on, and its lid moving, before the damage, because the gib reads
        // the velocity from the entity it replaces.
        w.eng.Bodies().EnableRagdoll(urn._Entity, true, 0);
        w.eng.Bodies().ApplyVelocitiesToJoint(urn._Entity, 1, {0, 4, 0});
        urn.OnDamage({.damage = 30});
        ASSERT_TRUE(urn._gibbed);
        // Measured at the base (2), which was never pushed, so a 4 here shows that the lid's
        // motion was given to the gib's other parts too.
        const auto v = w.eng.Bodies().GetVelocitiesFromJoint(urn._Entity, 2);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->y, from.IsString() ? 4 : 0);
        EXPECT_EQ(w.Logged("gibGetVelFromJoint is no joint name"), !from.IsString());
    }
}

// CollisionDetect with a joint asks for reports from that bone of the ragdoll; without one it
// switches them on for the whole body. Just one of the two is on, and both lead to the same
// standard handler.
TEST(ItemGib, ContactReportsOfANamedJointComeFromThatBoneAndOthersFromTheWholeBody) {
    for (const bool joint : {true, false}) {
        LookWorld w;
        const std::string data =
            joint ? "{joint = \"lid\", MinTime = 0.3, MinStren = 4}" : "{MinTime = 0.3, MinStren = 4}";
        auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0}, {{"CollisionDetect", LookWorld::Data(data)}});
        const headless::RagdollState* r = w.eng.Bodies().Ragdoll(urn._Entity);
        // An item without a ragdoll gives null here, which counts as no bone report.
        EXPECT_EQ(r != nullptr && r->boneReports.contains(1), joint);
        EXPECT_EQ(w.eng.ItemBodies().CollisionsEnabled(urn._Entity), !joint);
        EXPECT_TRUE(urn.OnCollisionSlot == CItem::CollisionHook::Member<CItem>(&CItem::StdOnCollision));
    }
}

// An entry lists the effect first, its joint third and its offset fourth. If the effect's name has
// a definition, the definition's effect, joint and offset win: glow asks for root and {9, 9, 9}
// but lands on base at {0, 0.5, 0}.
TEST(ItemEffects, TemplateEffectsAreBoundAtTheirJointsAndADefinitionsOffsetWins) {
    struct Case {
        const char* what;
        const char* bindFX;
        std::vector<std::tuple<std::string, std::string, Vec3>> bound;  // effect, joint, offset
        const char* logged;
    };
    const Case cases[] = {
        {"one entry", "{\"sparks\", 0.5, \"lid\", {0, 1, 0}}", {{"sparks", "lid", {0, 1, 0}}}, nullptr},
        {"a list, one with a definition",
         "{{\"sparks\", 0.5, \"lid\"}, {\"glow\", 1, \"root\", {9, 9, 9}, {0, 0, 1}}}",
         {{"sparks", "lid", {0, 0, 0}}, {"fx_glow", "base", {0, 0.5, 0}}},
         nullptr},
        {"an entry without an effect",
         "{{42}, {\"sparks\", 1, \"lid\", {1, 2}}}",
         {{"sparks", "lid", {0, 0, 0}}},
         "bindFX 1 names no effect"},
    };
    for (const Case& c : cases) {
        LookWorld w;
        // The definition of glow is there in every case, so an effect without one, such as sparks,
        // is shown to keep its own name and values.
        const std::string sub = std::string(
                                    "{ParticlesDefinitions = {glow = {pfx = \"fx_glow\", joint = \"base\", "
                                    "offset = {0, 0.5, 0}}}, bindFX = ") +
                                c.bindFX + "}";
        auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0}, {{"s_SubClass", LookWorld::Data(sub)}});
        const std::vector<EntityHandle> fx = w.OfType(ETypes::ParticleFX);
        // Ends the test on a wrong number of effects, since the loop below uses the same index for
        // both lists. In the last case {42} is logged and skipped, and the offset {1, 2}, lacking
        // a third number, becomes zero.
        ASSERT_EQ(fx.size(), c.bound.size()) << c.what;
        for (std::size_t i = 0; i < fx.size(); ++i) {
            const auto& [effect, joint, offset] = c.bound[i];
            const headless::EntityState* st = w.eng.FindEntity(fx[i]);
            EXPECT_EQ(st->resource, effect) << c.what;
            EXPECT_EQ(st->parent, urn._Entity) << c.what;
            EXPECT_EQ(st->parentJoint, w.eng.Models().GetJointIndex(urn._Entity, joint)) << c.what;
            // The offset is kept relative to the parent joint, so it is compared as given and not
            // as a place in the world.
            const auto* placed = w.eng.Particles().ParentOffsetOf(fx[i]);
            ASSERT_NE(placed, nullptr);
            EXPECT_EQ(placed->offset.x, offset.x) << c.what;
            EXPECT_EQ(placed->offset.y, offset.y) << c.what;
            EXPECT_EQ(placed->offset.z, offset.z) << c.what;
        }
        if (c.logged) {
            EXPECT_TRUE(w.Logged(c.logged)) << c.what;
        }
    }
}

// The definition gives the resource, the scale and the starting joint. With the argument 1, the
// defined scale of 2 comes through unchanged.
TEST(ItemEffects, AnEffectWhoseDefinitionNamesAJointStartsThere) {
    LookWorld w;
    auto& urn = w.Add("Urn.CItem", "Urn", {3, 0, 0},
                      {{"s_SubClass", LookWorld::Data("{ParticlesDefinitions = {puff = {pfx = \"dust\", scale = 2, "
                                                      "joint = \"lid\"}, far = {pfx = \"dust\", joint = \"nope\", "
                                                      "offset = {0, 1, 0}}}}")}});
    const EntityHandle puff = urn.AddPFX("puff", 1, {});
    const Vec3 lid = w.eng.Models().GetJointPos(urn._Entity, 1);
    EXPECT_EQ(w.eng.FindEntity(puff)->resource, "dust");
    EXPECT_EQ(w.eng.FindEntity(puff)->scale, 2);
    EXPECT_EQ(w.eng.GetPosition(puff).y, lid.y);
    // A joint the model lacks leaves the effect at the item's position and the offset.
    EXPECT_EQ(w.eng.GetPosition(urn.AddPFX("far", 1, {})).y, urn.Pos.y + 1);
}

// Materials are reset before they are set, so nothing from an earlier table is left over. Names
// that the model lacks are passed over.
TEST(ItemLook, AModelItemsMaterialsAreResetThenSetFromTheTemplateOrAnotherTable) {
    LookWorld w;
    const char* sub =
        "{Specular = {clay = {1, 2, 3, 4}, fur = {9, 9, 9, 9}}, RefractFresnel = {glaze = {Refract = 0.5, "
        "Fresnel = 0.25, ReflTint = {R = 1, G = 0, B = 0}, RefrTint = {R = 0, G = 1, B = 0}}}}";
    auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0}, {{"s_SubClass", LookWorld::Data(sub)}});
    const headless::ModelLook* look = w.eng.Models().Look(urn._Entity);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->specularResets, 1);
    ASSERT_EQ(look->specular.size(), 1u);  // fur is no material of the model
    EXPECT_EQ(look->specular.at("clay")[3], 4);
    ASSERT_TRUE(look->refractFresnel.contains("glaze"));
    EXPECT_EQ(look->refractFresnel.at("glaze").fresnel, 0.25);
    // The colours R, G and B become x, y and z, so G = 1 is read as y.
    EXPECT_EQ(look->refractFresnel.at("glaze").refrTint.y, 1);
    const std::map<std::string, std::array<double, 4>, std::less<>> other{{"glaze", {5, 6, 7, 8}}};
    // Another table replaces the template's: the second reset removes clay, and glaze is set from
    // the new values. The look is read through the pointer taken above.
    urn.ApplySpecular(&other);
    EXPECT_EQ(look->specularResets, 2);
    EXPECT_FALSE(look->specular.contains("clay"));
    EXPECT_EQ(look->specular.at("glaze")[0], 5);
    // A mesh item takes none.
    auto& box = w.Add("Urn.CItem", "Box", {0, 0, 0}, {{"Model", Value()}, {"s_SubClass", LookWorld::Data(sub)}});
    // An empty Model makes it a mesh item, which gets no model look at all, not even a reset.
    EXPECT_EQ(w.eng.Models().Look(box._Entity), nullptr);
}

// An item's record can take the level's texture through its Default flag or name its own, and its
// TileMultiplier scales the level's tiling: 2 and 3 times 2 give 4 and 6. A multiplier that is no
// number leaves 2 and 3 as they are. With 1e308 the products pass the largest double, and the
// tiling falls back to 1 by 1.
TEST(ItemLook, AMeshItemsMapsComeFromTheLevelOrItsOwnRecords) {
    struct Case {
        const char* what;
        const char* detail;  // the item's DetailMap; nothing: the class's
        const char* cube;
        std::string detailTex, cubeTex, normalTex;
        double tileU, tileV;
        const char* logged;
    };
    const Case cases[] = {
        {"the class's records", nullptr, nullptr, "moss", "", "", 2, 3, nullptr},
        {"its own detail map, tiled twice as often", "{DefaultDetailTex = false, Tex = \"own\", TileMultiplier = 2}",
         "{DefaultCubeTex = true}", "own", "sky", "", 4, 6, nullptr},
        {"a tiling that is no number", "{DefaultDetailTex = true, TileMultiplier = \"x\"}", nullptr, "moss", "", "", 2,
         3, "TileMultiplier is no finite number"},
        {"a tiling past any size", "{DefaultDetailTex = true, TileMultiplier = 1e308}", nullptr, "moss", "", "", 1, 1,
         "the detail tiling is too large"},
    };
    for (const Case& c : cases) {
        LookWorld w;
        // The level's maps must be set before the item is added, since the item takes its look
        // from them when it is made.
        w.s->Lev->SetField("DetailMap", LookWorld::Data("{Tex = \"moss\", TileU = 2, TileV = 3}"));
        w.s->Lev->SetField("CubeMap", LookWorld::Data("{Tex = \"sky\"}"));
        std::vector<std::pair<std::string, Value>> fields{{"Model", Value()}};
        // Left out when null, so that the class's own record applies.
        if (c.detail) fields.emplace_back("DetailMap", LookWorld::Data(c.detail));
        if (c.cube) fields.emplace_back("CubeMap", LookWorld::Data(c.cube));
        auto& box = w.Add("Urn.CItem", "Box", {0, 0, 0}, fields);
        const headless::MeshLook* look = w.eng.Mesh().Look(box._Entity);
        ASSERT_NE(look, nullptr) << c.what;
        ASSERT_TRUE(look->detail) << c.what;
        EXPECT_EQ(look->detail->texture, c.detailTex) << c.what;
        EXPECT_EQ(look->detail->tileU, c.tileU) << c.what;
        EXPECT_EQ(look->detail->tileV, c.tileV) << c.what;
        EXPECT_EQ(look->cube, c.cubeTex) << c.what;
        EXPECT_EQ(look->normal, c.normalTex) << c.what;
        if (c.logged) {
            EXPECT_TRUE(w.Logged(c.logged)) << c.what;
        }
    }
}

// The box is gone after the break, so its detail map and its bound effect pass to the parts, while
// the light is placed from the box's position.
TEST(ItemLook, TheBreaksPartsTakeTheMapsItsBoundEffectsAndItsLightShinesAboveIt) {
    LookWorld w;
    w.s->Lev->SetField("DetailMap", LookWorld::Data("{Tex = \"moss\", TileU = 1, TileV = 1}"));
    std::vector<EntityHandle> lights;
    // Lights are noted as they are added, so the count does not depend on how long each one lives.
    w.eng.Store().OnAdd([&](EntityHandle e, const headless::EntityState& st) {
        if (st.type == ETypes::Light) lights.push_back(e);
    });
    auto& box = w.Add("Urn.CItem", "Box", {1, 2, 3},
                      {{"Model", Value()},
                       {"Destroy", LookWorld::Data("{Light = true, BindEffect = {\"embers\", \"undefined\"}}")},
                       {"s_SubClass", LookWorld::Data("{ParticlesDefinitions = {embers = {pfx = \"fx_embers\", "
                                                      "scale = 0.5, offset = {0, 1, 0}}}}")}});
    box.OnDamage({.damage = 30});
    w.Steps(1);
    ASSERT_TRUE(box.Killed());
    const auto parts = w.eng.ItemBodies().GetLastExplodedEntities();
    ASSERT_FALSE(parts.empty());
    for (EntityHandle p : parts) {
        const headless::MeshLook* look = w.eng.Mesh().Look(p);
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->detail->texture, "moss");
    }
    ASSERT_EQ(lights.size(), 1u);
    // Half a unit above the box, which stood at y = 2.
    EXPECT_EQ(w.eng.GetPosition(lights[0]).y, 2.5);
    // Only the defined effect starts, bound to a part at the definition's offset.
    const std::vector<EntityHandle> fx = w.OfType(ETypes::ParticleFX);
    ASSERT_EQ(fx.size(), 1u);
    const headless::EntityState* st = w.eng.FindEntity(fx[0]);
    EXPECT_EQ(st->resource, "fx_embers");
    EXPECT_EQ(st->scale, 0.5);
    // Any of the parts will do as the parent, so the test does not fix which one.
    EXPECT_NE(std::find(parts.begin(), parts.end(), st->parent), parts.end());
    ASSERT_NE(w.eng.Particles().ParentOffsetOf(fx[0]), nullptr);
    EXPECT_EQ(w.eng.Particles().ParentOffsetOf(fx[0])->offset.y, 1);
}

// The actions of an animation run once at the first tick and again each time the animation starts
// over. An entry that cannot be run is logged and does not keep the others from running.
TEST(ItemActions, TheIdleActionsRunAtTheFirstTickAndAtEachLoop) {
    LookWorld w;
    std::vector<EntityHandle> lights;
    w.eng.Store().OnAdd([&](EntityHandle e, const headless::EntityState& st) {
        if (st.type == ETypes::Light) lights.push_back(e);
    });
    // Only the first of the five entries is good. The others are a light with a nan, a light with
    // too few numbers, an unknown action and a value that is no text.
    const char* sub =
        "{AnimActions = {idle = {\"Light:1,2,3,255,255,150,8,10,1,0.01,0.05,0.01\", "
        "\"Light:1,2,nan,1,1,1,1,1,1,1,1,1\", "
        "\"Light:1,2\", \"Boom:1\", 42}}}";
    auto& urn = w.Add("Urn.CItem", "Urn", {0, 0, 0}, {{"s_SubClass", LookWorld::Data(sub)}});
    EXPECT_TRUE(urn.TickSlot == CItem::TickHook::Member<CItem>(&CItem::AnimActionTick));
    w.s->Game.Active = true;
    w.Frames(1);
    EXPECT_EQ(lights.size(), 1u) << "the first tick";
    EXPECT_TRUE(w.Logged("a light needs twelve finite numbers"));
    EXPECT_TRUE(w.Logged("action Boom is not served"));
    // Entries are numbered from 1 in the log, so the 42 is entry 5.
    EXPECT_TRUE(w.Logged("entry 5 is no action"));
    // The idle loop of 0.2 s (six frames) starts over twice in the next 13 frames.
    w.Frames(13);
    // One light from the first tick and one from each of the two restarts.
    EXPECT_EQ(lights.size(), 3u);
    // A light is gone once its times have run.
    w.Frames(5);
    EXPECT_FALSE(w.eng.Exists(lights[0]));
}

// The tick slot is filled only if there are actions to run, so a plain item takes no part in
// ticking. AnimActions of a wrong kind is logged and treated as none.
TEST(ItemActions, AnItemWithoutActionsOrWithActionsOfAWrongKindDoesNotTick) {
    LookWorld w;
    auto& plain = w.Add("Urn.CItem", "Plain", {0, 0, 0});
    EXPECT_FALSE(plain.TickSlot);
    auto& wrong = w.Add("Urn.CItem", "Wrong", {0, 0, 0}, {{"s_SubClass", LookWorld::Data("{AnimActions = 5}")}});
    EXPECT_FALSE(wrong.TickSlot);
    EXPECT_TRUE(w.Logged("AnimActions is no table"));
}

}  // namespace
}  // namespace grim::test

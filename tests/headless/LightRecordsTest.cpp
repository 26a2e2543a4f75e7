// Sounds and particle effects as light records of the entity store: a handle to one works with
// the entity calls and is refused once it went, even when its slot serves another; a reader of
// the full state sees what the record held; a bound sound stands where a full child would at
// every step; light effects burn out when full ones do. And the call log's records, kept as
// numbers and one text, read back as they were given.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "headless/HeadlessEngine.h"
#include "headless/HeadlessTestSupport.h"
#include "platform/Codes.h"

namespace grim::test {
namespace {

constexpr double kFrame = 1.0 / 30;

std::uint64_t SlotOf(EntityHandle e) {
    return e & (headless::EntityStore::kMaxLive - 1);
}

TEST(LightRecords, AStaleHandleIsRefusedByEveryCallOnceItsSlotServesAnother) {
    headless::HeadlessEngine eng;
    headless::HeadlessEntity& ent = eng.Entity();
    headless::EntityStore& store = eng.Store();
    const EntityHandle parent = ent.Create(ETypes::Model, "m", "", 1);
    const EntityHandle old = ent.Create(ETypes::ParticleFX, "dust", "", 1);
    ASSERT_NE(store.FindLight(old), nullptr);
    ent.Release(old);
    const EntityHandle fresh = ent.Create(ETypes::Sound, "step", "", 1);
    ASSERT_EQ(SlotOf(fresh), SlotOf(old)) << "the freed slot serves the next record";
    ASSERT_GT(fresh, old);
    ent.SetPosition(fresh, {1, 2, 3});

    ent.SetPosition(old, {9, 9, 9});
    ent.RegisterChild(parent, old, false, -1);
    eng.World().AddEntity(old, false);
    eng.Particles().Die(old);
    ent.Release(old);
    EXPECT_FALSE(ent.Exists(old));
    EXPECT_EQ(ent.GetPosition(old), (Vec3{}));
    EXPECT_EQ(store.FindLight(old), nullptr);
    EXPECT_EQ(store.Find(old), nullptr);
    EXPECT_FALSE(store.TypeOf(old));

    // The record that holds the slot now is untouched, and still light.
    ASSERT_TRUE(ent.Exists(fresh));
    const headless::LightRecord* r = store.FindLight(fresh);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pos, (Vec3{1, 2, 3}));
    EXPECT_EQ(r->parent, NoEntity);
    EXPECT_FALSE(r->inWorld);
    EXPECT_TRUE(store.Find(parent)->children.empty());
    EXPECT_EQ(store.Count(), 2u);
}

TEST(LightRecords, AReaderOfTheFullStateSeesWhatTheRecordHeldUnderTheSameHandle) {
    headless::HeadlessEngine eng;
    headless::HeadlessEntity& ent = eng.Entity();
    headless::EntityStore& store = eng.Store();
    const EntityHandle parent = ent.Create(ETypes::Model, "m", "", 1);
    ent.SetPosition(parent, {4, 0, -2});
    const EntityHandle sound = ent.Create(ETypes::Sound, "a/sound/with/a/long/name");
    ent.RegisterChild(parent, sound, false, -1);
    const EntityHandle puff = ent.Create(ETypes::ParticleFX, "dust", "", 0.25);
    ent.SetPosition(puff, {1, 2, 3});
    eng.World().AddEntity(puff, true);
    ASSERT_EQ(store.LightCount(), 2u);
    EXPECT_EQ(store.Find(parent)->lightChildren, 1u);

    // Named, an effect is full from the start: the twin the promoted one must burn out with.
    const EntityHandle twin = ent.Create(ETypes::ParticleFX, "dust", "twin", 1);
    NullCallbacks g;
    for (int i = 0; i < 10; ++i) eng.RunFrame(g, kFrame);
    ent.SetPosition(parent, {5, 0, -2});  // after the step: the sound keeps its step-time place

    const headless::EntityState* s = store.Find(puff);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, ETypes::ParticleFX);
    EXPECT_EQ(s->resource, "dust");
    EXPECT_EQ(s->scale, 0.25);
    EXPECT_EQ(s->pos, (Vec3{1, 2, 3}));
    EXPECT_TRUE(s->inWorld);
    EXPECT_TRUE(s->addFlag);
    EXPECT_EQ(s->burnt, store.Find(twin)->burnt);

    const headless::EntityState* b = store.Find(sound);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->type, ETypes::Sound);
    EXPECT_EQ(b->resource, "a/sound/with/a/long/name");
    EXPECT_EQ(b->parent, parent);
    EXPECT_EQ(b->pos, (Vec3{4, 0, -2}));
    EXPECT_EQ(store.Listed(headless::WorkList::Children).size(), 1u);
    EXPECT_EQ(store.Find(parent)->lightChildren, 0u);
    EXPECT_EQ(store.LightCount(), 0u);

    // Full now, it follows its parent at the next step as every full child does.
    eng.RunFrame(g, kFrame);
    EXPECT_EQ(ent.GetPosition(sound), (Vec3{5, 0, -2}));
    int frames = 10;
    while (ent.Exists(twin) && frames < 200) {
        EXPECT_TRUE(ent.Exists(puff)) << "frame " << frames;
        eng.RunFrame(g, kFrame);
        ++frames;
    }
    EXPECT_FALSE(ent.Exists(puff)) << "burnt out with its twin";
    ent.Release(parent);
    EXPECT_FALSE(ent.Exists(sound));
    EXPECT_EQ(store.Count(), 0u);
}

// A model whose "hand" moves while "wave" plays, so that a joint's place changes from step to
// step even when its entity stands still.
const char* const kWavingModel =
    "m.Joints = {{\"root\", {0, 0, 0}}, {\"hand\", {1, 2, 0}}, {\"head\", {0, 10, 0.5}}}\n"
    "m.Animations = {wave = {length = 1}}\n"
    "m.Tracks = {wave = {hand = {{0, {1, 2, 0}}, {0.5, {3, 4, -1}}, {1, {1, 2, 0}}}}}\n";

TEST(LightRecords, ABoundSoundStandsWhereAFullChildWouldAtEveryStep) {
    TempDir data;
    Write(data.path() / "Models/waver.model", kWavingModel);
    headless::HeadlessEngine eng(data.path());
    headless::HeadlessEntity& ent = eng.Entity();
    const EntityHandle parent = ent.Create(ETypes::Model, "waver", "", 0.7);
    ent.SetPosition(parent, {2, 1, -3});
    eng.Models().SetAnim(parent, "wave", true, 1.3, 0, std::nullopt, "");
    NullCallbacks g;
    eng.RunFrame(g, kFrame);
    struct Case {
        const char* what;
        int joint;
    };
    const Case cases[] = {{"origin", -1}, {"root", 0}, {"moving hand", 1}, {"head", 2}, {"no such joint", 99}};
    struct Pair {
        EntityHandle light, full;
        const char* what;
    };
    std::vector<Pair> pairs;
    for (const Case& c : cases) {
        // A model entity is full whatever it is bound as: the plain answer to compare with.
        const EntityHandle light = ent.Create(ETypes::Sound, "s");
        const EntityHandle full = ent.Create(ETypes::Model, "s", "", 1);
        ent.RegisterChild(parent, light, false, c.joint);
        ent.RegisterChild(parent, full, false, c.joint);
        ASSERT_NE(eng.Store().FindLight(light), nullptr) << c.what;
        pairs.push_back({light, full, c.what});
    }
    auto expectSame = [&](const std::string& when) {
        for (const Pair& p : pairs) {
            EXPECT_EQ(ent.GetPosition(p.light), ent.GetPosition(p.full)) << p.what << ", " << when;
            ASSERT_NE(eng.Store().FindLight(p.light), nullptr) << "read without being made full";
        }
    };
    expectSame("bound");
    for (int i = 0; i < 40; ++i) {
        const double t = i * 0.37;
        ent.SetOrientation(parent, t);
        ent.SetPosition(parent, {2 + std::sin(t) * 3, 1 + 0.1 * i, -3 + std::cos(t)});
        if (i % 3 == 0) expectSame("moved before step " + std::to_string(i));
        eng.RunFrame(g, i % 7 == 0 ? 0.0 : kFrame * (1 + i % 4));
        if (i % 2 == 0) expectSame("after step " + std::to_string(i));
    }
    // A child's own place holds until the next step, and an unbound one stays where it stood.
    ent.SetPosition(pairs[2].light, {7, 7, 7});
    ent.SetPosition(pairs[2].full, {7, 7, 7});
    expectSame("placed");
    eng.RunFrame(g, kFrame);
    expectSame("placed, then stepped");
    for (const Pair& p : pairs) {
        ent.UnregisterChild(parent, p.light);
        ent.UnregisterChild(parent, p.full);
    }
    ent.SetPosition(parent, {0, 0, 0});
    eng.RunFrame(g, kFrame);
    expectSame("unbound");
    EXPECT_EQ(eng.Store().Find(parent)->lightChildren, 0u);
    EXPECT_TRUE(eng.Store().Find(parent)->children.empty());
}

// Light effects burn in cohorts of the same frame times; named (full) twins made in the same
// frames must go at the very same steps, over uneven frame times and ones the step ignores.
TEST(LightRecords, LightEffectsBurnOutAtTheStepsFullOnesDo) {
    const std::vector<double> frameTimes[] = {
        {kFrame},
        {0.016, 0.05, 0.0, 0.1, 0.033, std::numeric_limits<double>::quiet_NaN(), 0.2, 0.01, -1.0, 0.07},
        {0.5, 0.25, 0.125, 1e-9, 0.7},
    };
    for (const auto& times : frameTimes) {
        headless::HeadlessEngine eng;
        headless::HeadlessEntity& ent = eng.Entity();
        NullCallbacks g;
        struct Twins {
            EntityHandle light, full;
        };
        std::vector<Twins> twins;
        for (int frame = 0; frame < 400; ++frame) {
            if (frame < 60 && frame % 3 != 2) {
                for (int k = 0; k < 1 + frame % 2; ++k)
                    twins.push_back({ent.Create(ETypes::ParticleFX, "dust", "", 1),
                                     ent.Create(ETypes::ParticleFX, "dust", "twin", 1)});
            }
            eng.RunFrame(g, times[static_cast<std::size_t>(frame) % times.size()]);
            for (const Twins& t : twins)
                ASSERT_EQ(ent.Exists(t.light), ent.Exists(t.full)) << "frame " << frame << ", set " << times.size();
        }
        for (const Twins& t : twins) EXPECT_FALSE(ent.Exists(t.light));
        EXPECT_EQ(eng.Store().LightCount(), 0u);
    }
}

TEST(HeadlessEngineLog, ARecordReadsBackAsItWasGiven) {
    headless::HeadlessEngineLog log;
    const std::string quoted = "say \"hi\"\\\x01";
    struct Case {
        const char* want;
        void (*record)(headless::HeadlessEngineLog&, const std::string&);
    };
    const Case cases[] = {
        {"AddPFX(\"dust\",0.12,1.5,-2,1e+300)",
         [](headless::HeadlessEngineLog& l, const std::string&) {
             l.Record("AddPFX", {"dust", 0.12, 1.5, -2, 1e300});
         }},
        {"Two(\"a\",nil,\"\",true,\"say \\\"hi\\\"\\\\?\",false)",
         [](headless::HeadlessEngineLog& l, const std::string& q) {
             l.Record("Two", {"a", nullptr, "", true, std::string_view(q), false});
         }},
        {"Empty()", [](headless::HeadlessEngineLog& l, const std::string&) { l.Record("Empty", {}); }},
        {"Many(1,2,3,4,5,6,7,8,9,10,11,12,\"13\")",
         [](headless::HeadlessEngineLog& l, const std::string&) {
             l.Record("Many", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, "13", "past the last kept"});
         }},
        {"Odd(nan,inf,-inf)",
         [](headless::HeadlessEngineLog& l, const std::string&) {
             l.Record("Odd", {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()});
         }},
    };
    // Twice round the ring, so that every record is written over a used one of another shape.
    for (std::size_t round = 0; round < 2 * headless::HeadlessEngineLog::kKept; ++round) {
        const Case& c = cases[round % std::size(cases)];
        c.record(log, quoted);
        ASSERT_EQ(log.Line(log.Size() - 1), c.want) << "record " << round;
    }
    EXPECT_EQ(log.Size(), headless::HeadlessEngineLog::kKept);
    EXPECT_EQ(log.Line(log.Size()), "");
}

}  // namespace
}  // namespace grim::test

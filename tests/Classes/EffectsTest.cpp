// The actor's effect and sound helpers: the sample folder and "$/" names, random and chance
// sounds, the one interruptible hit sound, the one stoppable bound sound, particle effects on
// joints, blood and footsteps, material lighting, trails, and the trace and joint queries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Classes/ActorWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The blood drop item: an entity of its own, noted in the world's list as it is made.
class BloodDrop : public Derived<BloodDrop, CObject> {
public:
    explicit BloodDrop(std::vector<EntityHandle>* made) : made_(made) {}
    // The handle is noted as soon as the entity exists, so a test can look up the velocity and the
    // resource of a drop afterwards. Leaving this out would make the drops uncountable, since they
    // are items and do not show up among the particle effects.
    void Apply() override {
        _Entity = Ctx().E.entity->Create(ETypes::Model, "blood");
        Ctx().E.world->AddEntity(_Entity);
        made_->push_back(_Entity);
    }

private:
    // Borrowed from FxWorld and not owned. The template and the drops made from it write to the
    // same list, one handle per drop, in the order in which they were made.
    std::vector<EntityHandle>* made_;
};

struct FxWorld : ActorWorld {
    FxWorld() {
        // Joints are numbered from 0 in the order written, so root is 0 and k_head is 1 wherever a
        // test expects a joint number. Only root belongs to the ragdoll.
        Write("Models/raven.model",
              "m.Joints = {{\"root\", {0, 1, 0}, ragdoll = true}, {\"k_head\", {0, 2, 0}}}\n"
              "m.Animations = {idle = {length = 2}}\n");
        // BloodFX takes its drops from the template under this key. Putting the recording item
        // here is what lets the tests count them.
        s->Templates.Add("Blood.CItem", std::make_unique<BloodDrop>(&drops));
    }
    // A raven with the given s_SubClass table and extra data lines.
    CActor& Raven(const std::string& subClass = "{}", const std::string& extra = "") {
        // The counter keeps the names of several ravens in one world apart. The extra lines follow
        // the model line, so a test can replace the model by setting o.Model again, as the
        // disablePFX test does.
        return Spawn("raven" + std::to_string(++ravens),
                     "o.Model = \"raven\"\no.s_SubClass = " + subClass + "\n" + extra);
    }
    // The particle effects alive, oldest first.
    std::vector<EntityHandle> Effects() {
        // Sorting by handle makes the result independent of the order in which the store walks its
        // entities.
        std::vector<EntityHandle> out;
        eng.Store().ForEach([&](EntityHandle e, const headless::EntityState& st) {
            if (st.type == ETypes::ParticleFX) out.push_back(e);
        });
        std::sort(out.begin(), out.end());
        return out;
    }
    // A missing entity yields a text that matches no resource, so a failed comparison names the
    // problem and the test does not read through a null pointer.
    std::string Resource(EntityHandle e) const {
        const headless::EntityState* st = eng.FindEntity(e);
        return st ? st->resource : std::string("<gone>");
    }
    const std::vector<headless::PlayedSound>& Played() { return eng.Sound().Played(); }

    std::vector<EntityHandle> drops;
    int ravens = 0;
};

void ExpectVec(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// Where a bound effect stands: its effect, scale, parent joint and placement on the joint.
struct Placement {
    std::string pfx;
    double scale;
    std::string joint;
    int parentJoint;
    Vec3 offset;
    std::optional<Vec3> rot;  // none: it does not turn with the joint
};

// A failed ASSERT leaves only this helper, not the test that called it. The handle is therefore
// checked before it is looked up, and the placement before it is read. Whether a rotation exists
// is compared ahead of its values, because no rotation and a rotation of zero mean different
// things.
void ExpectBound(FxWorld& w, const CActor& a, EntityHandle fx, const Placement& want, const std::string& what) {
    ASSERT_NE(fx, NoEntity) << what;
    EXPECT_EQ(w.Resource(fx), want.pfx) << what;
    EXPECT_DOUBLE_EQ(w.eng.FindEntity(fx)->scale, want.scale) << what;
    EXPECT_EQ(w.eng.FindEntity(fx)->parent, a._Entity) << what;
    EXPECT_EQ(w.eng.FindEntity(fx)->parentJoint, want.parentJoint) << what;
    const auto* placed = w.eng.Particles().ParentOffsetOf(fx);
    ASSERT_TRUE(placed) << what;
    EXPECT_EQ(placed->joint.name, want.joint) << what;
    ExpectVec(placed->offset, want.offset, what);
    ASSERT_EQ(placed->rotation.has_value(), want.rot.has_value()) << what;
    if (want.rot) ExpectVec(*placed->rotation, *want.rot, what);
}

// ---- samples ----

TEST(ActorSamples, DollarSlashNamesAPathOfItsOwnAndOtherNamesLieInTheSoundFolder) {
    struct Case {
        std::string sample, soundDir, played;
        bool plays;  // also played and bound from a sound definition (an empty name plays nothing)
    };
    // A name with the mark "$/" anywhere counts as a full path, and the marks are cut out:
    // "x$/y$/z" becomes "xyz". A name without it gets "actor/", then SoundDir or else the model's
    // name, then the name itself. SoundDir does not touch a marked name, as the row
    // "$/impacts/hit" shows.
    const Case cases[] = {
        {"$/actor/leper_monk/lepper-odrzut", "", "actor/leper_monk/lepper-odrzut", true},
        {"growl", "", "actor/raven/growl", true},
        {"sub/growl", "", "actor/raven/sub/growl", true},
        {"x$/y$/z", "", "xyz", true},  // every mark goes, and nothing is put in front
        {"x$/music/a$/b", "", "xmusic/ab", false},
        {"growl", "monk", "actor/monk/growl", true},
        {"$/impacts/hit", "monk", "impacts/hit", true},
        {"", "", "actor/raven/", false},
        {"$/", "", "", false},
    };
    for (const Case& c : cases) {
        FxWorld w;
        // An empty soundDir in the table stands for a definition without the field, so the field
        // is left out of the data rather than written as an empty text.
        const std::string dir = c.soundDir.empty() ? "" : ", SoundDir = \"" + c.soundDir + "\"";
        CActor& a = w.Raven("{SoundsDefinitions = {k = {samples = {\"" + c.sample + "\"}}}" + dir + "}");
        EXPECT_EQ(a.SampleName(c.sample), c.played) << c.sample;
        if (!c.plays) continue;
        // The same sample goes in twice, once through the key of a definition and once as a bare
        // list. Both ways must build the same path, which is why two sounds are expected.
        a.PlayRandomSound2D("k");
        a.PlayRandomSound2D(Value::List({c.sample}));
        ASSERT_EQ(w.Played().size(), 2u) << c.sample;
        for (const headless::PlayedSound& p : w.Played()) {
            EXPECT_EQ(p.name, c.played) << c.sample;
            EXPECT_FALSE(p.at) << "2D sounds are not positional";
        }
        a.BindRandomSound("k");
        ASSERT_FALSE(w.eng.Sound().BoundSounds().empty()) << c.sample;
        EXPECT_EQ(w.eng.Sound().BoundSounds().back().name, c.played);
    }
    // Long and short names in turn on one actor: the name is built in a buffer that the next
    // call reuses.
    FxWorld w;
    CActor& a = w.Raven("{}");
    for (const Case& c : cases) {
        // This raven has no SoundDir, so rows that expect another folder do not apply to it.
        if (!c.soundDir.empty()) continue;
        EXPECT_EQ(a.SampleName(c.sample), c.played) << c.sample;
    }
}

TEST(ActorSamples, MissingKeysEmptyNamesAndEmptyListsPlayNothingButBindingBindsAPlainName) {
    FxWorld w;
    CActor& a = w.Raven("{SoundsDefinitions = {mute = {samples = {}}}}");
    // "nokey" has no definition, and for a 2D sound that means silence. Binding treats the same
    // situation differently: further down, "creak" has no definition either and is bound as a
    // sample name of its own.
    for (const Value& v : {Value("nokey"), Value(""), Value("mute"), Value::List({}), Value(5.0), Value()})
        a.PlayRandomSound2D(v);
    EXPECT_THAT(w.Played(), IsEmpty());
    // "mute" does have a definition, but with an empty sample list. It must bind nothing, and in
    // particular must not fall back to being taken as a plain sample name.
    for (const Value& v : {Value(""), Value("mute"), Value::List({}), Value::List({Value("")}), Value(5.0)})
        EXPECT_EQ(a.BindRandomSound(v), NoEntity);
    EXPECT_THAT(w.eng.Sound().BoundSounds(), IsEmpty());
    const EntityHandle creak = a.BindRandomSound("creak");
    ASSERT_NE(creak, NoEntity);
    EXPECT_EQ(w.eng.Sound().BoundSounds().back().name, "actor/raven/creak");
}

TEST(ActorSamples, ADefinitionReplacesTheBindingsDistancesAndJointAndSwitchesLoopAndPitchOn) {
    FxWorld w;
    // "roar" sets every optional field and "hiss" none, so the table below can show which values
    // come from the definition and which remain the caller's.
    CActor& a = w.Raven(
        "{SoundsDefinitions = {roar = {samples = {\"roar\"}, dist1 = 7, dist2 = 70, joint = \"k_head\", loop = true, "
        "disablePitch = true}, hiss = {samples = {\"hiss\"}}}}");
    using Bound = headless::HeadlessSound::Bound;
    struct Case {
        // The first members are the arguments of the call, and those with a leading w are what the
        // engine should have received. The joint can be given as a name or as a number.
        Value key;
        double d1, d2;
        Value joint;
        bool doNotAutodelete, loop, pitch;
        std::string name;
        double wd1, wd2;
        int wjoint;
        bool wloop, wpitch, wauto;
    };
    // For "roar" the definition wins over the distances 1 and 2, the joint root and the two false
    // switches. "hiss" keeps the arguments, and doNotAutodelete reaches the engine reversed, as
    // autoDelete false. The number 1.0 is used as joint 1 directly, and a joint name the model
    // lacks becomes -1.
    const Case cases[] = {
        {"roar", 1, 2, "root", false, false, false, "actor/raven/roar", 7, 70, 1, true, true, true},
        {"hiss", 1, 2, "root", true, false, false, "actor/raven/hiss", 1, 2, 0, false, false, false},
        {Value::List({"a"}), 3, 4, 1.0, false, true, true, "actor/raven/a", 3, 4, 1, true, true, true},
        {"plain", 3, 4, "nojoint", false, false, false, "actor/raven/plain", 3, 4, -1, false, false, true},
    };
    for (const Case& c : cases) {
        const EntityHandle e = a.BindRandomSound(c.key, c.d1, c.d2, c.joint, c.doNotAutodelete, c.loop, c.pitch);
        ASSERT_NE(e, NoEntity) << c.name;
        const Bound& b = w.eng.Sound().BoundSounds().back();
        EXPECT_EQ(b.entity, e);
        EXPECT_EQ(b.parent, a._Entity);
        EXPECT_EQ(b.name, c.name);
        EXPECT_EQ(b.dist1, c.wd1) << c.name;
        EXPECT_EQ(b.dist2, c.wd2) << c.name;
        EXPECT_EQ(b.joint, c.wjoint) << c.name;
        EXPECT_EQ(b.loop, c.wloop) << c.name;
        EXPECT_EQ(b.disablePitch, c.wpitch) << c.name;
        EXPECT_EQ(b.autoDelete, c.wauto) << c.name;
    }
}

// Half steps put the draws at 0.00125, 0.00375 and so on, so none of them falls on the bound
// itself. Those up to 0.25 are the ones with i from 0 to 99, which makes exactly 100 of 400.
TEST(ActorSamples, APlayChanceOfAQuarterPlaysWhenTheDrawIsNotAboveIt) {
    FxWorld w;
    CActor& a = w.Raven("{SoundsDefinitions = {caw = {samples = {\"caw\"}, playChance = 0.25}}}");
    // Draws spread evenly over [0, 1); each that plays is followed by the sample's draw.
    const int n = 400;
    std::vector<double> draws;
    int expected = 0;
    for (int i = 0; i < n; ++i) {
        const double chance = (i + 0.5) / n;
        draws.push_back(chance);
        // A sound that plays takes a second random number to choose its sample, and one that stays
        // silent does not. The script must follow that pattern, or each later chance would be read
        // from the wrong place.
        if (chance <= 0.25) {
            draws.push_back(0.0);
            ++expected;
        }
    }
    // The bound itself plays; a hair above it does not.
    draws.insert(draws.end(), {0.25, 0.0, 0.2500001});
    w.s->Rng.Script(draws);
    int played = 0;
    for (int i = 0; i < n; ++i) played += a.BindRandomSound("caw") != NoEntity;
    EXPECT_EQ(expected, 100);
    EXPECT_EQ(played, expected);
    EXPECT_NE(a.BindRandomSound("caw"), NoEntity);
    EXPECT_EQ(a.BindRandomSound("caw"), NoEntity);
    EXPECT_EQ(w.eng.Sound().BoundSounds().size(), 101u);
}

// ---- the hit sound ----

TEST(ActorHitSound, ARepeatWhileItPlaysIsSkippedAndAnotherNameFadesTheFirstOverAFifthOfASecond) {
    FxWorld w;
    CActor& a =
        w.Raven("{SoundsDefinitions = {hurt = {samples = {\"hurt1\"}}, hit = {samples = {\"$/impacts/hit\"}}}}");
    const SoundHandle first = a.PlaySoundHit("hurt");
    ASSERT_NE(first, NoSound);
    // A skipped repeat returns NoSound although a sound is playing, so the result tells whether
    // this call started something and not whether the actor is audible.
    EXPECT_EQ(a.PlaySoundHit("hurt"), NoSound);
    ASSERT_EQ(w.Played().size(), 1u);
    EXPECT_EQ(w.Played()[0].name, "actor/raven/hurt1");
    // The hit sound carries a position, unlike the 2D sounds tested above.
    EXPECT_TRUE(w.Played()[0].at);
    EXPECT_THAT(w.eng.Sound().Fades(), IsEmpty());

    const SoundHandle second = a.PlaySoundHit("hit");
    ASSERT_NE(second, NoSound);
    ASSERT_EQ(w.eng.Sound().Fades().size(), 1u);
    // The old sound is faded to silence and not cut off, and the new one starts without waiting
    // for it. The stored handle and name already belong to the new sound while the old one is
    // still fading.
    const auto& fade = w.eng.Sound().Fades()[0];
    EXPECT_EQ(fade.sound, first);
    EXPECT_EQ(fade.to, 0);
    EXPECT_DOUBLE_EQ(fade.seconds, 0.2);
    EXPECT_EQ(w.Played().back().name, "impacts/hit");
    EXPECT_EQ(a._sndHitId, second);
    EXPECT_EQ(a._sndHitName, "hit");
    // The fade of 0.2 s takes 6 steps at 30 a second, so after 7 the first sound has no volume
    // left to report while the second goes on.
    w.Steps(7);  // past the fade
    EXPECT_FALSE(w.eng.Sound().Volume(first));
    EXPECT_TRUE(w.eng.Sound().Volume(second));
}

TEST(ActorHitSound, TheGuardsAfterTheSoundEndedAndStopLastSoundWithAHandle) {
    FxWorld w;
    CActor& a = w.Raven("{SoundsDefinitions = {hurt = {samples = {\"hurt1\"}}}}");
    const SoundHandle first = a.PlaySoundHit("hurt");
    // This variant refuses whatever name it is given as long as the last hit sound plays, whereas
    // PlaySoundHit refuses only the same name.
    EXPECT_EQ(a.PlaySoundHitIfNotPlayingLast("other"), NoSound);  // any hit sound playing
    EXPECT_TRUE(a.IsPlayingLastSound());
    // A handle passed to StopLastSound must be the stored one. With another handle nothing is
    // faded, so a caller cannot cut off a sound that has since replaced its own.
    EXPECT_FALSE(a.StopLastSound(first + 100));
    EXPECT_THAT(w.eng.Sound().Fades(), IsEmpty());
    w.Steps(31);  // the sample's second is over; the handle stays stored
    // The stored handle outlives the sound, so a handle other than NoSound does not mean that the
    // sound is still heard. The same name may therefore be played again a few lines below.
    EXPECT_FALSE(a.IsPlayingLastSound());
    EXPECT_EQ(a._sndHitId, first);
    const SoundHandle again = a.PlaySoundHit("hurt");
    EXPECT_NE(again, NoSound);
    EXPECT_THAT(w.eng.Sound().Fades(), IsEmpty());  // nothing left to fade
    EXPECT_EQ(a.PlaySoundHitIfNotPlayingLast("other"), NoSound);
    EXPECT_TRUE(a.StopLastSound(again));
    EXPECT_EQ(w.eng.Sound().Fades().size(), 1u);
    // Stopping starts the fade but does not clear the handle, and no step passes before the next
    // line, so a second stop still finds the sound.
    EXPECT_EQ(a._sndHitId, again);
    EXPECT_TRUE(a.StopLastSound());
    // An empty name plays nothing and cuts nothing.
    w.Steps(10);
    const SoundHandle third = a.PlaySoundAndStopLast("plain");
    // The count is taken after the plain sound has started, so the comparison below shows only
    // what the call with the empty name does. That call must return before it reaches the sound
    // already playing.
    const std::size_t fades = w.eng.Sound().Fades().size();
    EXPECT_EQ(a.PlaySoundAndStopLast(""), NoSound);
    EXPECT_EQ(w.eng.Sound().Fades().size(), fades);
    EXPECT_EQ(a._sndHitId, third);
    EXPECT_EQ(w.Played().back().name, "plain");  // a name without a definition plays as given
}

// ---- the stoppable bound sound ----

TEST(ActorBoundHitSound, TheSameNameOrTheVerySameListKeepsAnEqualListOrAnotherNameRebinds) {
    FxWorld w;
    CActor& a = w.Raven();
    // Both lists hold the same text but are two separate tables. Lists are compared by identity
    // and not by content, so the first repeats are skipped while the equal list counts as a new
    // sound and replaces the old one.
    const Value list = Value::List({"groan"});
    const Value equal = Value::List({"groan"});
    const EntityHandle first = a.PlaySoundHitBinded(list);
    ASSERT_NE(first, NoEntity);
    // NoEntity here means that nothing new was bound. The sound already running is left alone,
    // which the next line checks.
    EXPECT_EQ(a.PlaySoundHitBinded(list), NoEntity);
    EXPECT_TRUE(w.eng.Exists(first));
    const EntityHandle second = a.PlaySoundHitBinded(equal);
    ASSERT_NE(second, NoEntity);
    EXPECT_FALSE(w.eng.Exists(first));
    EXPECT_EQ(a.PlaySoundHitBinded(equal), NoEntity);
    const EntityHandle named = a.PlaySoundHitBinded("groan");
    ASSERT_NE(named, NoEntity);
    EXPECT_FALSE(w.eng.Exists(second));
    EXPECT_EQ(a.PlaySoundHitBinded("groan"), NoEntity);
    // The engine's record keeps sounds that have been replaced, so it shows the three that were
    // actually bound: the first list, the equal list and the name. The skipped repeats leave no
    // entry.
    EXPECT_EQ(w.eng.Sound().BoundSounds().size(), 3u);
    EXPECT_TRUE(w.eng.Sound().BoundSounds().back().autoDelete);
    // A finished one is simply replaced, even under the same name.
    w.Steps(31);
    EXPECT_FALSE(w.eng.Exists(named));
    const EntityHandle later = a.PlaySoundHitBinded("groan");
    EXPECT_NE(later, NoEntity);
    // Stopping a sound that still runs removes its entity at once and clears both the handle and
    // the name. The test below shows the other case.
    a.StopSoundHitBinded();
    EXPECT_FALSE(w.eng.Exists(later));
    EXPECT_EQ(a._sndStoppableID_CBinded, NoEntity);
    EXPECT_TRUE(a._sndStoppableID_CBindedName.IsNil());
}

// After 31 steps the sound has ended by itself, so there is nothing to stop and both fields keep
// their old values. Code that reads them must not take a stored handle as proof of a live sound.
TEST(ActorBoundHitSound, StoppingAFinishedSoundLeavesItsFields) {
    FxWorld w;
    CActor& a = w.Raven();
    const EntityHandle e = a.PlaySoundHitBinded("groan");
    w.Steps(31);
    a.StopSoundHitBinded();
    EXPECT_EQ(a._sndStoppableID_CBinded, e);
    EXPECT_EQ(a._sndStoppableID_CBindedName, Value("groan"));
}

// ---- particle effects ----

TEST(ActorBindFX, AnEffectWithoutDefinitionIsPlacedByRotateWithJointAndTheRotation) {
    // Two members are optional for different reasons: rotation is the argument of the call and may
    // be left out, while an empty rot says that the effect must not turn with the joint at all.
    struct Case {
        std::string what;
        Value rotateWithJoint;
        std::optional<Vec3> rotation;
        Vec3 offset;
        std::optional<Vec3> rot;
    };
    const Vec3 args{1, 2, 3};
    // Without a rotation, a number in rotateWithJoint counts quarter turns about z: -1 gives -pi/2
    // and 2 gives pi, and the offset is dropped. With a rotation both arguments are used as given.
    // The number 0 counts as present, so it still turns with the joint; only false or an absent
    // value means offset without rotation.
    const Case cases[] = {
        {"0, no rz: no offset, no turn", 0.0, std::nullopt, {}, Vec3{0, 0, 0}},
        {"-1, no rz: a quarter turn back", -1.0, std::nullopt, {}, Vec3{0, 0, -kPi / 2}},
        {"2, no rz: a half turn", 2.0, std::nullopt, {}, Vec3{0, 0, kPi}},
        {"1 with rz: the arguments", 1.0, Vec3{0.1, 0.2, 0.3}, args, Vec3{0.1, 0.2, 0.3}},
        {"0 with rz: present too", 0.0, Vec3{0.1, 0.2, 0.3}, args, Vec3{0.1, 0.2, 0.3}},
        {"false: the offset only", false, Vec3{0.1, 0.2, 0.3}, args, std::nullopt},
        {"absent: the offset only", Value(), std::nullopt, args, std::nullopt},
        {"not a number: no turn", "yes", std::nullopt, {}, Vec3{0, 0, 0}},
    };
    for (const Case& c : cases) {
        FxWorld w;
        CActor& a = w.Raven();
        const EntityHandle fx = a.BindFX("spark", 0.7, "k_head", args, c.rotateWithJoint, c.rotation);
        ExpectBound(w, a, fx, {"spark", 0.7, "k_head", 1, c.offset, c.rot}, c.what);
    }
}

TEST(ActorBindFX, ADefinitionGivesTheEffectScaleJointOffsetAndWhetherItTurns) {
    FxWorld w;
    // "glow" brings a turn of its own, "turn" asks for turning without saying how far, and "still"
    // does not ask for it. Leaving out scale or joint tests what takes their place.
    CActor& a = w.Raven(
        "{ParticlesDefinitions = {"
        "glow = {pfx = \"FX_glow\", scale = 0.5, joint = \"k_head\", offset = {0.1, 0.2, 0.3}, rotateWithJoint = true, "
        "rotateWithJointOffset = {1, 2, 3}}, "
        "turn = {pfx = \"FX_turn\", offset = {0, 1, 0}, rotateWithJoint = true}, "
        "still = {pfx = \"FX_still\", offset = {4, 5, 6}}}}");
    struct Case {
        std::string key;
        std::optional<Vec3> rotation;
        Placement want;
    };
    // A definition's true without an angle gives one quarter turn, pi/2 about z, and unlike the
    // plain number it keeps the offset. An explicit rotation replaces that turn. "still" ignores
    // the same rotation because its definition does not ask to turn, and a definition without a
    // scale gives 1, not the argument 9.
    const Case cases[] = {
        {"glow", std::nullopt, {"FX_glow", 0.5, "k_head", 1, {0.1, 0.2, 0.3}, Vec3{1, 2, 3}}},
        {"turn", std::nullopt, {"FX_turn", 1, "root", 0, {0, 1, 0}, Vec3{0, 0, kPi / 2}}},
        {"turn", Vec3{0.4, 0.5, 0.6}, {"FX_turn", 1, "root", 0, {0, 1, 0}, Vec3{0.4, 0.5, 0.6}}},
        {"still", Vec3{0.4, 0.5, 0.6}, {"FX_still", 1, "root", 0, {4, 5, 6}, std::nullopt}},
    };
    for (const Case& c : cases) {
        // The scale argument and the rotateWithJoint argument are the definition's to decide.
        const EntityHandle fx = a.BindFX(c.key, 9, "root", {7, 8, 9}, false, c.rotation);
        ExpectBound(w, a, fx, c.want, c.key);
    }
}

TEST(ActorAddPFX, ADefinitionNamesTheEffectItsScaleAndAJointToStartAt) {
    FxWorld w;
    CActor& a = w.Raven(
        "{ParticlesDefinitions = {puff = {pfx = \"FX_puff\", scale = 0.25, joint = \"k_head\"}, "
        "bare = {pfx = \"FX_bare\"}}}",
        "o.Pos = {1, 0, 2}\n");
    const EntityHandle puff = a.AddPFX("puff", 3, Vec3{9, 9, 9});
    EXPECT_EQ(w.Resource(puff), "FX_puff");
    EXPECT_DOUBLE_EQ(w.eng.FindEntity(puff)->scale, 0.25);
    // The raven stands at (1, 0, 2) at a tenth of its model's size: its head 0.2 up.
    ExpectVec(w.eng.GetPosition(puff), {1, 0.2, 2}, "puff");
    // A definition without scale and joint leaves the arguments in force, so scale 3 and the given
    // point are used. This differs from BindFX, where a missing scale becomes 1.
    const EntityHandle bare = a.AddPFX("bare", 3, Vec3{9, 9, 9});
    EXPECT_EQ(w.Resource(bare), "FX_bare");
    EXPECT_DOUBLE_EQ(w.eng.FindEntity(bare)->scale, 3);
    ExpectVec(w.eng.GetPosition(bare), {9, 9, 9}, "bare");
    EXPECT_EQ(a.AddPFX(""), NoEntity);
}

TEST(ActorEffects, DisablePFXMakesNoParticleEffectAnywhere) {
    FxWorld w;
    // The raven has no feet, so the extra data switches to the ghoul model, whose foot joint
    // produces dust in the FootFX test. Otherwise the missing joint and not disablePFX could
    // explain the empty result.
    CActor& a = w.Raven("{ParticlesDefinitions = {glow = {pfx = \"FX_glow\", offset = {0, 0, 0}}}}",
                        "o.disablePFX = true\no.Model = \"ghoul\"\n");
    EXPECT_EQ(a.AddPFX("spark", 1, Vec3{}), NoEntity);
    EXPECT_EQ(a.BindFX("spark", 1, "root", {}, 1.0), NoEntity);
    EXPECT_EQ(a.BindFX("glow"), NoEntity);
    a.FootFX("k_l_foot");
    // The first draw decides the number of drops and 0.0 gives one; the next three are its
    // velocity. The normal is passed so that a spray would appear if disablePFX did not hold it
    // back.
    w.s->Rng.Script({0.0, 0.5, 0.5, 0.5});
    a.BloodFX({1, 2, 3}, Vec3{0, 1, 0});
    EXPECT_THAT(w.Effects(), IsEmpty());
    EXPECT_EQ(w.drops.size(), 1u);  // the drops are items, not effects
}

TEST(ActorBloodFX, OneOrTwoDropsThrownWithinTheirRangesAndTheSprayOnlyWithANormal) {
    struct Case {
        std::string what;
        std::vector<double> draws;
        std::optional<Vec3> normal;
        bool german;
        std::vector<Vec3> velocities;
        std::string spray;  // empty: none
    };
    // The first draw chooses one drop (0.2) or two (0.7), and three more per drop give its
    // velocity. x and z run from -3 to 3 and y from 3 to 4. For the second drop, 0.75 gives -3 + 6
    // * 0.75 = 1.5, 0.5 gives 3.5 and 0.25 gives -1.5.
    const Case cases[] = {
        {"one drop, no normal", {0.2, 0.5, 0.5, 0.5}, std::nullopt, false, {{0, 3.5, 0}}, ""},
        {"two drops, no normal",
         {0.7, 0.0, 0.0, 0.0, 0.75, 0.5, 0.25},
         std::nullopt,
         false,
         {{-3, 3, -3}, {1.5, 3.5, -1.5}},
         ""},
        {"with a normal", {0.2, 0.5, 0.5, 0.5}, Vec3{0, 0, 1}, false, {{0, 3.5, 0}}, "BodyBlood"},
        {"the German version", {0.2, 0.5, 0.5, 0.5}, Vec3{1, 0, 0}, true, {{0, 3.5, 0}}, "BodyBlood_german"},
    };
    for (const Case& c : cases) {
        FxWorld w;
        CActor& a = w.Raven();
        if (c.german) {
            // The German version is read from GlobalData in the tweak table, so the entry must be
            // in place before BloodFX is called. It changes the name of the spray and leaves the
            // drops as they are.
            Value global = Value::NewTable();
            global.AsTable()->Set("GermanVersion", true);
            w.s->Tweak.AsTable()->Set("GlobalData", global);
        }
        w.s->Rng.Script(c.draws);
        a.BloodFX({1, 2, 3}, c.normal);
        ASSERT_EQ(w.drops.size(), c.velocities.size()) << c.what;
        for (std::size_t i = 0; i < w.drops.size(); ++i) {
            ExpectVec(w.eng.FindEntity(w.drops[i])->vel, c.velocities[i], c.what);
            EXPECT_EQ(w.eng.FindEntity(w.drops[i])->resource, "blood");
        }
        const std::vector<EntityHandle> fx = w.Effects();
        if (c.spray.empty()) {
            EXPECT_THAT(fx, IsEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(fx.size(), 1u) << c.what;
        EXPECT_EQ(w.Resource(fx[0]), c.spray);
        EXPECT_DOUBLE_EQ(w.eng.FindEntity(fx[0])->scale, 0.3);
        ExpectVec(w.eng.GetPosition(fx[0]), {1, 2, 3}, c.what);
        // The spray is turned to the surface normal, so its rotation must match the one built from
        // that normal. The scalar part is compared separately because ExpectVec takes three
        // components.
        const Quat q = w.eng.FindEntity(fx[0])->quat, want = QuatFromNormal(*c.normal);
        EXPECT_NEAR(q.w, want.w, 1e-9) << c.what;
        ExpectVec({q.x, q.y, q.z}, {want.x, want.y, want.z}, c.what);
    }
    // The class record itself makes blood too; a point that is not finite makes none.
    FxWorld w;
    // This actor is never spawned and has no entity of its own. The context alone must be enough
    // for BloodFX, as it works from the point it is given.
    CActor record;
    record.SetContext(w.s.get());
    w.s->Rng.Script({0.2, 0.5, 0.5, 0.5});
    record.BloodFX({0, 0, 0}, Vec3{0, 1, 0});
    EXPECT_EQ(w.drops.size(), 1u);
    EXPECT_EQ(w.Effects().size(), 1u);
    // One bad component, NaN or infinite, rejects the whole call. Both counts stay at the 1 left
    // by the valid call, so neither a drop nor a spray comes from a point that is no place.
    record.BloodFX({kNaN, 0, 0}, Vec3{0, 1, 0});
    record.BloodFX({0, kInf, 0});
    EXPECT_EQ(w.drops.size(), 1u);
    EXPECT_EQ(w.Effects().size(), 1u);
}

TEST(ActorFootFX, DustAtTheJointsOriginAndNothingAtAMissingJoint) {
    struct Case {
        std::string joint;
        std::optional<double> size;
        std::optional<Vec3> at;  // none: no dust
        double scale;
    };
    // Without a size the dust has a scale of 0.1, and a given size replaces it. The feet stand
    // 0.02 to either side of the actor, which stays at the origin. A joint that is unknown or
    // empty gives no dust at all rather than dust at the actor's own position.
    const Case cases[] = {
        {"k_l_foot", std::nullopt, Vec3{-0.02, 0, 0}, 0.1},
        {"k_r_foot", 0.4, Vec3{0.02, 0, 0}, 0.4},
        {"k_no_foot", std::nullopt, std::nullopt, 0},
        {"", std::nullopt, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        FxWorld w;
        CActor& a = w.Spawn("g", "o.Model = \"ghoul\"\n");
        a.FootFX(c.joint, c.size);
        const std::vector<EntityHandle> fx = w.Effects();
        if (!c.at) {
            EXPECT_THAT(fx, IsEmpty()) << c.joint;
            continue;
        }
        ASSERT_EQ(fx.size(), 1u) << c.joint;
        EXPECT_EQ(w.Resource(fx[0]), "but");
        EXPECT_DOUBLE_EQ(w.eng.FindEntity(fx[0])->scale, c.scale);
        ExpectVec(w.eng.GetPosition(fx[0]), *c.at, c.joint);
    }
}

// ---- trails ----

TEST(ActorTrails, TheSwordTrailTakesThreeJointsAndAnotherReplacesIt) {
    FxWorld w;
    CActor& a = w.Raven();
    // A plain trail takes all four joints and is not stored in _trailSword. It is made first so
    // that the end of the test can show that the sword trail's clean-up never touched it.
    const EntityHandle kept = a.BindTrail("slash", {"root", "k_head", "root", "k_head"});
    ASSERT_TRUE(w.eng.Entity().Trail(kept));
    EXPECT_EQ(w.eng.Entity().Trail(kept)->joints.size(), 4u);
    EXPECT_EQ(w.eng.FindEntity(kept)->name, "trailName");
    EXPECT_EQ(w.eng.FindEntity(kept)->type, ETypes::Trail);
    EXPECT_TRUE(w.eng.IsInWorld(kept));
    // The same four joints are passed, but the sword trail keeps the first three. Its handle is
    // stored on the actor, which is how a later call can find it and remove it.
    a.BindTrailSword("sword", {"root", "k_head", "root", "k_head"});
    const EntityHandle first = a._trailSword;
    ASSERT_TRUE(w.eng.Entity().Trail(first));
    EXPECT_THAT(w.eng.Entity().Trail(first)->joints, ElementsAre("root", "k_head", "root"));
    EXPECT_EQ(w.eng.Entity().Trail(first)->model, a._Entity);
    a.BindTrailSword("sword", {"k_head"});
    EXPECT_FALSE(w.eng.Exists(first));
    const EntityHandle second = a._trailSword;
    a.EndTrailSword();
    EXPECT_FALSE(w.eng.Exists(second));
    EXPECT_EQ(a._trailSword, NoEntity);
    // Ending the sword trail when there is none changes nothing, so callers need not check first.
    a.EndTrailSword();
    EXPECT_TRUE(w.eng.Exists(kept));  // the caller owns a plain trail
}

// ---- material lighting ----

TEST(ActorLook, SpecularIsResetThenSetAndFresnelIsOnlyAdded) {
    FxWorld w;
    CActor& a = w.Spawn("g",
                        "o.Model = \"ghoul\"\no.s_SubClass = {Specular = {skin = {1, 2, 3, 4}, nope = {9, 9, 9, 9}}, "
                        "RefractFresnel = {skin = {Refract = 0.5, Fresnel = 0.25, ReflTint = {R = 1, G = 0, B = 0}, "
                        "RefrTint = {R = 0, G = 0, B = 1}}}}\n");
    // The pointer is fetched once and stays in use, so every check after a call reads the model's
    // current look and not a copy from before it.
    const headless::ModelLook* look = w.eng.Models().Look(a._Entity);
    ASSERT_TRUE(look);
    const int resets = look->specularResets;  // Apply has set the template's values
    EXPECT_EQ(look->specular.at("skin"), (std::array<double, 4>{1, 2, 3, 4}));
    const std::map<std::string, std::array<double, 4>, std::less<>> other{{"eyes", {5, 6, 7, 8}}};
    // A table passed in stands in for the template's own. The reset comes before the new values,
    // so "skin" disappears and "eyes" is the single entry left; without the reset the old
    // highlights would mix with the new.
    a.ApplySpecular(&other);
    EXPECT_EQ(look->specularResets, resets + 1);
    EXPECT_EQ(look->specular.size(), 1u);
    EXPECT_EQ(look->specular.at("eyes"), (std::array<double, 4>{5, 6, 7, 8}));
    // Called without a table, it goes back to the template's values. The reset clears "eyes"
    // first, and "skin" returns with its old numbers.
    a.ApplySpecular();
    EXPECT_EQ(look->specularResets, resets + 2);
    EXPECT_EQ(look->specular.count("eyes"), 0u);
    EXPECT_EQ(look->specular.at("skin"), (std::array<double, 4>{1, 2, 3, 4}));

    ASSERT_EQ(look->refractFresnel.count("skin"), 1u);
    const auto& skin = look->refractFresnel.at("skin");
    EXPECT_EQ(skin.refract, 0.5);
    EXPECT_EQ(skin.fresnel, 0.25);
    EXPECT_EQ(skin.reflTint, (Vec3{1, 0, 0}));
    EXPECT_EQ(skin.refrTint, (Vec3{0, 0, 1}));
    const std::map<std::string, FresnelDefinition, std::less<>> wet{{"eyes", {0.1, 0.2, {0, 1, 0}, {1, 1, 1}}}};
    // Fresnel values are added on top of those present: "skin" stays and "eyes" joins it, which
    // makes two. The specular reset count must not move either, so the two kinds of lighting can
    // be changed independently.
    a.ApplyFresnel(&wet);
    EXPECT_EQ(look->refractFresnel.size(), 2u);
    EXPECT_EQ(look->refractFresnel.at("eyes").fresnel, 0.2);
    EXPECT_EQ(look->specularResets, resets + 2);
}

// ---- queries ----

TEST(ActorTrace, StartsTwoPointOneSpheresAboveTheGroundAndHitsAPawnAhead) {
    FxWorld w;
    CActor& a = w.Spawn("looker", "o.Model = \"ghoul\"\n");
    // The trace starts 2.1 times the sphere size above the ground, and 2.1 * 0.8 = 1.68. That
    // number is used below, so the test stops here if the model's sphere ever changes.
    ASSERT_EQ(a._SphereSize, 0.8);
    CActor& b = w.Spawn("target", "o.Model = \"ghoul\"\no.CreatePO = true\no.Pos = {0, 1.5, 5}\n");
    const headless::PhysicsPawn* pawn = w.eng.Entity().Pawn(b._Entity);
    ASSERT_TRUE(pawn);
    const double r = pawn->sphereRay;
    const Vec3 c = w.eng.GetPosition(b._Entity);
    ASSERT_LT(std::abs(1.68 - c.y), r) << "the fixture's target must straddle the trace";
    // The trace runs along +z at a height of 1.68 and meets the target's sphere on its near side.
    // Its centre lies off that height by 1.68 - c.y, so by Pythagoras the entry point is the
    // centre's z less the root. The check above keeps the value under the root positive.
    const double expected = c.z - std::sqrt(r * r - (1.68 - c.y) * (1.68 - c.y));

    const CActor::TraceResult hit = a.Trace(10);
    EXPECT_TRUE(hit.hit);
    ASSERT_TRUE(hit.distance);
    EXPECT_NEAR(*hit.distance, expected, 1e-9);
    EXPECT_EQ(hit.entity, b._Entity);
    // Too short, turned away, or through the level geometry only: nothing.
    struct Miss {
        double length, ang;
        bool fixed;
    };
    // The first row ends before it reaches the target, the next two look sideways and backwards,
    // and the fourth sees only the level and not pawns. In the last three, NaN or infinity makes
    // the trace a miss; an infinite length does not mean an unlimited one.
    for (const Miss& m : {Miss{1, 0, false}, Miss{10, 90, false}, Miss{10, 180, false}, Miss{10, 0, true},
                          Miss{kNaN, 0, false}, Miss{10, kInf, false}, Miss{kInf, 0, false}}) {
        const CActor::TraceResult miss = a.Trace(m.length, m.ang, m.fixed);
        EXPECT_FALSE(miss.hit) << m.length << " " << m.ang;
        EXPECT_FALSE(miss.distance);
        EXPECT_EQ(miss.entity, NoEntity);
    }
    // The heading turns the trace: facing +x, a trace 90 degrees to the right faces +z.
    a.angle = kPi / 2;
    EXPECT_FALSE(a.Trace(10).hit);
    EXPECT_TRUE(a.Trace(10, -90).hit);
}

// An actor's own body would stop its trace at the start, so it is taken out of the solver for the
// duration. Putting it back without asking would add bodies that something else had removed on
// purpose, so the earlier state is what gets restored.
TEST(ActorTrace, TheActorsOwnBodyIsPutBackOnlyWhenItWasIn) {
    FxWorld w;
    CActor& a = w.Spawn("looker", "o.Model = \"ghoul\"\no.CreatePO = true\n");
    ASSERT_TRUE(w.eng.IsInIntersectionSolver(a._Entity));
    a.Trace(5);
    EXPECT_TRUE(w.eng.IsInIntersectionSolver(a._Entity));
    w.eng.engine().entity->RemoveFromIntersectionSolver(a._Entity);
    a.Trace(5);
    EXPECT_FALSE(w.eng.IsInIntersectionSolver(a._Entity));
}

TEST(ActorQueries, TheNearestOtherActorIsMeasuredOnTheGround) {
    FxWorld w;
    CActor& a = w.Spawn("a", "o.Model = \"ghoul\"\n");
    // The asking actor does not count as its own neighbour, so -1 reports that there is nobody
    // else. A caller has to check for it before using the result as a distance.
    EXPECT_EQ(a.GetNearestActorDist({0, 0, 0}), -1);
    w.Spawn("b", "o.Model = \"ghoul\"\no.Pos = {3, 50, 4}\n");
    w.Spawn("c", "o.Model = \"ghoul\"\no.Pos = {0, 0, 10}\n");
    // Height is ignored: the actor at (3, 50, 4) is sqrt(9 + 16) = 5 away on the ground although
    // 70 lie between them vertically. From (0, 0, 9) the other actor at z 10 is nearer, with a
    // distance of 1.
    EXPECT_DOUBLE_EQ(a.GetNearestActorDist({0, -20, 0}), 5);
    EXPECT_DOUBLE_EQ(a.GetNearestActorDist({0, 0, 9}), 1);
    EXPECT_EQ(a.GetNearestActorDist({kNaN, 0, 0}), -1);
    EXPECT_EQ(a.GetNearestActorDist({0, 0, kInf}), -1);
}

TEST(ActorQueries, TheClosestOfTheFourBodyJointsIsTheStrictlyNearest) {
    FxWorld w;
    // At a scale of 10 the model's units are the world's.
    w.Write("Models/torso.model",
            "m.Joints = {{\"k_other\", {0, 0.1, 0}}, {\"r_l_bark\", {-1, 0, 0}}, {\"r_p_bark\", {1, 0, 0}}, "
            "{\"k_szyja\", {0, 1, 0}}, {\"root\", {0, 0, 0}}, {\"twin\", {-1, 0, 0}}}\n");
    // All three joints share one point, and their order is the reverse of that in the torso. The
    // tie therefore shows whose order counts: r_l_bark wins with its number 2, although root comes
    // first in the model.
    w.Write("Models/twins.model",
            "m.Joints = {{\"root\", {0, 0, 0}}, {\"r_p_bark\", {0, 0, 0}}, {\"r_l_bark\", {0, 0, 0}}}\n");
    w.Write("Models/limbless.model", "m.Joints = {{\"k_other\", {0, 0, 0}}}\n");
    const EntityHandle torso = w.Spawn("t", "o.Model = \"torso\"\no.Scale = 10\n")._Entity;
    const EntityHandle twins = w.Spawn("u", "o.Model = \"twins\"\no.Scale = 10\n")._Entity;
    const EntityHandle limbless = w.Spawn("v", "o.Model = \"limbless\"\no.Scale = 10\n")._Entity;
    // The asking actor has a different model from the targets, so the joints must be looked up on
    // the entity passed in and not on the actor itself.
    CActor& asker = w.Spawn("asker", "o.Model = \"ghoul\"\n");
    struct Case {
        std::string what;
        EntityHandle target;
        Vec3 p;
        int index;
        Vec3 pos;
    };
    // At (0, 0.6, 0) the neck is 0.4 away and the root 0.6, while k_other at 0.5 is passed over.
    // At (0, 0.1, 0) k_other lies exactly on the point, yet the root wins at 0.1. From x 20000 the
    // nearest candidate is 19999 away, past the limit of 9999, so the result is -1 with a zero
    // position.
    const Case cases[] = {
        {"left side", torso, {-0.9, 0, 0}, 1, {-1, 0, 0}},
        {"right side", torso, {2, 0, 0}, 2, {1, 0, 0}},
        {"neck over the other joint", torso, {0, 0.6, 0}, 3, {0, 1, 0}},
        {"root, the other joint is no candidate", torso, {0, 0.1, 0}, 4, {0, 0, 0}},
        {"a tie keeps the earlier", twins, {0, 3, 0}, 2, {0, 0, 0}},
        {"none of the four", limbless, {0, 0, 0}, -1, {0, 0, 0}},
        {"nothing within 9999", torso, {20000, 0, 0}, -1, {0, 0, 0}},
        {"a point that is not finite", torso, {kNaN, 0, 0}, -1, {0, 0, 0}},
        {"no entity", NoEntity, {0, 0, 0}, -1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const CActor::ClosestJoint j = asker.GetClosestJoint(c.p, c.target);
        EXPECT_EQ(j.index, c.index) << c.what;
        ExpectVec(j.pos, c.pos, c.what);
    }
}

TEST(ActorQueries, AnyJointPrefersTheRagdollRootThenATrunkJointThenAnyRoot) {
    struct Case {
        std::string joints;
        int index;
    };
    // In the first row k_head is in the ragdoll and comes earlier, but the ragdoll's root is
    // preferred. In the second the root is outside the ragdoll, so k_zebra wins, and k_head is not
    // taken as a trunk joint. A root outside the ragdoll is the last resort, and a model with
    // neither gives -1.
    const Case cases[] = {
        {"{\"k_head\", {0, 0, 0}, ragdoll = true}, {\"root\", {0, 0, 0}, ragdoll = true}", 1},
        {"{\"root\", {0, 0, 0}}, {\"k_head\", {0, 0, 0}, ragdoll = true}, {\"k_zebra\", {0, 0, 0}, ragdoll = true}", 2},
        {"{\"k_ogo\", {0, 0, 0}, ragdoll = true}, {\"k_zebra\", {0, 0, 0}, ragdoll = true}", 0},
        {"{\"k_head\", {0, 0, 0}}, {\"root\", {0, 0, 0}}", 1},
        {"{\"k_head\", {0, 0, 0}}", -1},
    };
    for (const Case& c : cases) {
        FxWorld w;
        w.Write("Models/body.model", "m.Joints = {" + c.joints + "}\n");
        CActor& a = w.Spawn("a", "o.Model = \"body\"\n");
        EXPECT_EQ(a.GetAnyJoint(), c.index) << c.joints;
    }
}

// ---- hostile input ----

TEST(ActorEffects, EventArgumentsOfTheWrongKindOrSizeReachTheEngineAsSoundValues) {
    FxWorld w;
    CActor& a = w.Spawn("g", "o.Model = \"ghoul\"\n");
    const ClassInfo& info = a.Info();
    // Methods are called by name through the class record with loosely typed values, so the
    // conversion of arguments is tested along with the method. Calling the C++ functions directly
    // would let the compiler rule out most of these values.
    auto call = [&](const char* method, std::vector<Value> args) {
        const Method* m = info.FindMethod(method);
        ASSERT_TRUE(m && *m) << method;
        (*m)(a, args);
    };
    // Two of the numbers lie just one past the range of a 32-bit int, at either end, where a plain
    // conversion would be undefined. 99 is different: it fits an int but is no joint of the model,
    // so it may be passed on as it is.
    for (double joint : {1e300, -1e300, 2147483648.0, -2147483649.0, kNaN, kInf, 4e9, 99.0}) {
        call("BindFX", {Value("spark"), Value(kNaN), Value(joint), Value(kNaN), Value(kInf), Value(-kInf)});
        call("BindRandomSound", {Value("creak"), Value(kNaN), Value(kInf), Value(joint)});
        call("FootFX", {Value(joint), Value(joint)});
    }
    call("BindFX", {Value(""), Value(1.0), Value("root")});
    call("BindFX", {});
    call("PlaySound", {Value("")});
    call("PlaySound", {Value(7.0), Value(kNaN)});
    call("PlaySoundHitIfNotPlayingLast", {Value(), Value(kInf)});
    call("PlayRandomSound2D", {Value::List({Value(1.0), Value()})});
    call("BindTrailSword", {Value(""), Value(3.0), Value(kNaN)});
    w.Steps(3);
    for (EntityHandle fx : w.Effects()) {
        EXPECT_EQ(w.Resource(fx), "spark");
        const auto* placed = w.eng.Particles().ParentOffsetOf(fx);
        ASSERT_TRUE(placed);
        EXPECT_TRUE(std::isfinite(placed->offset.x) && std::isfinite(placed->offset.y) &&
                    std::isfinite(placed->offset.z));
        // The scale was given as NaN, which is replaced by the default of 1 and so never reaches
        // the engine.
        EXPECT_EQ(w.eng.FindEntity(fx)->scale, 1);
        const int j = w.eng.FindEntity(fx)->parentJoint;
        EXPECT_TRUE(j == -1 || j == 99) << j;  // out-of-range joints stay numbers or the origin
    }
    // One effect for each of the eight joint values, all from BindFX. FootFX finds no such joint
    // and adds none, and neither do the calls with an empty name or without arguments.
    EXPECT_EQ(w.Effects().size(), 8u);
    for (const auto& b : w.eng.Sound().BoundSounds()) {
        EXPECT_TRUE(std::isfinite(b.dist1) && std::isfinite(b.dist2));
    }
    for (const headless::PlayedSound& p : w.Played()) EXPECT_FALSE(p.name.empty());
}

TEST(ActorBindFX, NonFiniteOffsetsAndTurnsBecomeZero) {
    FxWorld w;
    CActor& a = w.Raven();
    // The multiplier for the quarter turns is infinite, so the angle it would give is not finite
    // either and becomes 0. The effect is still made.
    const EntityHandle turned = a.BindFX("spark", 1, "root", {kNaN, 1, kInf}, kInf);
    ASSERT_NE(turned, NoEntity);
    ExpectVec(*w.eng.Particles().ParentOffsetOf(turned)->rotation, {0, 0, 0}, "multiplier");
    // Components are replaced one by one: the bad ones turn into 0 while the 1 in the offset and
    // the 0.5 in the rotation survive.
    const EntityHandle given = a.BindFX("spark", 1, "root", {kNaN, 1, kInf}, 1.0, Vec3{kNaN, 0.5, -kInf});
    ExpectVec(w.eng.Particles().ParentOffsetOf(given)->offset, {0, 1, 0}, "offset");
    ExpectVec(*w.eng.Particles().ParentOffsetOf(given)->rotation, {0, 0.5, 0}, "rotation");
    EXPECT_EQ(a.BindFX("", 1, "root"), NoEntity);
}

TEST(ActorSounds, TheHitSoundPlaysADrawnSampleOfAKeyOrAPlainNameAsGiven) {
    ActorWorld w;
    CActor& a = w.Spawn("a", GhoulData("o.s_SubClass = {SoundsDefinitions = {growl = {samples = {\"growl1\"}}}}\n"));
    ASSERT_NE(a.PlaySoundAndStopLast("growl"), NoSound);
    EXPECT_EQ(w.eng.Sounds().back().name, "actor/ghoul/growl1");
    // The name stored is the key that was asked for, not the sample drawn for it. Repeats are
    // recognised by this name, so a key with several samples still counts as one sound.
    EXPECT_EQ(a._sndHitName, "growl");
    // A name without a definition is used as written, without the "actor/ghoul/" folder that the
    // samples of a definition get. Its length forces the text out of a string's inner buffer, so a
    // name kept only by reference would be noticed.
    ASSERT_NE(a.PlaySoundAndStopLast("misc/a_plain_name_longer_than_a_short_string"), NoSound);
    EXPECT_EQ(w.eng.Sounds().back().name, "misc/a_plain_name_longer_than_a_short_string");
    // The stored hit name is now the plain one, so asking for the key again starts a new sound.
    // The handle returned is the one the actor keeps.
    EXPECT_EQ(a.PlaySoundAndStopLast("growl"), a._sndHitId);
    EXPECT_EQ(w.eng.Sounds().back().name, "actor/ghoul/growl1");
}

}  // namespace
}  // namespace grim::test

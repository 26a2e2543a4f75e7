// The crypt ghoul as shipped: its template data agrees with its model, its class and the sample
// lengths; on the first level three ghouls stand animating with their brains and the hanged one
// hangs still; its animations make their dust, effects and sounds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "HostCounters.h"
#include "Main/Session.h"
#include "Templates/Monsters/CryptGhoul/CryptGhoul.h"
#include "TestWorld.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace grim::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Loads the bundled game without a screen and checks the crypt ghoul in two ways. The first test
// holds the template's names against the model, the class and the list of sample lengths, without
// starting play. The other two run the level in steps of 1/30 s and count what the headless engine
// recorded: entities, played sounds, bound sounds and fired events. The Cemetery fixture carries
// all of them: it loads scripts, then the game, then the level, and a test asserts `loaded` before
// it looks for a ghoul.
const std::filesystem::path kData = std::filesystem::path(GRIMVANE_SOURCE_DIR) / "data";

// The bundled game with its first level loaded; `play` also starts it (and saves the start in a
// home folder of its own).
struct Cemetery {
    // LoadLevel's result counts as an error when it is truthy, hence the negation. A failed load
    // doesn't throw here; it leaves `loaded` false for the test to assert.
    explicit Cemetery(bool play = true) : eng(kData, home.path()), s(eng.engine()) {
        RunLoader(s);
        s.Game.Init();
        loaded = !s.Game.LoadLevel("C1L4_Cemetery");
        if (play) s.Game.OnPlay(true);
    }
    void Seconds(double seconds) {
        // Adding 0.5 before the cut to int rounds to the nearest frame: 0.9 s * 30 may come out a
        // hair under 27, and a bare cast would then run 26 frames.
        for (int i = 0; i < static_cast<int>(seconds * 30 + 0.5); ++i) eng.RunFrame(s, 1.0 / 30);
    }
    // Null both when no object has the name and when the object is of another class, so callers
    // assert the result before use.
    CryptGhoul* Ghoul(const std::string& name) { return dynamic_cast<CryptGhoul*>(s.GObjects.Find(name)); }
    // The particle effects of that name made so far.
    int Effects(const std::string& pfx) {
        int n = 0;
        eng.Store().ForEach([&](EntityHandle, const headless::EntityState& e) {
            n += e.type == ETypes::ParticleFX && e.resource == pfx;
        });
        return n;
    }
    // rfind with position 0 matches at the start of the name alone, so one prefix gathers all
    // numbered variants of a sample. The count covers the whole record; nothing is reset between
    // the phases of a test.
    int Played(const std::string& prefix) const {
        int n = 0;
        for (const headless::PlayedSound& p : eng.Sounds()) n += p.name.rfind(prefix, 0) == 0;
        return n;
    }
    int Bound(const std::string& prefix, EntityHandle parent) {
        int n = 0;
        for (const auto& b : eng.Sound().BoundSounds()) n += b.parent == parent && b.name.rfind(prefix, 0) == 0;
        return n;
    }
    // The order of these members matters: the engine takes the path of `home` and the session
    // takes the engine, so they are built in this order and destroyed in reverse.
    TempDir home;
    headless::HeadlessEngine eng;
    Session s;
    bool loaded = false;
};

// Takes the first word of each line; blank lines and lines starting with # give nothing. If the
// file can't be opened the set stays empty, and the sample checks then fail rather than pass
// unnoticed.
std::set<std::string> ListedSamples() {
    std::set<std::string> out;
    std::ifstream in(kData / "Sounds/lengths.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name;
        if (words >> name && name[0] != '#') out.insert(name);
    }
    return out;
}

// A string argument of an event, or "".
std::string FirstArg(const AnimEvent& e) {
    return !e.args.empty() && e.args[0].IsString() ? e.args[0].AsString() : "";
}

TEST(CryptGhoulData, EveryNameInTheTemplateIsKnownToItsModelItsClassAndTheSampleLengths) {
    Cemetery c(false);
    ASSERT_TRUE(c.loaded);
    const auto* ghoul = dynamic_cast<const CryptGhoul*>(c.s.Templates.Find("CryptGhoul.CActor"));
    ASSERT_TRUE(ghoul) << "the template is not of its class";
    EXPECT_THAT(c.eng.LogLines(), IsEmpty());
    const headless::ModelInfo& model = c.eng.Models().Catalogue().Find(ghoul->Model);
    const ActorSubClass& sub = *ghoul->s_SubClass;
    const std::set<std::string> listed = ListedSamples();
    // These methods take a key of SoundsDefinitions as their first argument, so a misspelt key in
    // an event is caught here instead of staying silent in play.
    const std::set<std::string> soundMethods = {"PlaySound", "BindRandomSound", "PlaySoundHitIfNotPlayingLast"};

    ASSERT_FALSE(sub.Animations.empty());
    for (const char* a : {"idle", "walk", "attack", "death"}) EXPECT_TRUE(sub.Animations.contains(a)) << a;
    auto checkEvents = [&](const std::string& anim, const std::vector<AnimEvent>& events) {
        const int index = model.AnimationIndex(anim);
        // An ASSERT inside a lambda leaves the lambda, not the test: the other animations are
        // still checked. It also guards the cast to an unsigned index below.
        ASSERT_GE(index, 0) << anim << " is no animation of the model";
        for (const AnimEvent& e : events) {
            const std::string where = anim + " at " + FormatNumber(e.time) + " " + e.method;
            EXPECT_TRUE(CryptGhoul::StaticInfo().FindMethod(e.method)) << where << ": no such method";
            // Strictly less: an event placed exactly at the animation's length is refused too.
            EXPECT_LT(e.time, model.animations[static_cast<std::size_t>(index)].length) << where << ": never fires";
            const std::string arg = FirstArg(e);
            if (soundMethods.contains(e.method)) {
                EXPECT_TRUE(sub.SoundsDefinitions.contains(arg)) << where << " " << arg;
            }
            if (e.method == "FootFX") {
                EXPECT_GE(model.JointIndex(arg, false), 0) << where << " " << arg;
            }
            if (e.method == "BindFX") {
                EXPECT_TRUE(sub.ParticlesDefinitions.contains(arg)) << where << " " << arg;
            }
        }
    };
    for (const auto& [anim, record] : sub.Animations) checkEvents(anim, record.events);
    for (const auto& [anim, events] : sub.SoundsDefinitionsBindings) {
        EXPECT_TRUE(sub.Animations.contains(anim)) << anim << ": the bindings would be dropped";
        checkEvents(anim, events);
    }
    for (const auto& [key, d] : sub.SoundsDefinitions) {
        EXPECT_FALSE(d.samples.empty()) << key;
        // The list holds full names, so the short sample name gets its folder and the model's name
        // in front before the lookup.
        for (const std::string& sample : d.samples)
            EXPECT_TRUE(listed.contains("actor/" + ghoul->Model + "/" + sample))
                << key << ": " << sample << " has no length";
        if (d.joint) {
            EXPECT_GE(model.JointIndex(*d.joint, false), 0) << key << " " << *d.joint;
        }
        // A chance of 0 would mean a sound that is defined but can't play, so the range is above 0
        // up to and including 1.
        if (d.playChance) {
            EXPECT_TRUE(*d.playChance > 0 && *d.playChance <= 1) << key;
        }
    }
    for (const auto& [key, d] : sub.ParticlesDefinitions) {
        EXPECT_FALSE(d.pfx.empty()) << key;
        if (d.joint) {
            EXPECT_GE(model.JointIndex(*d.joint, false), 0) << key << " " << *d.joint;
        }
    }
    // The two checks complete each other: the count notices a material without specular values,
    // the loop notices values for a material the model doesn't have.
    EXPECT_EQ(sub.Specular.size(), model.materials.size());
    for (const auto& [material, values] : sub.Specular) EXPECT_TRUE(model.HasMaterial(material)) << material;
    for (const auto& turn : {sub.rotate45L, sub.rotate45R, sub.rotate90L, sub.rotate90R}) {
        ASSERT_TRUE(turn);
        EXPECT_TRUE(sub.Animations.contains(*turn)) << *turn;
    }
    ASSERT_TRUE(ghoul->AiParams);
    // ElementsAre also fixes the order of the goals, and the loop after it checks that each name
    // has a registered goal class.
    EXPECT_THAT(ghoul->AiParams->aiGoals, ElementsAre("idle", "hunt"));
    for (const std::string& goal : ghoul->AiParams->aiGoals) EXPECT_TRUE(AiGoalClasses().Has(goal)) << goal;
}

TEST(CryptGhoulOnTheLevel, ThreeGhoulsStandAnimatingWithTheirBrainsAndTheHangedOneHangsStill) {
    // Declared before the fixture so that it outlives the session, which keeps a pointer to it.
    host::HostCounters counted;
    Cemetery c;
    ASSERT_TRUE(c.loaded);
    // Set after the level has loaded and started, so the count covers just the five seconds (150
    // frames) run below.
    c.s.Observer = &counted;
    c.Seconds(5);
    int standing = 0;
    // The ghoul at the gate sees the player at the gate and hunts it; the other two see nobody.
    CryptGhoul* gate = c.Ghoul("Ghoul_Gate");
    ASSERT_TRUE(gate && gate->Brain() && gate->Brain()->_currentGoal);
    // _currentGoal is an optional index into _goals, which is why the assertion above tests it
    // before it is dereferenced.
    EXPECT_EQ(gate->Brain()->_goals[static_cast<std::size_t>(*gate->Brain()->_currentGoal)]->name, "hunt");
    for (const char* name : {"Ghoul_Chapel", "Ghoul_Graves"}) {
        CryptGhoul* g = c.Ghoul(name);
        ASSERT_TRUE(g) << name;
        ++standing;
        EXPECT_TRUE(g->Brain()) << name;
        EXPECT_EQ(g->Animation, "idle") << name;
        EXPECT_TRUE(g->_isAnimating.value_or(false)) << name;
        ASSERT_TRUE(g->_randomizedParams.WalkSpeed);
        // The spread is 15% either way: 1.6 * 0.15 = 0.24, so the speed lies from 1.36 to 1.84.
        // The 1e-9 absorbs rounding at the ends.
        EXPECT_NEAR(*g->_randomizedParams.WalkSpeed, 1.6, 1.6 * 0.15 + 1e-9) << name;
        const headless::EntityState* e = c.eng.FindEntity(g->_Entity);
        ASSERT_TRUE(e && e->po && e->po->sight) << name;
        EXPECT_EQ(e->po->sight->distance, 24);
        EXPECT_EQ(e->po->sight->angle, 110);
    }
    EXPECT_EQ(standing, 2);
    // Five seconds of idle (2 s a pass, the brain's spread of 3% on the speed): each standing
    // ghoul growls at 1.2 s and 3.2 s and breathes, by chance, at 0.3, 2.3 and 4.3 s; 5 events each.
    EXPECT_EQ(c.Played("actor/crypt_ghoul/growl"), 4);
    // An exact total over the observed session, 2 ghouls * 5 events. An event fired by the hunting
    // or the hanged ghoul would push it past 10.
    EXPECT_EQ(counted.AnimEventsFired, 10u);
    int breaths = 0;
    for (const auto& b : c.eng.Sound().BoundSounds()) {
        if (b.name.rfind("actor/crypt_ghoul/breath", 0) != 0) continue;
        ++breaths;
        // The index is looked up on the model of the ghoul that breathes, so a sound bound to the
        // right joint of the wrong entity doesn't pass by accident.
        EXPECT_EQ(b.joint, c.eng.Models().GetJointIndex(b.parent, "k_head"));
    }
    // Six breaths are possible (two ghouls, three times each) but each is left to chance, so a
    // minimum is all that can be asked.
    EXPECT_GE(breaths, 1);

    CryptGhoul* hanged = c.Ghoul("Ghoul_Hanged");
    ASSERT_TRUE(hanged);
    EXPECT_FALSE(hanged->_isAnimating.value_or(false));
    EXPECT_EQ(hanged->_CurAnimTime, 0);
    EXPECT_EQ(c.Bound("actor/crypt_ghoul/", hanged->_Entity), 0);
    // After 150 frames the height is still exactly 2.5; a body that had begun to fall would
    // differ.
    EXPECT_EQ(hanged->Pos.y, 2.5);
}

TEST(CryptGhoulOnTheLevel, WalkAttackAndDeathMakeTheirDustEffectsAndSounds) {
    Cemetery c;
    ASSERT_TRUE(c.loaded);
    CryptGhoul* g = c.Ghoul("Ghoul_Graves");
    ASSERT_TRUE(g);
    c.s.Rng.Script(std::vector<double>(4000, 0.5));  // the breath's chance and the draws at their middle
    g->AIenabled = false;                            // its goals would set it idle again

    ASSERT_TRUE(g->ForceAnim("walk", true));
    // 0.9 s is 27 frames, enough for one step of each foot. The three phases look for different
    // names, so the running totals need no reset between them.
    c.Seconds(0.9);
    EXPECT_EQ(c.Effects("grave_dust_puff"), 2) << "one puff per foot";
    EXPECT_EQ(c.Bound("actor/crypt_ghoul/step", g->_Entity), 2);

    ASSERT_TRUE(g->ForceAnim("attack"));
    c.Seconds(1.2);
    EXPECT_EQ(c.Played("actor/crypt_ghoul/swing"), 1);
    EXPECT_EQ(c.Played("actor/crypt_ghoul/claw"), 1) << "the swing has ended when the claws strike";

    ASSERT_TRUE(g->ForceAnim("death"));
    c.Seconds(1.2);
    EXPECT_EQ(c.Played("actor/crypt_ghoul/death"), 1);
    EXPECT_EQ(c.Effects("grave_dust_burst"), 1);
    // Covers the load and all three animations: a complaint logged by any of their events fails
    // the test.
    EXPECT_THAT(c.eng.LogLines(), IsEmpty());
}

}  // namespace
}  // namespace grim::test

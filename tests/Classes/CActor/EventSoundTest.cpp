// Sounds that animation events name: "PlaySound" is the object base's sound and leaves the
// actor's interruptible hit sound alone, so that a hit sound later in the animation still plays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/ActorWorld.h"

namespace grim::test {
namespace {

using ::testing::IsEmpty;

struct Clawer : Derived<Clawer, CActor> {
    static void DeclareHooks(HookList<Clawer>& h) { h.Add(&ObjectHooks::OnInitTemplate, &Clawer::OnInitTemplate); }
    void OnInitTemplate() { SetAIBrain(); }
};

// A swing at 0.1 s and a claw, guarded by the hit sound, at 0.7 s: both samples last a second.
std::string ClawData() {
    return GhoulData(
        "o.s_SubClass = {Animations = {idle = {1.0, false, {}}, attack = {1.0, false, {"
        "{0.1, \"PlaySound\", \"swing\"}, {0.7, \"PlaySoundHitIfNotPlayingLast\", \"claw\"}}}}, "
        "SoundsDefinitions = {swing = {samples = {\"swing1\"}, dist1 = 4, dist2 = 20}, "
        "claw = {samples = {\"claw1\"}}, growl = {samples = {\"growl1\"}}, hush = {samples = {}}}}\n");
}

bool Played(ActorWorld& w, const std::string& name) {
    const auto& p = w.eng.Sound().Played();
    return std::any_of(p.begin(), p.end(), [&](const auto& s) { return s.name == name; });
}

TEST(ActorEventSound, ASwingPlayedByPlaySoundLeavesTheClawThatFollowsIt) {
    ActorWorld w;
    Clawer& a = w.Spawn<Clawer>("clawer", ClawData());
    ASSERT_TRUE(a.ForceAnim("attack", false));
    w.Steps(25);
    EXPECT_TRUE(Played(w, "actor/ghoul/swing1"));
    EXPECT_TRUE(Played(w, "actor/ghoul/claw1")) << "the claw is the hit sound, the swing was not";
    EXPECT_EQ(a._sndHitName, "claw");
    EXPECT_THAT(w.eng.Sound().Fades(), IsEmpty());
}

TEST(ActorEventSound, PlaySoundNeitherFadesNorReplacesTheHitSound) {
    ActorWorld w;
    Clawer& a = w.Spawn<Clawer>("clawer", ClawData());
    const SoundHandle growl = a.PlaySoundHit("growl");
    ASSERT_NE(growl, NoSound);
    const Method* play = a.Info().FindMethod("PlaySound");
    ASSERT_TRUE(play);
    struct Case {
        const char* what;
        std::vector<Value> args;
        std::string played;  // the sample, empty for none
    };
    const Case cases[] = {
        {"a key plays one of its samples", {Value("swing")}, "actor/ghoul/swing1"},
        {"with the event's distances", {Value("swing"), Value(2), Value(9)}, "actor/ghoul/swing1"},
        {"a plain name plays as given", {Value("thud")}, "thud"},
        {"a key without samples plays nothing", {Value("hush")}, ""},
        {"no name plays nothing", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = w.eng.Sound().Played().size();
        (*play)(a, c.args);
        const auto& p = w.eng.Sound().Played();
        if (c.played.empty()) {
            EXPECT_EQ(p.size(), before);
        } else {
            ASSERT_EQ(p.size(), before + 1);
            EXPECT_EQ(p.back().name, c.played);
            EXPECT_TRUE(p.back().at) << "positional";
        }
        EXPECT_EQ(a._sndHitId, growl);
        EXPECT_EQ(a._sndHitName, "growl");
        EXPECT_THAT(w.eng.Sound().Fades(), IsEmpty());
    }
}

}  // namespace
}  // namespace grim::test

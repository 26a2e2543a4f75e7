// Actor sounds: the sample-name rule, and the hit sound played from a key or a plain name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/ActorWorld.h"

namespace grim::test {
namespace {

TEST(ActorSounds, SamplesLieInTheSoundFolderUnlessTheyNameAPathOfTheirOwn) {
    ActorWorld w;
    CActor& a = w.Spawn("a", GhoulData());
    struct Case {
        const char* sample;
        const char* played;
    };
    // Long and short names in turn: the name is built in a buffer that the next call reuses.
    const Case cases[] = {
        {"$/actor/leper_monk/lepper-odrzut", "actor/leper_monk/lepper-odrzut"},
        {"growl1", "actor/ghoul/growl1"},
        {"x$/music/a$/b", "music/ab"},
        {"", "actor/ghoul/"},
        {"$/", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(a.SampleName(c.sample), c.played) << c.sample;
}

TEST(ActorSounds, TheHitSoundPlaysADrawnSampleOfAKeyOrAPlainNameAsGiven) {
    ActorWorld w;
    CActor& a = w.Spawn("a", GhoulData("o.s_SubClass = {SoundsDefinitions = {growl = {samples = {\"growl1\"}}}}\n"));
    ASSERT_NE(a.PlaySoundAndStopLast("growl"), NoSound);
    EXPECT_EQ(w.eng.Sounds().back().name, "actor/ghoul/growl1");
    EXPECT_EQ(a._sndHitName, "growl");
    ASSERT_NE(a.PlaySoundAndStopLast("misc/a_plain_name_longer_than_a_short_string"), NoSound);
    EXPECT_EQ(w.eng.Sounds().back().name, "misc/a_plain_name_longer_than_a_short_string");
    EXPECT_EQ(a.PlaySoundAndStopLast("growl"), a._sndHitId);
    EXPECT_EQ(w.eng.Sounds().back().name, "actor/ghoul/growl1");
}

}  // namespace
}  // namespace grim::test

// The shipped data of the protocol's monsters: every name that a template's data uses is known to
// its model, to its class (the event methods) and to the sample lengths, and its goals are found.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "Classes/Ai/GoalFiles.h"
#include "Templates/Monsters/QuarryWorld.h"

namespace grim::test {
namespace {

// Collects the first word of each line and ignores the rest. Blank lines and lines whose first
// word starts with # add nothing. A file that cannot be opened gives an empty set, which makes the
// sample checks below fail rather than pass unseen.
std::set<std::string> ListedSamples() {
    std::set<std::string> out;
    std::ifstream in(kGameData / "Sounds/lengths.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name;
        if (words >> name && name[0] != '#') out.insert(name);
    }
    return out;
}

TEST(MonsterData, EveryNameOfTheTemplatesIsKnownToItsModelClassAndSamples) {
    QuarryWorld q;
    ASSERT_TRUE(q.loaded);
    // Problems found while the level and its templates load are written to the log, so it must
    // still be empty here.
    EXPECT_THAT(q.eng.LogLines(), ::testing::IsEmpty());
    const std::set<std::string> listed = ListedSamples();
    for (const char* key :
         {"HellAngel_V3.CActor", "Zombie_Soldier.CActor", "StoneGolem.CActor", "AlastorKing.CActor", "Vamp.CActor"}) {
        SCOPED_TRACE(key);
        const auto* t = dynamic_cast<const CActor*>(q.s.Templates.Find(key));
        ASSERT_TRUE(t);
        // The cast above also accepts a plain CActor, so only the exact type shows that the
        // template was made as its own class.
        EXPECT_NE(typeid(*t), typeid(CActor)) << "the template is not of its class";
        const headless::ModelInfo& model = q.eng.Models().Catalogue().Find(t->Model);
        const ActorSubClass& sub = *t->s_SubClass;
        for (const auto& [anim, record] : sub.Animations) {
            const int index = model.AnimationIndex(anim);
            // Must stop the test, since the index is used as a subscript for the animation's
            // length below.
            ASSERT_GE(index, 0) << anim << " is no animation of the model";
            for (const AnimEvent& e : record.events) {
                EXPECT_TRUE(t->Info().FindMethod(e.method)) << anim << ": " << e.method;
                // Strictly less: an event timed exactly at the end of the animation counts as one
                // that never fires.
                EXPECT_LT(e.time, model.animations[static_cast<std::size_t>(index)].length) << anim << ": never fires";
                const std::string arg = !e.args.empty() && e.args[0].IsString() ? e.args[0].AsString() : "";
                if (e.method == "PlaySound" || e.method == "BindRandomSound") {
                    // These events name a sound definition, not a sample. The definition's own
                    // samples are looked up in the next loop.
                    EXPECT_TRUE(sub.SoundsDefinitions.contains(arg)) << anim << " " << arg;
                }
                if (e.method == "FootFX") {
                    EXPECT_GE(model.JointIndex(arg, false), 0) << anim << " " << arg;
                }
            }
        }
        for (const auto& [name, d] : sub.SoundsDefinitions) {
            for (const std::string& sample : d.samples) {
                // Sample names in the data are relative to the model's folder, while the list
                // holds the path from actor/ on.
                EXPECT_TRUE(listed.contains("actor/" + t->Model + "/" + sample)) << name << ": " << sample;
            }
            if (d.joint) {
                EXPECT_GE(model.JointIndex(*d.joint, false), 0) << name;
            }
        }
        ASSERT_TRUE(t->AiParams);
        // Both joints are optional, and one that is not set is skipped.
        for (const auto& joint : {t->AiParams->throwItemBindTo, t->AiParams->weaponBindPos}) {
            if (joint) {
                EXPECT_GE(model.JointIndex(*joint, false), 0) << *joint;
            }
        }
        if (t->AiParams->ThrowableItem) {
            EXPECT_TRUE(q.s.Templates.Find(*t->AiParams->ThrowableItem));
        }
    }
    // This sample lies outside the actor/ folders, so the loop above cannot reach it.
    EXPECT_TRUE(listed.contains("weapons/machinegun/rl-flyingnoise-loop"));
    const auto* z = q.s.Templates.Find("Zombie_Soldier.CActor");
    const auto* zombie = dynamic_cast<const CActor*>(z);
    ASSERT_TRUE(zombie);
    const headless::ModelInfo& zm = q.eng.Models().Catalogue().Find(zombie->Model);
    // These two joints are looked up by fixed names, apart from the joints that the loop reads
    // from the template's data.
    EXPECT_GE(zm.JointIndex("miecz", false), 0);
    EXPECT_GE(zm.JointIndex("k_miecz_koniec", false), 0);
    // Loads each goal directly by name, so a missing or refused goal file shows here and not only
    // as a monster that lacks a goal.
    for (const char* goal : {"idle", "hunt", "patrol"}) {
        EXPECT_TRUE(LoadGoalFile(q.s, goal)) << goal;
    }
}

}  // namespace
}  // namespace grim::test

// The host's quick save and quick load: a save holds the game, a load gives it back, and a save
// that is corrupt, too big or of another data version is refused and changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Classes/CPlayer/CPlayer.h"
#include "HostScript.h"
#include "HostTestSupport.h"
#include "Main/Session.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::HasSubstr;

// Read in binary, so that the cuts and replacements made below work on the very bytes of the save
// file.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A level in play, the player walked some way from its start.
class HostSave : public ::testing::Test {
protected:
    // The key is released and five more frames run, so that the tests start from a player standing
    // still. A failed assertion here keeps the test's body from running.
    void SetUp() override {
        std::istringstream script(
            "call Game:LoadLevel C1L4_Cemetery\ncall Game:OnPlay true\npress Forward\nseconds 1\n"
            "release Forward\nframes 5\n");
        ASSERT_TRUE(h.RunScript(script)) << out.str();
    }
    // Fetches the player from the session at each call, so that no test holds on to a reference
    // across a load.
    CPlayer& P() { return *h.S().Player.get(); }
    std::filesystem::path State() const { return home.path() / "SaveGames" / "0" / "SaveGame.State"; }
    // The player's state that a load must give back.
    struct Snapshot {
        double health;
        Vec3 pos, entity;
    };
    Snapshot Take() { return {P().Health, P().Pos, h.Engine().GetPosition(P()._Entity)}; }

    // The order matters: the host is built from the home folder and writes to `out`, so both must
    // be declared before it and are destroyed after it.
    TempDir home;
    std::ostringstream out;
    host::Host h{Bundled(home), out};
};

TEST_F(HostSave, AQuickLoadGivesBackTheHealthAndPlaceOfTheQuickSave) {
    const Snapshot saved = Take();
    // The key is followed by a frame, in which the game acts on it; F9 below is handled the same
    // way.
    ASSERT_TRUE(h.RunLine("key F5"));
    ASSERT_TRUE(h.RunLine("frames 1"));
    EXPECT_GT(std::filesystem::file_size(State()), 1000u);
    ASSERT_TRUE(h.RunLine("press Forward"));
    ASSERT_TRUE(h.RunLine("seconds 0.5"));
    ASSERT_TRUE(h.RunLine("release Forward"));
    ASSERT_TRUE(h.RunLine("call Object:OnDamage Player 30"));
    // These two make sure that health and place really moved away from the save. Without them, a
    // load that did nothing could pass.
    ASSERT_LT(P().Health, saved.health);
    ASSERT_GT(std::hypot(P().Pos.x - saved.pos.x, P().Pos.z - saved.pos.z), 1);

    ASSERT_TRUE(h.RunLine("key F9"));
    ASSERT_TRUE(h.RunLine("frames 1"));
    EXPECT_THAT(out.str(), HasSubstr("SaveGame: loaded the Quick save of slot 0 on level C1L4_Cemetery"));
    // Health must match exactly, while the places get a tiny tolerance.
    EXPECT_EQ(P().Health, saved.health);
    // One frame ran since the load, standing still.
    EXPECT_NEAR(P().Pos.x, saved.pos.x, 1e-6);
    EXPECT_NEAR(P().Pos.z, saved.pos.z, 1e-6);
    const Vec3 at = h.Engine().GetPosition(P()._Entity);
    EXPECT_NEAR(at.x, saved.entity.x, 1e-6);
    EXPECT_NEAR(at.z, saved.entity.z, 1e-6);
}

// The quick save of an earlier run is the one that F9 loads, and a new save numbers after it.
TEST_F(HostSave, AQuickLoadFindsTheQuickSaveOfAnEarlierRun) {
    const Snapshot saved = Take();
    ASSERT_TRUE(h.RunLine("key F5"));
    ASSERT_TRUE(h.RunLine("frames 1"));
    std::ostringstream later;
    // A second host on the same home folder plays the part of the later run. All it can know of
    // the first one's save is what lies on the disk.
    host::Host next(Bundled(home), later);
    std::istringstream script(
        "call Game:LoadLevel C1L4_Cemetery\ncall Game:OnPlay false\nframes 1\nkey F9\nframes 1\n");
    ASSERT_TRUE(next.RunScript(script)) << later.str();
    EXPECT_THAT(later.str(), HasSubstr("loaded the Quick save of slot 0")) << later.str();
    EXPECT_NEAR(next.S().Player->Pos.z, saved.pos.z, 1e-6);
    // The save goes to another slot, so the answer "1" shows that it counts as newer than the one
    // in slot 0 from the earlier host.
    ASSERT_TRUE(next.S().Saves.Save("1", "Quick", Value(), false));
    EXPECT_EQ(next.S().Saves.FindLastSave("Quick"), "1");
}

TEST_F(HostSave, ALoadBringsBackTheObjectsAndTheRandomDraws) {
    ASSERT_TRUE(h.S().Saves.Save("0", "Quick", Value(), false));
    std::vector<double> draws;
    // Taken after the save, so the generator has moved on by three draws. If the load puts its
    // state back, the same three numbers must come again, bit for bit.
    for (int i = 0; i < 3; ++i) draws.push_back(h.S().Rng.Uniform01());
    // The ghoul at the gate dies and the urn breaks after the save.
    ASSERT_TRUE(h.RunLine("call Object:OnDamage Ghoul_Gate 200"));
    ASSERT_TRUE(h.RunLine("call Object:OnDamage Urn_Gate 20"));
    ASSERT_TRUE(h.RunLine("frames 2"));
    ASSERT_TRUE(h.S().Saves.Load("0", false, false)) << out.str();
    for (double d : draws) EXPECT_EQ(h.S().Rng.Uniform01(), d);
    // The cast gives null both when the object is missing and when it is not a CActor; the
    // assertion stops the test in either case.
    const auto* ghoul = dynamic_cast<const CActor*>(h.S().GObjects.Find("Ghoul_Gate"));
    ASSERT_NE(ghoul, nullptr);
    EXPECT_FALSE(ghoul->_died);
    EXPECT_GT(ghoul->Health, 0);
    // The urn broke into its parts and was deleted; the load made it again from its template.
    EXPECT_NE(h.S().GObjects.Find("Urn_Gate"), nullptr);
}

TEST_F(HostSave, ASaveThatIsCorruptOrOfAnotherVersionIsRefusedAndChangesNothing) {
    ASSERT_TRUE(h.RunLine("key F5"));
    ASSERT_TRUE(h.RunLine("frames 1"));
    const std::string good = ReadAll(State());
    ASSERT_THAT(good, HasSubstr("Save.Version = \"1.65\"\n"));
    // Replaces the first match in a copy of the good save. A text that is not found fails the
    // test, as the case would otherwise load an undamaged save.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    // Each row spoils one thing and names the reason that must be given. For the count, a 1 is put
    // in front of the digits, so 12 would become 112. In the row with os.execute, the "--" leaves
    // the old value standing behind it.
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"another data version", replaced("Save.Version = \"1.65\"", "Save.Version = \"0.9\""),
         "saved by data version 0.9"},
        {"cut off", good.substr(0, good.size() / 2), "corrupt"},
        {"a line that cannot be read", replaced("Save.Level =", "Save.Level = os.execute(\"x\") --"), "corrupt"},
        {"code in place of a value", good + "Object.Health = dofile(\"x\")\n", "corrupt"},
        {"a record out of place", replaced("Save.Object =", "Foo.Object ="), "corrupt"},
        {"a count that does not match", replaced("Save.Objects = ", "Save.Objects = 1"), "corrupt"},
        {"a broken random state", replaced("Save.Random = \"", "Save.Random = \"x"), "random generator"},
        {"a level outside the levels folder", replaced("Save.Level = \"C1L4_Cemetery\"", "Save.Level = \"../Maps\""),
         "is not in the data folder"},
        {"empty", "", "corrupt"},
    };
    // Health is lowered after the save, so it now differs from the saved value. A refused load
    // that had already put back part of the state would show in the checks below.
    ASSERT_TRUE(h.RunLine("call Object:OnDamage Player 30"));
    const double health = P().Health;
    const Vec3 pos = P().Pos;
    for (const auto& c : cases) {
        std::ofstream(State(), std::ios::binary | std::ios::trunc) << c.text;
        // Emptied for every case, so that the message of an earlier refusal cannot satisfy this
        // one.
        out.str("");
        EXPECT_FALSE(h.S().Saves.Load("0", false, false)) << c.name;
        EXPECT_THAT(out.str(), HasSubstr("SaveGame: the save in slot 0 was not loaded")) << c.name;
        EXPECT_THAT(out.str(), HasSubstr(c.says)) << c.name << "\n" << out.str();
        EXPECT_EQ(P().Health, health) << c.name;
        EXPECT_EQ(P().Pos, pos) << c.name;
    }
    // A state file bigger than a save may be is not read at all.
    std::filesystem::resize_file(State(), kMaxSaveBytes + 1);
    out.str("");
    EXPECT_FALSE(h.S().Saves.Load("0", false, false));
    EXPECT_THAT(out.str(), HasSubstr("bigger than a save can be"));
}

// Writes a save to text and reads it back without a host or a file, with values picked to strain
// the format.
TEST(HostSaveText, ASaveTextReadsBackAsWritten) {
    SaveData d;
    d.version = "1.65";
    d.type = "Quick";
    d.level = "C1L4_Cemetery";
    d.random = "1 2 3";
    // 0.1 and a third have no exact short decimal form and -1e-300 is tiny, so they come back
    // unchanged only if enough digits are written.
    Value list = Value::List({0.1, 1.0 / 3, -1e-300});
    // The same table holds list entries and a named field, whose text has quotes and a line break
    // that must not end the value early.
    list.AsTable()->fields["name"] = std::string("a \"quoted\"\nline");
    d.records["Game"] = {{"currentTime", 574.0}, {"Active", true}, {"List", list}};
    d.objects.push_back({"Player", {{"Health", 70.0}, {"Pos", Value::List({1.5, 0.0, -32.25})}}});
    // Points also separate record and field in the text, so a name that contains some has to come
    // back whole.
    d.objects.push_back({"name.with.points", {{"ObjOwner", std::string("Player")}}});
    std::vector<std::string> dropped;
    const std::string text = WriteSave(d, dropped);
    EXPECT_TRUE(dropped.empty());
    std::string why;
    const auto back = ReadSave(text, why);
    ASSERT_TRUE(back) << why << "\n" << text;
    EXPECT_EQ(back->level, d.level);
    EXPECT_EQ(back->random, d.random);
    ASSERT_EQ(back->objects.size(), 2u);
    EXPECT_EQ(back->objects[1].name, "name.with.points");
    // Fields keep their order, so index 2 is "List" again. The two tables are compared by their
    // formatted text.
    EXPECT_EQ(FormatValue(back->records.at("Game")[2].second), FormatValue(list));
    EXPECT_EQ(back->records.at("Game")[2].second.AsTable()->Get("name").AsString(), "a \"quoted\"\nline");
    // At counts from 1, so this is the third coordinate, while fields[1] counts from 0 and is
    // "Pos".
    EXPECT_EQ(back->objects[0].fields[1].second.AsTable()->At(3).AsNumber(), -32.25);

    // What the text cannot hold is named and left out, and the rest still reads.
    d.objects[0].fields.emplace_back("Speed", std::numeric_limits<double>::infinity());
    const auto again = ReadSave(WriteSave(d, dropped), why);
    EXPECT_EQ(dropped, std::vector<std::string>{"Player.Speed"});
    ASSERT_TRUE(again) << why;
    EXPECT_EQ(again->objects[0].fields.size(), 2u);
}

}  // namespace
}  // namespace grim::test

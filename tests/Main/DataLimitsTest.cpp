// Bounds on what the game's data may ask: values beyond any sane range, templates that name each
// other in a cycle, and level actions that kill nothing or what data may not kill.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "LevelWorld.h"
#include "stock/Actions.h"
#include "stock/DataFiles.h"

namespace grim::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Each case loads a two-line file whose second line holds one out-of-range value. The load must
// still succeed, the field must keep what it had before, and a line naming the reason must be
// logged.
TEST(DataLimits, AbsurdValuesAreRefusedWithALineAndTheFieldKeepsItsValue) {
    const struct {
        const char* line;
        const char* field;
        const char* why;
    } cases[] = {
        {"o.Pos = {0, 2e6, 0}", "Pos", "Pos lies beyond the world's bounds (1e6 m); left as it was"},
        {"o.Pos = {-1e300, 0, 0}", "Pos", "Pos lies beyond the world's bounds"},
        {"o.Health = 1e300", "Health", "Health 1e+300 is beyond -1e6 to 1e6"},
        {"o.HealthAdd = -5e6", "HealthAdd", "HealthAdd -5000000 is beyond -1e6 to 1e6"},
        {"o.Scale = 0", "Scale", "Scale 0 is not above 0 and at most 1000"},
        {"o.Scale = -2", "Scale", "Scale -2 is not above 0"},
        {"o.Scale = 1e9", "Scale", "Scale 1000000000 is not above 0"},
        {"o.WalkSpeed = 1e12", "WalkSpeed", "WalkSpeed 1000000000000 is beyond -1e4 to 1e4"},
        {"o.RotateSpeed = -1e5", "RotateSpeed", "RotateSpeed -100000 is beyond"},
    };
    // A new world for each case keeps the log separate, so a line logged by an earlier case cannot
    // satisfy this one.
    for (const auto& c : cases) {
        LevelWorld w;
        w.Write("Thing.CObject", std::string("o.Marker = 1\n") + c.line + "\n");
        CObject obj;
        // Read before the load, so the test compares with whatever the field starts as and does
        // not repeat the default here.
        const Value before = obj.GetField(c.field);
        ASSERT_TRUE(DoFile(*w.s, obj, "../Data/Thing.CObject")) << c.line;
        EXPECT_EQ(obj.GetField("Marker"), Value(1)) << c.line;
        EXPECT_EQ(FormatValue(obj.GetField(c.field)), FormatValue(before)) << c.line;
        EXPECT_THAT(w.eng.LogLines(), Contains(HasSubstr("Thing.CObject:2: " + std::string(c.why)))) << c.line;
    }
}

// The limits themselves are accepted: 1e6 and -1e6 for a position, 1e6 for Health, 1000 for Scale
// and -1e4 for WalkSpeed.
TEST(DataLimits, SaneValuesAtTheBoundsAreTaken) {
    LevelWorld w;
    w.Write("Thing.CObject", "o.Pos = {1e6, -1e6, 0}\no.Health = 1e6\no.Scale = 1000\no.WalkSpeed = -1e4\n");
    CObject obj;
    ASSERT_TRUE(DoFile(*w.s, obj, "../Data/Thing.CObject"));
    EXPECT_EQ(FormatValue(obj.GetField("Health")), "1000000");
    EXPECT_EQ(FormatValue(obj.GetField("Scale")), "1000");
    EXPECT_EQ(FormatValue(obj.GetField("WalkSpeed")), "-10000");
    // A refusal would be logged with the file name and a colon. This is also the one check made on
    // Pos, whose value is not read back.
    for (const auto& l : w.eng.LogLines()) EXPECT_EQ(l.find("Thing.CObject:"), std::string::npos) << l;
}

TEST(TemplateCycles, TemplatesThatAskForEachOtherWhileLoadingAreNotLoadedForEver) {
    TemplateRegistry t;
    std::vector<std::string> logged;
    int loads = 0;
    // Each template's load asks for its base first, as a template file that names another as
    // its base does: A names B, B names C, C names A.
    t.SetMissingLoader([&](std::string_view key) -> std::unique_ptr<CObject> {
        // Finding A loads A, which asks for B, which asks for C, which asks for A again. That last
        // request comes while A is still loading and must not call the loader, so the count stops
        // at 3.
        ++loads;
        const std::string base = key == "A.CObject" ? "B.CObject" : key == "B.CObject" ? "C.CObject" : "A.CObject";
        t.Find(base);
        return std::make_unique<CObject>();
    });
    t.SetCycleLog([&](const std::string& m) { logged.push_back(m); });
    EXPECT_NE(t.Find("A.CObject"), nullptr);
    EXPECT_EQ(loads, 3);
    // The cycle is reported once, with the whole chain from the first template back to itself.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0],
              "Templates: A.CObject -> B.CObject -> C.CObject -> A.CObject name each other in a cycle; A.CObject is "
              "not loaded again");
    // Loaded once, each is found again without a load.
    EXPECT_NE(t.Find("B.CObject"), nullptr);
    EXPECT_NE(t.Find("C.CObject"), nullptr);
    EXPECT_EQ(loads, 3);
}

// Thing takes Ping as base, Ping takes Pong, and Pong asks for Ping again while it is loading. The
// load must end and still give an object.
TEST(TemplateCycles, DataFilesThatNameEachOtherAsBaseLoadOnce) {
    LevelWorld w;
    w.Write("LScripts/Templates/Ping.CItem", "o.BaseObj = \"Pong.CItem\"\no.Value = 1\n");
    w.Write("LScripts/Templates/Pong.CItem", "o.BaseObj = \"Ping.CItem\"\no.Value = 2\n");
    w.Write("Thing.CItem", "o.BaseObj = \"Ping.CItem\"\n");
    w.Game().Clear();
    auto obj = LoadObj(*w.s, w.s->Classes, "../Data/Thing.CItem");
    ASSERT_NE(obj, nullptr);
    // Thing sets no Value of its own, so 1 comes from Ping. A result of 2 would mean that Pong,
    // the base, had overridden the template built on it.
    EXPECT_EQ(FormatValue(obj->GetField("Value")), "1");
}

TEST(KillAction, KillsOnlyARegisteredObjectThatDataMayKill) {
    LevelWorld w;
    w.WriteLevel("Crypt");
    w.Write("Levels/Crypt/CItem/Doomed.CItem", "o.Value = 1\n");
    ASSERT_EQ(w.Game().LoadLevel("Crypt"), std::nullopt);
    w.Game().OnPlay(true);
    ASSERT_TRUE(w.s->Player);
    // Doomed must be found before the kill, or its absence at the end would prove nothing.
    ASSERT_NE(w.s->GObjects.Find("Doomed"), nullptr);
    const std::string player = w.s->Player->_Name;
    // The third action is split into two literals because b is a hex digit and would otherwise be
    // read as part of the \x01 escape. The log shows that control character as a question mark.
    const struct {
        std::string action;
        std::string log;
    } refused[] = {
        {"Kill:", "Kill: names no object; nothing killed"},
        {"Kill:Nobody", "Kill:Nobody names no object; nothing killed"},
        {"Kill:No\x01"
         "body",
         "Kill:No?body names no object"},
        {"Kill:" + player, "Kill:" + player + " names a CPlayer, which is not killed"},
    };
    // A refused kill returns 0 and logs its reason, while the successful one below returns 1.
    for (const auto& r : refused) {
        EXPECT_EQ(LaunchAction(*w.s, Value::List({Value(r.action)})), 0) << r.action;
        EXPECT_THAT(w.eng.LogLines(), Contains(HasSubstr(r.log))) << r.action;
    }
    EXPECT_TRUE(w.s->Player);
    EXPECT_EQ(LaunchAction(*w.s, Value::List({Value("Kill:Doomed")})), 1);
    EXPECT_EQ(w.s->GObjects.Find("Doomed"), nullptr);
}

}  // namespace
}  // namespace grim::test

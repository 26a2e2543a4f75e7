// The headless engine's event source: what its physics step reports to Game_GetMsg, between
// Game_Tick and Game_Tick2: injected events, contacts of bodies and boxes, landings, regions,
// death zones and glass panes of the map.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "HeadlessTestSupport.h"
#include "headless/Geometry.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Frame callbacks that answer events by writing each into a log, and mark where the ticks fall.
struct RecordingGame final : FrameCallbacks, EventCallbacks {
    void Game_Tick(double) override { log.push_back("Tick"); }
    void Game_Tick2(double) override { log.push_back("Tick2"); }
    void Game_Tick3(double) override {}
    void Game_Render(double) override {}
    void Game_PostRender(double) override {}
    void Game_GC() override {}
    void Game_GetMsg(std::string_view kind, std::span<const EventArg> args) override {
        std::string line(kind);
        for (const EventArg& a : args) {
            line += ' ';
            line += a.IsNumber() ? FormatNumber(a.number) : a.IsText() ? std::string(a.text) : "-";
        }
        log.push_back(line);
        if (onEvent) onEvent(kind);
    }
    bool Game_AnswersCollision(EntityHandle e) override { return !answers || answers(e); }
    // The events alone.
    Log Events() const {
        Log out;
        for (const auto& l : log)
            if (l != "Tick" && l != "Tick2") out.push_back(l);
        return out;
    }
    Log log;
    std::function<void(std::string_view)> onEvent;
    std::function<bool(EntityHandle)> answers;  // every body's collisions when unset
};

struct EventEngine : MapEngine {
    using MapEngine::MapEngine;
    void Run(int n = 1) {
        for (int i = 0; i < n; ++i) eng.RunFrame(rec, 1.0 / 30);
    }
    std::string Id(EntityHandle e) const { return std::to_string(e); }
    RecordingGame rec;
};

TEST(HeadlessEvents, InjectedEventsArriveBetweenTheTicksInOrder) {
    EventEngine m("floor 0\n");
    m.eng.Events().Inject("REGION_ENTERED", {{EventArg::Type::Number, 7, {}}, {EventArg::Type::Text, 0, "crypt"}});
    m.eng.Events().Inject("QUAKE", {{}});
    m.Run();
    EXPECT_THAT(m.rec.log, ElementsAre("Tick", "REGION_ENTERED 7 crypt", "QUAKE -", "Tick2"));
    EXPECT_EQ(m.eng.Events().Pending(), 0u);
    // A game without Game_GetMsg gets nothing, and the events do not wait for another.
    m.eng.Events().Inject("REGION_LEFT", {});
    m.Frames(1);
    m.Run();
    EXPECT_THAT(m.rec.Events(), ElementsAre("REGION_ENTERED 7 crypt", "QUAKE -"));
}

TEST(HeadlessEvents, BodiesReportTheContactsTheyBeginOnce) {
    EventEngine m("box 2 0 -1 1 2 2\n");
    const EntityHandle a = m.Pawn({0, 1, 0});
    const EntityHandle b = m.Pawn({0.8, 1, 0});
    m.eng.Entity().PO_SetFlying(a, true);
    m.eng.Entity().PO_SetFlying(b, true);
    m.Run(3);
    const std::string ea = m.Id(a), eb = m.Id(b);
    EXPECT_THAT(m.rec.Events(),
                ElementsAre("COLLISION_WITH_OTHER_ENTITY " + ea + " 0.4 1 0 -1 0 0 " + eb + " " + ea + " " + eb,
                            "COLLISION_WITH_OTHER_ENTITY " + eb + " 0.4 1 0 1 0 0 " + ea + " " + eb + " " + ea));
    // Against the box: the body reports with no other entity and the level's body 0.
    m.rec.log.clear();
    m.eng.Entity().SetPosition(b, {1.6, 1, 0});
    m.Run(2);
    EXPECT_THAT(m.rec.Events(), ElementsAre("COLLISION_WITH_OTHER_ENTITY " + eb + " 2 1 0 -1 0 0 0 " + eb + " 0"));
}

TEST(HeadlessEvents, OnlyPairsWithAnAnsweredBodyAreReported) {
    // Two bodies touching each other, the second also touching the box.
    struct Case {
        const char* name;
        bool first, second;  // whose collisions the game answers
        bool pair, box;      // what is reported
    };
    const Case cases[] = {
        {"both", true, true, true, true},
        {"the first", true, false, true, false},
        {"the second", false, true, true, true},
        {"neither", false, false, false, false},
    };
    for (const Case& c : cases) {
        EventEngine m("box 2 0 -1 1 2 2\n");
        const EntityHandle a = m.Pawn({0.6, 1, 0});
        const EntityHandle b = m.Pawn({1.55, 1, 0});
        for (EntityHandle e : {a, b}) m.eng.Entity().PO_SetFlying(e, true);
        m.rec.answers = [&](EntityHandle e) { return e == a ? c.first : c.second; };
        m.Run(2);
        const std::string ea = m.Id(a), eb = m.Id(b);
        Log want;
        if (c.pair) {
            want.push_back("COLLISION_WITH_OTHER_ENTITY " + ea + " 1.075 1 0 -1 0 0 " + eb + " " + ea + " " + eb);
            want.push_back("COLLISION_WITH_OTHER_ENTITY " + eb + " 1.075 1 0 1 0 0 " + ea + " " + eb + " " + ea);
        }
        if (c.box) want.push_back("COLLISION_WITH_OTHER_ENTITY " + eb + " 2 1 0 -1 0 0 0 " + eb + " 0");
        EXPECT_EQ(m.rec.Events(), want) << c.name;
    }
}

// Bodies that stood still and touched nothing are not sought again: what moves up to them still
// reports, a still body touching a box reports it once, and again after leaving and coming back.
TEST(HeadlessEvents, StillBodiesStillReportWhatComesToThem) {
    EventEngine m("floor -10\nbox 20 0 -1 1 2 2\n");
    const EntityHandle a = m.Pawn({0, 1, 0});
    const EntityHandle b = m.Pawn({5, 1, 0});
    const EntityHandle c = m.Pawn({19.7, 1, 0});
    for (EntityHandle e : {a, b, c}) m.eng.Entity().PO_SetFlying(e, true);
    m.rec.answers = [&](EntityHandle e) { return e != b; };  // nobody answers b
    const std::string ea = m.Id(a), eb = m.Id(b), ec = m.Id(c);
    const std::string box = "COLLISION_WITH_OTHER_ENTITY " + ec + " 20 1 0 -1 0 0 0 " + ec + " 0";
    const auto at = [&](EntityHandle e, Vec3 p) {
        m.eng.Entity().SetPosition(e, p);
        m.Run();
    };
    m.Run(3);
    EXPECT_THAT(m.rec.Events(), ElementsAre(box)) << "touching the box from the start";
    m.rec.log.clear();
    at(c, {15, 1, 0});
    m.Run(3);
    EXPECT_THAT(m.rec.Events(), IsEmpty()) << "everything still, nothing touching";
    at(b, {0.8, 1, 0});
    m.Run(2);
    EXPECT_THAT(m.rec.Events(),
                ElementsAre("COLLISION_WITH_OTHER_ENTITY " + ea + " 0.4 1 0 -1 0 0 " + eb + " " + ea + " " + eb,
                            "COLLISION_WITH_OTHER_ENTITY " + eb + " 0.4 1 0 1 0 0 " + ea + " " + eb + " " + ea))
        << "an unanswered body walks up to a still one";
    m.rec.log.clear();
    at(c, {19.7, 1, 0});
    m.Run(2);
    at(b, {5, 1, 0});
    at(b, {0.8, 1, 0});
    EXPECT_EQ(m.rec.Events().size(), 3u) << "back at the box, and the pair touching anew";
    EXPECT_EQ(m.rec.Events().front(), box);
}

TEST(HeadlessEvents, AnAnswerThatChangesCountsFromTheNextStep) {
    EventEngine m("floor -10\n");
    const EntityHandle a = m.Pawn({0, 1, 0});
    const EntityHandle b = m.Pawn({5, 1, 0});
    for (EntityHandle e : {a, b}) m.eng.Entity().PO_SetFlying(e, true);
    bool answered = false;
    m.rec.answers = [&](EntityHandle) { return answered; };
    const auto meet = [&] {
        m.eng.Entity().SetPosition(b, {5, 1, 0});
        m.Run();
        m.eng.Entity().SetPosition(b, {0.5, 1, 0});
        m.Run();
    };
    meet();
    EXPECT_THAT(m.rec.Events(), IsEmpty()) << "nobody answers";
    // Answered while they still touch: they began to touch before, which is not reported again.
    answered = true;
    m.Run(2);
    EXPECT_THAT(m.rec.Events(), IsEmpty()) << "answered while touching";
    meet();
    EXPECT_EQ(m.rec.Events().size(), 2u) << "answered, touching anew";
    m.rec.log.clear();
    answered = false;
    meet();
    EXPECT_THAT(m.rec.Events(), IsEmpty()) << "no longer answered";
    // Still touching when it is answered again, and touching since a step nobody answered.
    answered = true;
    m.Run();
    EXPECT_THAT(m.rec.Events(), IsEmpty()) << "answered again while touching";
}

TEST(HeadlessEvents, APlayersPawnLandingReportsItsSpeed) {
    EventEngine m("floor 0\n");
    const EntityHandle pawn = m.eng.CreatePlayer("player", false);
    m.eng.Player().PO_SetAction(pawn, 0);  // the controller takes the pawn where it stands
    m.Run(2);
    m.eng.Entity().SetVelocity(pawn, {0, 6, 0});  // a jump
    m.Run(60);
    Log landings;
    for (const auto& e : m.rec.Events())
        if (e.rfind("PLAYER_HIT_GROUND", 0) == 0) landings.push_back(e);
    ASSERT_EQ(landings.size(), 1u);
    const double speed = std::stod(landings[0].substr(landings[0].rfind(' ') + 1));
    // Back at the height it jumped from, about as fast as it went up.
    EXPECT_NEAR(speed, 6, 0.4);
}

TEST(HeadlessEvents, RegionsDeathZonesAndGlassOfTheMap) {
    EventEngine m(
        "region crypt 0 0 0 4 4 4\n"
        "deathzone pit 10 -10 0 4 4 4\n"
        "glass window 20 0 0 0.1 3 3\n"
        "glass window 20 0 3 0.1 3 3\n");
    ASSERT_EQ(m.eng.Geometry().Volumes().size(), 4u);
    const EntityHandle e = m.Pawn({-5, 1, 1});
    m.eng.Entity().PO_SetFlying(e, true);
    const std::string id = m.Id(e);
    const auto at = [&](Vec3 p) {
        m.rec.log.clear();
        m.eng.Entity().SetPosition(e, p);
        m.Run();
        return m.rec.Events();
    };
    EXPECT_THAT(at({1, 1, 1}), ElementsAre("REGION_ENTERED " + id + " crypt"));
    EXPECT_THAT(at({2, 1, 1}), IsEmpty());
    EXPECT_THAT(at({5, 1, 1}), ElementsAre("REGION_LEFT " + id));
    // The death zone reports while the test is on.
    EXPECT_THAT(at({12, -8, 2}), IsEmpty());
    m.eng.Entity().EnableDeathZoneTest(e, true);
    EXPECT_THAT(at({12, -8, 2}), ElementsAre("IN_DEATH_ZONE " + id + " 12 -8 2 pit"));
    // Both panes break as the body passes through where they meet; each once.
    EXPECT_THAT(at({20, 1.5, 3}),
                ElementsAre("BROKEN_GLASS 20.05 1.5 1.5 window", "BROKEN_GLASS 20.05 1.5 4.5 window"));
    EXPECT_THAT(at({20, 1.5, 3}), IsEmpty());
    // A new map has whole panes again.
    ASSERT_TRUE(m.eng.World().LoadMap("../Data/Maps/test.map"));
    EXPECT_THAT(at({20, 1.5, 1}), ElementsAre("BROKEN_GLASS 20.05 1.5 1.5 window"));
}

TEST(HeadlessEvents, BadVolumeLinesAreLoggedAndLeftOut) {
    std::string map = "region r 0 0 0 1 1 1 extra\nglass w 0 0 0 0 1 1\ndeathzone z nan 0 0 1 1 1\n";
    for (int i = 0; i < 65; ++i) map += "region r" + std::to_string(i) + " 0 0 0 1 1 1\n";
    EventEngine m(map);
    EXPECT_EQ(m.eng.Geometry().Volumes().size(), 64u);
    const std::string log = m.Log();
    EXPECT_THAT(log, ::testing::HasSubstr("test.map:1: not a line \"region name x y z width height depth\""));
    EXPECT_THAT(log, ::testing::HasSubstr("test.map:2: glass sizes must be above 0; left out"));
    EXPECT_THAT(log, ::testing::HasSubstr("test.map:3: deathzone values must be finite numbers; left out"));
    EXPECT_THAT(log, ::testing::HasSubstr("test.map:68: a map has at most 64 regions; left out"));
}

TEST(HeadlessEvents, AGameThatReleasesEntitiesWhileAnsweringIsSafe) {
    EventEngine m("deathzone pit 0 0 0 10 10 10\n");
    std::vector<EntityHandle> es;
    for (int i = 0; i < 3; ++i) {
        es.push_back(m.Pawn({1.0 + 3 * i, 5, 5}));
        m.eng.Entity().PO_SetFlying(es.back(), true);
        m.eng.Entity().EnableDeathZoneTest(es.back(), true);
    }
    m.rec.onEvent = [&](std::string_view kind) {
        if (kind == "IN_DEATH_ZONE")
            for (EntityHandle e : es) m.eng.Entity().Release(e);
    };
    m.Run(2);
    EXPECT_EQ(m.rec.Events().size(), 3u);  // collected before the first answer
}

}  // namespace
}  // namespace grim::test

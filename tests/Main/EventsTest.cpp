// The engine event queue: explosions applied at once and once per id, collisions filled in and
// passed to the object or the level, the queued kinds dispatched at the end of the after-physics
// tick, the multiplayer client's own handling, and bad events dropped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Main/LevelWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An object of the world that answers every engine event and writes each call into a log.
class Target : public Derived<Target, CObject> {
public:
    static void DeclareFields(FieldList<Target>& f) { f.Add("Health", &Target::Health); }
    // Read from a field, so a test can switch single hooks off, or flip them between two calls.
    unsigned Answers() const override { return answers; }
    // A hit of 20 from an object called other is logged as "damage 20 by other EXPLOSION"; without
    // an attacker the name is "none".
    void OnDamage(const DamageCall& h) override {
        Log("damage " + FormatNumber(h.damage) + " by " + (h.attacker ? h.attacker->_Name : "none") + " " +
            std::string(h.msg));
    }
    void OnCollision(const CollisionReport& r) override {
        Log("collision rel " + FormatNumber(r.relSpeed) + " own " + FormatNumber(r.ownSpeed) + " other " +
            FormatNumber(r.otherSpeed));
        // Runs after the line is logged, so whatever the callback causes appears later in the log.
        if (onCollision) onCollision();
    }
    void InDeathZone(Vec3, const std::string& zone) override { Log("deathzone " + zone); }
    void OnEnter(const Value& v) override { Log("enter " + FormatValue(v)); }
    void OnHitGround(double speed) override { Log("ground " + FormatNumber(speed)); }
    void OnBreak() override { Log("break"); }
    using ClientParam = ObjectHooks::ClientParam;
    // The client hooks are not virtual overrides like the ones above; this list binds them to the
    // methods of Target.
    static void DeclareHooks(HookList<Target>& h) {
        h.Add(&ObjectHooks::Client_OnCreateEntity, &Target::Client_OnCreateEntity)
            .Add(&ObjectHooks::Client_OnDeleteEntity, &Target::Client_OnDeleteEntity);
    }
    // On a client, as a template: the server's entities of it.
    void Client_OnCreateEntity(EntityHandle, ClientParam p) { Log("create " + std::string(p.value_or("-"))); }
    // The "-" stands for a missing parameter, so that it can be told from an empty one, which logs
    // nothing after the space.
    void Client_OnDeleteEntity(EntityHandle, ClientParam p) { Log("delete " + std::string(p.value_or("-"))); }

    // The name in front tells apart several targets that share one log. With no log set the call
    // does nothing, which lets a test silence an object.
    void Log(const std::string& s) {
        if (log) log->push_back(_Name + ": " + s);
    }
    double Health = 100;
    unsigned answers =
        AnswersDamage | AnswersCollision | AnswersDeathZone | AnswersEnter | AnswersHitGround | AnswersBreak;
    // Not owned. The type needs its test:: prefix because inside the class Log names the method.
    test::Log* log = nullptr;
    std::function<void()> onCollision;
};

// What the level's hooks heard; one test at a time uses it.
Log* gLevelLog = nullptr;
// These hooks reach the log only through gLevelLog, so they may run only while an EventWorld is
// alive; otherwise the pointer is null.
const LevelHooks kRecordingLevel = [] {
    LevelHooks h;
    h.OnCollision = [](CLevel&, Vec3, EntityHandle other, int body, EntityHandle reporter) {
        gLevelLog->push_back("level collision other " + std::to_string(other) + " body " + std::to_string(body) +
                             " reporter " + std::to_string(reporter));
    };
    h.OnExplodeMesh = [](CLevel&, int group, Vec3) { gLevelLog->push_back("level mesh " + std::to_string(group)); };
    return h;
}();

EventArg N(double n) {
    return EventArg::Number(n);
}
EventArg T(std::string_view t) {
    return EventArg::Text(t);
}
// Keeps the place of an argument that has no value, such as an explosion nobody caused, so that
// the later ones stay in position.
const EventArg kAbsent = EventArg::Absent();

// A world whose game is active and whose level and targets write into one shared log, so a test
// can compare the order of calls across all of them. Only one may exist at a time, since the
// constructor points gLevelLog at its own log.
struct EventWorld {
    explicit EventWorld(int mode = GModes::SingleGame) : w({.mode = mode, .start = false}) {
        // Outside a client, events are ignored while the game is not active, so nearly all tests
        // here depend on this.
        w.s->Game.Active = true;
        w.eng.SetFinalBuild(false);  // the developer log is written
        gLevelLog = &log;
        auto lev = std::make_shared<CLevel>();
        // The level keeps a plain pointer to the hooks, which is fine for a constant that outlives
        // each world.
        lev->Hooks = &kRecordingLevel;
        w.s->Lev = lev;
    }
    // Clears the pointer before the log it refers to is destroyed.
    ~EventWorld() { gLevelLog = nullptr; }
    Session& S() { return *w.s; }
    // A registered target with an entity of its own.
    Target& Add(const std::string& name) {
        // GObjects takes ownership; the returned pointer is the same object, hence the cast back
        // to Target.
        auto* t = static_cast<Target*>(S().GObjects.Add(name, std::make_unique<Target>()));
        t->log = &log;
        t->_Entity = w.eng.Create(ETypes::Model, "box");
        // Events name entities, not objects. Without this entry the entity would count as a piece
        // of the level.
        S().EntityToObject.Set(t->_Entity, t);
        return *t;
    }
    // The span only views the list's array, which lives until the call returns.
    void Send(std::string_view kind, std::initializer_list<EventArg> args) {
        S().Game_GetMsg(kind, std::span<const EventArg>(args.begin(), args.size()));
    }
    // Arguments go in the engine's order: entity, a point (here the origin), id, the entity that
    // caused it, attack type, damage.
    void Explode(const Target& t, double id, double damage, std::optional<EntityHandle> by = {}, int type = 1) {
        Send("EXPLOSION", {N(static_cast<double>(t._Entity)), N(0), N(0), N(0), N(id),
                           by ? N(static_cast<double>(*by)) : kAbsent, N(type), N(damage)});
    }
    LevelWorld w;
    Log log;
};

// An object remembers only the last id that reached it, not all of them. With ids 1, 2, 1 the mark
// is 2 when the second 1 arrives, so that blast counts as new and the object is hit three times.
TEST(Explosions, OncePerIdAndObjectAppliedAtOnce) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> blasts;  // id, damage
        std::vector<std::string> hits;
        double lastId;
    };
    const Case cases[] = {
        {"the same id twice damages once", {{7, 10}, {7, 10}}, {"t: damage 10 by none EXPLOSION"}, 7},
        {"ids A, B, A damage three times",
         {{1, 10}, {2, 20}, {1, 30}},
         {"t: damage 10 by none EXPLOSION", "t: damage 20 by none EXPLOSION", "t: damage 30 by none EXPLOSION"},
         1},
        {"damage 0 still marks the id", {{5, 0}, {5, 10}}, {}, 5},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        Target& t = ew.Add("t");
        for (auto [id, damage] : c.blasts) ew.Explode(t, id, damage);
        EXPECT_EQ(ew.log, c.hits) << c.name;
        // In the last case the blast of damage 0 sets the mark to 5, so the following 10 with the
        // same id is dropped and nothing is logged.
        EXPECT_EQ(t.GetField("_Exploded"), Value(c.lastId)) << c.name;
        EXPECT_THAT(ew.S().MsgQueue, IsEmpty()) << c.name;  // never queued
    }
}

// The local player as a recording target.
class LoggingPlayer : public Derived<LoggingPlayer, CPlayer> {
public:
    unsigned Answers() const override { return AnswersDamage; }
    void OnDamage(const DamageCall& h) override {
        if (log) log->push_back("player: damage " + FormatNumber(h.damage));
    }
    test::Log* log = nullptr;
};

// A sticky bomb's 40 becomes 20 unless the local player is the one who caused it or the one who is
// hit. A blast without a known cause is halved like anyone else's.
TEST(Explosions, StickyBombHalvesButForTheLocalPlayer) {
    struct Case {
        const char* name;
        std::string attacker;  // "", "player" or "other"
        bool onPlayer;
        int type;
        std::string hit;
    };
    const Case cases[] = {
        {"no attacker: halved", "", false, AttackTypes::StickyBomb, "t: damage 20 by none EXPLOSION"},
        {"another's bomb: halved", "other", false, AttackTypes::StickyBomb, "t: damage 20 by other EXPLOSION"},
        {"the player's own bomb: whole", "player", false, AttackTypes::StickyBomb, "t: damage 40 by Local EXPLOSION"},
        {"on the player: whole", "other", true, AttackTypes::StickyBomb, "player: damage 40"},
        {"another attack type: whole", "other", false, 1, "t: damage 40 by other EXPLOSION"},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        // The registered name is what the log shows as the cause, as in "by Local".
        auto& player = *static_cast<LoggingPlayer*>(ew.S().GObjects.Add("Local", std::make_unique<LoggingPlayer>()));
        player.log = &ew.log;
        player._Entity = ew.w.eng.Create(ETypes::Model, "player");
        ew.S().EntityToObject.Set(player._Entity, &player);
        // Both exceptions in the table depend on the session knowing this object as its player.
        ew.S().Player = Ref<CPlayer>(&player);
        Target& t = ew.Add("t");
        Target& other = ew.Add("other");
        // Stays empty for the case without an attacker, which then sends kAbsent.
        std::optional<EntityHandle> by;
        if (c.attacker == "player") by = player._Entity;
        if (c.attacker == "other") by = other._Entity;
        const double target = static_cast<double>(c.onPlayer ? player._Entity : t._Entity);
        // Sent directly because the entity hit may be the player's, and Explode takes only a
        // Target.
        ew.Send("EXPLOSION",
                {N(target), N(0), N(0), N(0), N(1), by ? N(static_cast<double>(*by)) : kAbsent, N(c.type), N(40)});
        EXPECT_THAT(ew.log, ElementsAre(c.hit)) << c.name;
    }
}

TEST(Explosions, SkipsObjectsThatCannotTakeThem) {
    EventWorld ew;
    Target& dead = ew.Add("dead");
    // ToKill leaves the object in place for now, which is why it can still be read below.
    ew.S().GObjects.ToKill(&dead);
    Target& deaf = ew.Add("deaf");
    deaf.answers = 0;
    ew.Explode(dead, 1, 10);
    ew.Explode(deaf, 1, 10);
    EXPECT_THAT(ew.log, IsEmpty());
    // Nil, not 0: an object about to die is passed over before the id is marked, unlike the deaf
    // one.
    EXPECT_TRUE(dead.GetField("_Exploded").IsNil());
    EXPECT_EQ(deaf.GetField("_Exploded"), Value(1.0));  // marked though it takes no damage
    // Marked as already damaged directly in this frame.
    Target& direct = ew.Add("direct");
    // The mark is the value of the frame counter, not a flag. No step runs between here and the
    // blast, so the two still agree and the blast is skipped.
    direct.SetField("_GotInstantExplosion", Value(ew.S().Game.Counter));
    ew.Explode(direct, 1, 10);
    EXPECT_THAT(ew.log, IsEmpty());
}

TEST(Collisions, FilledInFromBothVelocities) {
    struct Case {
        Vec3 own, other;
        double rel, ownSpeed, otherSpeed;
    };
    // In the second row the difference is {0, 2, 2}, whose length is the root of 8, about 2.828.
    // The own speed is the root of 1 + 4 + 4, which is 3, so the relative speed is not the
    // difference of the two speeds.
    const Case cases[] = {
        {{3, 0, 4}, {0, 0, 0}, 5, 5, 0},
        {{1, 2, 2}, {1, 0, 0}, 2.8284271247461903, 3, 1},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        Target& a = ew.Add("a");
        Target& b = ew.Add("b");
        // The velocities belong to physics bodies, so both entities get one before a velocity is
        // set.
        ew.w.eng.Entity().PO_Create(a._Entity, BodyTypes::Simple, 1, 0);
        ew.w.eng.Entity().PO_Create(b._Entity, BodyTypes::Simple, 1, 0);
        ew.w.eng.Entity().SetVelocity(a._Entity, c.own);
        ew.w.eng.Entity().SetVelocity(b._Entity, c.other);
        // Event numbers are doubles, so the handles are converted once here.
        const auto ea = static_cast<double>(a._Entity), eb = static_cast<double>(b._Entity);
        // Whatever the engine put into #11 to #16 is overwritten.
        ew.Send("COLLISION_WITH_OTHER_ENTITY", {N(ea), N(1), N(2), N(3), N(0), N(1), N(0), N(eb), N(ea), N(eb), N(99),
                                                N(99), N(99), N(99), N(99), N(99)});
        ASSERT_EQ(ew.S().MsgQueue.size(), 1u);
        const CollisionReport& r = ew.S().MsgQueue[0].collision;
        // The direction matters: the reporter's velocity minus the other's.
        EXPECT_EQ(r.relVelocity, (Vec3{c.own.x - c.other.x, c.own.y - c.other.y, c.own.z - c.other.z}));
        EXPECT_DOUBLE_EQ(r.relSpeed, c.rel);
        EXPECT_DOUBLE_EQ(r.ownSpeed, c.ownSpeed);
        EXPECT_DOUBLE_EQ(r.otherSpeed, c.otherSpeed);
        EXPECT_THAT(ew.log, IsEmpty());  // queued until the end of the after-physics tick
        ew.S().Game.ExecMsgQueue();
        // Object b answers collisions as well, but only the reporter a hears this one.
        EXPECT_THAT(ew.log, ElementsAre("a: collision rel " + FormatNumber(c.rel) + " own " + FormatNumber(c.ownSpeed) +
                                        " other " + FormatNumber(c.otherSpeed)));
        EXPECT_THAT(ew.S().MsgQueue, IsEmpty());
    }
}

// For a reporter without an object the level's hook is called only if the reporter's speed is
// greater than the other's. Speeds are compared, not directions: {1, 0, 0} against {0, 1, 0} is 1
// against 1, so nothing is heard. An object that has no OnCollision does not fall back to the
// level.
TEST(Collisions, AReporterWithoutObjectReachesOnlyTheLevelWhenStrictlyFaster) {
    struct Case {
        const char* name;
        bool reporterHasObject, answers;
        Vec3 own, other;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"a piece of the level, faster", false, false, {2, 0, 0}, {1, 0, 0}, {"level collision"}},
        {"a piece of the level, as fast", false, false, {1, 0, 0}, {0, 1, 0}, {}},
        {"a piece of the level, slower", false, false, {0, 0, 0}, {1, 0, 0}, {}},
        {"an object without OnCollision, faster", true, false, {2, 0, 0}, {1, 0, 0}, {}},
        {"an object with it", true, true, {2, 0, 0}, {1, 0, 0}, {"r: collision"}},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        // This object answers collisions too, yet no case expects a line from it: being hit is not
        // reported to it.
        Target& other = ew.Add("o");
        // Created but not entered in EntityToObject, which makes it a piece of the level.
        EntityHandle reporter = ew.w.eng.Create(ETypes::Model, "piece");
        if (c.reporterHasObject) {
            Target& r = ew.Add("r");
            r.answers = c.answers ? unsigned{AnswersCollision} : 0u;
            reporter = r._Entity;
        }
        ew.w.eng.Entity().PO_Create(reporter, BodyTypes::Simple, 1, 0);
        ew.w.eng.Entity().PO_Create(other._Entity, BodyTypes::Simple, 1, 0);
        ew.w.eng.Entity().SetVelocity(reporter, c.own);
        ew.w.eng.Entity().SetVelocity(other._Entity, c.other);
        const auto er = static_cast<double>(reporter), eo = static_cast<double>(other._Entity);
        ew.Send("COLLISION_WITH_OTHER_ENTITY", {N(er), N(0), N(0), N(0), N(0), N(1), N(0), N(eo), N(er), N(eo)});
        ew.S().Game.ExecMsgQueue();
        Log heard;
        // Cuts off speeds and handles, which are not the point here: "r: collision rel 1 own 2
        // other 1" becomes "r: collision". Where a marker is not found, substr keeps the whole
        // text.
        for (const std::string& e : ew.log) heard.push_back(e.substr(0, e.find(" rel ")).substr(0, e.find(" other ")));
        EXPECT_EQ(heard, c.log) << c.name;
    }
}

// The engine seeks contacts only for the bodies the game answers: each case is one whose
// collision the dispatch would hear (or not), as the test above has it.
TEST(Collisions, TheEngineIsToldWhoseCollisionsAreHeard) {
    struct Case {
        const char* name;
        int mode;
        bool active, hasObject, objectAnswers, levelHook;
        bool heard;
    };
    // An object decides for itself: the second row is false although the level hears collisions.
    // The level is asked only about entities without an object. The last row is true although
    // neither would answer, so on a client the engine must go on reporting.
    const Case cases[] = {
        {"an object with OnCollision", GModes::SingleGame, true, true, true, true, true},
        {"an object without it", GModes::SingleGame, true, true, false, true, false},
        {"a piece of a level that hears collisions", GModes::SingleGame, true, false, false, true, true},
        {"a piece of a level that does not", GModes::SingleGame, true, false, false, false, false},
        {"a game not active", GModes::SingleGame, false, true, true, true, false},
        {"a client, which hears through templates too", GModes::MultiplayerClient, true, true, false, false, true},
    };
    // Static, so that the pointer a level holds stays valid after the loop. Its hooks are left
    // unset.
    static const LevelHooks kDeafLevel{};
    for (const Case& c : cases) {
        EventWorld ew(c.mode);
        ew.S().Game.Active = c.active;
        if (!c.levelHook) ew.S().Lev->Hooks = &kDeafLevel;
        // Stands for a piece of the level unless the case has an object, whose entity then
        // replaces it.
        EntityHandle e = ew.w.eng.Create(ETypes::Model, "piece");
        Target* t = nullptr;
        if (c.hasObject) {
            t = &ew.Add("t");
            t->answers = c.objectAnswers ? unsigned{AnswersCollision} : 0u;
            e = t->_Entity;
        }
        EXPECT_EQ(ew.S().Game_AnswersCollision(e), c.heard) << c.name;
        // The answer follows the object from one step to the next.
        if (t && c.mode == GModes::SingleGame && c.active) {
            // Flips the one bit, so the first row must turn false and the second true. An answer
            // remembered per entity would fail here.
            t->answers ^= AnswersCollision;
            EXPECT_EQ(ew.S().Game_AnswersCollision(e), !c.heard) << c.name;
        }
    }
}

TEST(EventQueue, EachQueuedKindReachesItsHookOnce) {
    EventWorld ew;
    Target& t = ew.Add("t");
    const auto e = static_cast<double>(t._Entity);
    // Switched on first, so that the check below can see the dispatch switch it off.
    ew.w.eng.Entity().EnableDeathZoneTest(t._Entity, true);
    ew.Send("IN_DEATH_ZONE", {N(e), N(0), N(-50), N(0), T("pit")});
    ew.Send("REGION_ENTERED", {N(e), T("crypt")});
    // The expected log has no line for leaving a region; the event must simply pass through
    // without disturbing its neighbours.
    ew.Send("REGION_LEFT", {N(e)});
    ew.Send("PLAYER_HIT_GROUND", {N(e), N(12.5)});
    ew.Send("BREAKABLE_BROKEN", {N(e)});
    // The same break reported twice before the dispatch must still give a single "break".
    ew.Send("BREAKABLE_BROKEN", {N(e)});
    // The first number is a mesh group, not an entity, so this goes to the level's hook.
    ew.Send("EXPLODEMESH", {N(4), N(0), N(0), N(0)});
    EXPECT_THAT(ew.log, IsEmpty());
    ew.S().Game.ExecMsgQueue();
    // The order is that of sending. The region's name is in quotes because it arrives as a Value
    // and is written by FormatValue, while the zone is a plain string.
    EXPECT_THAT(ew.log,
                ElementsAre("t: deathzone pit", "t: enter \"crypt\"", "t: ground 12.5", "t: break", "level mesh 4"));
    EXPECT_FALSE(ew.w.eng.FindEntity(t._Entity)->deathZoneTest);
    // A later report of the same break does nothing either.
    ew.log.clear();
    ew.Send("BREAKABLE_BROKEN", {N(e)});
    ew.S().Game.ExecMsgQueue();
    EXPECT_THAT(ew.log, IsEmpty());
}

TEST(EventQueue, AnEventSentDuringTheDispatchIsDispatchedInTheSamePass) {
    EventWorld ew;
    Target& t = ew.Add("t");
    const auto e = static_cast<double>(t._Entity);
    // Adds to the queue while it is being dispatched. The dispatch must therefore look at the
    // queue's length anew after each event and must not rely on references into it across a hook
    // call, as growth may move the elements.
    t.onCollision = [&] { ew.Send("PLAYER_HIT_GROUND", {N(e), N(3)}); };
    // The other entity is 0 and no velocity was set, hence the three zero speeds in the log.
    ew.Send("COLLISION_WITH_OTHER_ENTITY", {N(e), N(0), N(0), N(0), N(0), N(1), N(0), N(0), N(0), N(0)});
    ew.S().Game.ExecMsgQueue();
    EXPECT_THAT(ew.log, ElementsAre("t: collision rel 0 own 0 other 0", "t: ground 3"));
    EXPECT_THAT(ew.S().MsgQueue, IsEmpty());
}

// Each collision here queues the next one, so without a limit the dispatch would not end.
TEST(EventQueue, AHookThatFloodsTheQueueCannotHoldTheFrame) {
    EventWorld ew;
    Target& t = ew.Add("t");
    const auto e = static_cast<double>(t._Entity);
    int calls = 0;
    t.onCollision = [&] {
        ++calls;
        ew.Send("COLLISION_WITH_OTHER_ENTITY", {N(e), N(0), N(0), N(0), N(0), N(1), N(0), N(0), N(0), N(0)});
    };
    // Keeps tens of thousands of lines out of the log; the calls are counted instead.
    t.log = nullptr;
    ew.Send("COLLISION_WITH_OTHER_ENTITY", {N(e), N(0), N(0), N(0), N(0), N(1), N(0), N(0), N(0), N(0)});
    ew.S().Game.ExecMsgQueue();
    // The limit is 65536 events in one pass. The last of these calls still sends another event,
    // and the empty queue below shows that it is discarded and not carried over to the next frame.
    EXPECT_EQ(calls, 1 << 16);
    EXPECT_THAT(ew.S().MsgQueue, IsEmpty());
}

TEST(EventQueue, ThreePanesWithOneTagMakeOneEffect) {
    EventWorld ew;
    for (int i = 0; i < 3; ++i) ew.Send("BROKEN_GLASS", {N(i), N(1), N(0), T("window")});
    // Identical to the next one, yet the two are not merged: only a shared tag joins panes.
    ew.Send("BROKEN_GLASS", {N(9), N(1), N(0), kAbsent});
    ew.Send("BROKEN_GLASS", {N(9), N(1), N(0), kAbsent});
    ew.S().Game.ExecMsgQueue();
    int cracks = 0;
    for (const headless::PlayedSound& p : ew.w.eng.Sounds()) cracks += p.name == "impacts/glass_crack";
    EXPECT_EQ(cracks, 3);  // the tagged run once, and each pane without a tag
    // The particle effects follow the same count as the sounds: one for the tagged three and two
    // for the untagged.
    EXPECT_EQ(ew.S().ParticleFXArray.size(), 3u);
}

TEST(EventQueue, BadEventsAreDroppedWithALogLine) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::string kind;
        std::vector<EventArg> args;
    };
    // Each row breaks one rule of its kind. The group 1e300 lies far outside the range of an int,
    // so it has to be checked before the conversion, which is undefined for such a value.
    const Case cases[] = {
        {"an unknown kind", "QUAKE", {N(1)}},
        {"control bytes in a kind", std::string("REGION\x01\n", 8), {N(1)}},
        {"no arguments", "PLAYER_HIT_GROUND", {}},
        {"a negative entity", "REGION_ENTERED", {N(-1)}},
        {"a fractional entity", "REGION_ENTERED", {N(1.5)}},
        {"an entity that is no number", "BREAKABLE_BROKEN", {T("x")}},
        {"a landing speed that is not finite", "PLAYER_HIT_GROUND", {N(1), N(nan)}},
        {"a collision without its other", "COLLISION_WITH_OTHER_ENTITY", {N(1), N(0), N(0), N(0)}},
        {"a point that is not finite", "IN_DEATH_ZONE", {N(1), N(inf), N(0), N(0), T("z")}},
        {"a mesh group that is no whole number", "EXPLODEMESH", {N(1e300), N(0), N(0), N(0)}},
        {"an explosion without its id", "EXPLOSION", {N(1), N(0), N(0), N(0)}},
    };
    for (const Case& c : cases) {
        EventWorld ew;
        // Building the world may already have written lines, so only the increase is compared:
        // exactly one line for each bad event.
        const std::size_t before = ew.w.eng.EditorOutput().size();
        ew.S().Game_GetMsg(c.kind, c.args);
        // Run even though nothing should be waiting, so that a bad event that got through would
        // reach a hook and show up in the log.
        ew.S().Game.ExecMsgQueue();
        EXPECT_THAT(ew.S().MsgQueue, IsEmpty()) << c.name;
        EXPECT_EQ(ew.w.eng.EditorOutput().size(), before + 1) << c.name;
        EXPECT_THAT(ew.log, IsEmpty()) << c.name;
    }
    // A body velocity that is not finite drops the collision too.
    struct NanPhysics final : PHYSICS {
        void WarmUp(int) override {}
        // One component that is not finite is enough for the whole velocity to be refused.
        Vec3 GetHavokBodyVelocity(int) const override { return {std::numeric_limits<double>::quiet_NaN(), 0, 0}; }
        void ActiveMeshGroupSetActivationParams(int, bool, double, double, double, double, double, double,
                                                double) override {}
    } nanPhysics;
    EventWorld ew;
    Target& t = ew.Add("t");
    // Only a pointer is stored. nanPhysics is declared before ew and so is destroyed after it.
    ew.w.eng.engine().physics = &nanPhysics;
    const auto e = static_cast<double>(t._Entity);
    ew.Send("COLLISION_WITH_OTHER_ENTITY", {N(e), N(0), N(0), N(0), N(0), N(1), N(0), N(0), N(e), N(0)});
    // Checked without a dispatch: velocities are read when the event arrives, and the collision
    // does not even enter the queue.
    EXPECT_THAT(ew.S().MsgQueue, IsEmpty());
}

TEST(EventQueue, EventsWhileTheGameIsNotActiveAreIgnored) {
    EventWorld ew;
    Target& t = ew.Add("t");
    // Undoes what the constructor set. An explosion is normally applied at once and a region event
    // queued, so both ways in have to be closed.
    ew.S().Game.Active = false;
    ew.Explode(t, 1, 10);
    ew.Send("REGION_ENTERED", {N(static_cast<double>(t._Entity)), N(1)});
    EXPECT_THAT(ew.S().MsgQueue, IsEmpty());
    EXPECT_THAT(ew.log, IsEmpty());
}

TEST(ClientEvents, HandledAtOnceAndTheServerOnlyKindsIgnored) {
    EventWorld ew(GModes::MultiplayerClient);
    Target& t = ew.Add("t");
    const auto e = static_cast<double>(t._Entity);
    ew.S().Game.Active = false;  // a client handles its events whatever the game's state
    // This and the next four events are left to the server, so neither a log line nor a sound may
    // follow.
    ew.Explode(t, 1, 10);
    ew.Send("IN_DEATH_ZONE", {N(e), N(0), N(0), N(0), T("pit")});
    ew.Send("BROKEN_GLASS", {N(0), N(0), N(0), T("w")});
    ew.Send("PLAYER_HIT_GROUND", {N(e), N(3)});
    ew.Send("BREAKABLE_BROKEN", {N(e)});
    EXPECT_THAT(ew.log, IsEmpty());
    EXPECT_TRUE(ew.w.eng.Sounds().empty());
    // No ExecMsgQueue follows: on a client the hook has already run when Send returns.
    ew.Send("REGION_ENTERED", {N(e), N(2)});
    EXPECT_THAT(ew.log, ElementsAre("t: enter 2"));
    EXPECT_THAT(ew.S().MsgQueue, IsEmpty());
}

// The text is a template's key, optionally followed by one colon and a parameter for the hook. It
// comes from outside the client, so it may only select among templates already loaded; whatever
// does not fit is ignored.
TEST(ClientEvents, SynchroStringsNameOnlyLoadedTemplates) {
    struct Case {
        const char* name;
        std::string synchro;
        std::vector<std::string> log;
    };
    const std::string longKey = std::string(60, 'A') + ".CItem";
    // A colon with nothing after it gives an empty parameter, not a missing one, so the log ends
    // in a space and not in "-". The Player row names a registered object, which shows that the
    // lookup stays within the templates.
    const Case cases[] = {
        {"key and parameter", "Head.CItem:s", {"Head.CItem: create s", "Head.CItem: delete s"}},
        {"key alone", "Head.CItem", {"Head.CItem: create -", "Head.CItem: delete -"}},
        {"an empty parameter", "Head.CItem:", {"Head.CItem: create ", "Head.CItem: delete "}},
        {"two colons", "Head.CItem:s:n", {}},
        {"a template not loaded", "Other.CItem:s", {}},
        {"an object's name, not a template", "Player:s", {}},
        {"a path", "../../etc/passwd.CItem:s", {}},
        {"too long", longKey + ":s", {}},
        {"control bytes", std::string("Head.CItem\n:s"), {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        EventWorld ew(GModes::MultiplayerClient);
        auto proto = std::make_unique<Target>();
        proto->log = &ew.log;
        // The log lines start with this name, so they show that the template itself was called.
        proto->_Name = "Head.CItem";
        ew.S().Templates.Add("Head.CItem", std::move(proto));
        bool loaderAsked = false;
        // Records whether a lookup tried to load a missing template, which would let a received
        // string start a load. It returns null, so nothing would be added in any case.
        ew.S().Templates.SetMissingLoader([&](std::string_view) {
            loaderAsked = true;
            return std::unique_ptr<CObject>();
        });
        Target& player = ew.Add("Player");
        player.log = nullptr;
        // This entity has no object of its own, so the hook can only come from the template.
        const auto ent = static_cast<double>(ew.w.eng.Create(ETypes::Model, "head"));
        ew.Send("ENTITY_CREATE", {N(ent), T(c.synchro)});
        ew.Send("ENTITY_DELETE", {N(ent), T(c.synchro)});
        EXPECT_EQ(ew.log, c.log) << c.name;
        EXPECT_FALSE(loaderAsked) << c.name;
    }
}

TEST(ClientEvents, DeletingAnEntityForgetsItsObjectButKeepsIt) {
    EventWorld ew(GModes::MultiplayerClient);
    Target& t = ew.Add("t");
    // The template named here is not loaded, so no hook runs; the link from entity to object must
    // be removed all the same.
    ew.Send("ENTITY_DELETE", {N(static_cast<double>(t._Entity)), T("None.CItem")});
    EXPECT_EQ(ew.S().EntityToObject.Find(t._Entity), nullptr);
    // The object stays registered at the same address: the end of its entity does not destroy it
    // on a client.
    EXPECT_EQ(ew.S().GObjects.Find("t"), &t);
}

}  // namespace
}  // namespace grim::test

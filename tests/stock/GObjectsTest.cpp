// The object registry: the killed-object protocol, timers by method name, replaced methods,
// templates and the not-owning entity map.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(GObjects, AKilledObjectIsDeletedExactlyOnceAtTheEndOfTheFrame) {
    World w;
    w.s->Game.Active = true;
    RecordingObject& a = w.AddObject("a");
    // Kills from inside its own Tick, so the registry has to take the request while it is still
    // going through its objects.
    struct Killer : Derived<Killer, CObject> {
        void Tick(double) override {
            Ctx().GObjects.ToKill(victim);
            Ctx().GObjects.ToKill(victim);  // twice: still one Delete
        }
        CObject* victim = nullptr;
    };
    auto* k = static_cast<Killer*>(w.s->GObjects.Add("killer", std::make_unique<Killer>()));
    k->victim = &a;
    w.Frame(1.0 / 30);
    // Ticked before the killer ran; no step, no later call, one Delete at the frame's end.
    EXPECT_THAT(w.Only("a."), ElementsAre("a.Tick", "a.Delete"));
    EXPECT_EQ(w.s->GObjects.Find("a"), nullptr);
    w.log.clear();
    // The victim was deleted at the end of the first frame, so the pointer must be dropped before
    // the next Tick uses it. Killer still calls ToKill, now with null, which has to do nothing.
    k->victim = nullptr;
    w.Frame(1.0 / 30);
    EXPECT_THAT(w.Only("a."), IsEmpty());
}

TEST(GObjects, ClearDeletesLiveAndKilledObjectsOnceEach) {
    World w;
    RecordingObject& a = w.AddObject("a");
    w.AddObject("b");
    w.s->GObjects.ToKill(&a);
    // At this point a waits among the killed objects and b is live. Clear has to reach both groups
    // without deleting a twice.
    w.s->GObjects.Clear();
    EXPECT_THAT(w.log, ElementsAre("a.Delete", "b.Delete"));
    EXPECT_EQ(w.s->GObjects.LiveCount(), 0u);
}

TEST(GObjects, AddingUnderATakenNameKillsTheOldObject) {
    World w;
    w.AddObject("a");
    // The new object is registered as a but logs as a2, so the a.Delete expected below can only
    // come from the old one.
    w.s->GObjects.Add("a", std::make_unique<RecordingObject>(w.log, "a2"));
    w.s->GObjects.DeleteKilled();
    EXPECT_THAT(w.log, ElementsAre("a.Delete"));
    EXPECT_EQ(w.s->GObjects.LiveCount(), 1u);
}

TEST(GObjects, ElementsAndActorsListLiveObjects) {
    World w;
    w.AddObject("a");
    w.AddLocalPlayer();
    RecordingObject& c = w.AddObject("c");
    // DeleteKilled has not run yet: a killed object leaves the listings at once, not when it is
    // deleted.
    w.s->GObjects.ToKill(&c);
    std::vector<std::string> names, actors;
    w.s->GObjects.Elements([&](const CObject& o) { names.push_back(o._Name); });
    w.s->GObjects.Actors([&](const CObject& o) { actors.push_back(o._Name); });
    EXPECT_THAT(names, ElementsAre("a", "Player"));
    EXPECT_THAT(actors, ElementsAre("Player"));
}

// An object with a method table: "Blink" counts its calls.
class Blinker : public Derived<Blinker, CObject> {
public:
    static void DeclareMethods(MethodList<Blinker>& m) {
        // Timers and CallMethod find the method by this name.
        m.Add("Blink", [](Blinker& b, std::span<const Value>) { ++b.blinks; });
    }
    int blinks = 0;
};

TEST(Timers, RepeatUntilRemovedAndAnUnknownMethodIsSkipped) {
    World w;
    w.s->Game.Active = true;
    auto* b = static_cast<Blinker*>(w.s->GObjects.Add("b", std::make_unique<Blinker>()));
    b->AddTimer("Blink", 0.5);
    b->AddTimer("NoSuchMethod", 0.1);
    for (int i = 0; i < 30; ++i) w.Frame(0.1);  // three seconds
    // Three seconds at one call each half second make 6. The timer with the unknown method falls
    // due many times in between and must not disturb the other.
    EXPECT_EQ(b->blinks, 6);
    b->RemoveTimer("Blink");
    // One more second would bring two further calls if the timer were still there.
    for (int i = 0; i < 10; ++i) w.Frame(0.1);
    EXPECT_EQ(b->blinks, 6);
}

TEST(Timers, AKilledObjectsTimerNoLongerRuns) {
    World w;
    w.s->Game.Active = true;
    auto* b = static_cast<Blinker*>(w.s->GObjects.Add("b", std::make_unique<Blinker>()));
    b->AddTimer("Blink", 0.1);
    w.s->GObjects.ToKill(b);
    int before = b->blinks;
    // Ticks the registry directly instead of running a frame, because a frame ends by deleting
    // killed objects and the read of blinks below would then touch freed memory. One second is ten
    // times the timer's period.
    w.s->GObjects.Tick(1.0);
    EXPECT_EQ(b->blinks, before);
}

TEST(ReplaceFunction, TheReplacementCanCallWhatStoodBefore) {
    Blinker b;
    std::vector<std::string> calls;
    // ReplaceFunction returns what stood before, so putting in an empty method is a way to fetch
    // the original. Blink has no working method until the next call sets the wrapper.
    Method previous = b.ReplaceFunction("Blink", {});
    // The original is captured by value and called directly. Calling Blink by name from here would
    // reach the wrapper again and never end.
    b.ReplaceFunction("Blink", [&calls, previous](CObject& o, std::span<const Value> args) {
        calls.push_back("wrapper");
        previous(o, args);
    });
    EXPECT_TRUE(b.CallMethod("Blink"));
    EXPECT_THAT(calls, ElementsAre("wrapper"));
    EXPECT_EQ(b.blinks, 1);
    // The result tells whether a method of that name was found.
    EXPECT_FALSE(b.CallMethod("Missing"));
}

TEST(Templates, CloneTemplateIsADeepCopyAndUnknownKeysGiveNothing) {
    World w;
    auto proto = std::make_unique<CObject>();
    proto->SetField("Health", 100);
    proto->SetField("Drops", Value::List({"Soul", "Gold"}));
    w.s->Templates.Add("Ghoul.CActor", std::move(proto));
    auto a = w.s->Templates.CloneTemplate("Ghoul.CActor");
    auto b = w.s->Templates.CloneTemplate("Ghoul.CActor");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->BaseObj, "Ghoul.CActor");
    // List positions start at 1, so this replaces Soul in the first clone. If the clones shared
    // the nested table, the second would read Nothing as well.
    a->GetField("Drops").AsTable()->Set(1, "Nothing");
    EXPECT_EQ(b->GetField("Drops").AsTable()->At(1).AsString(), "Soul");
    EXPECT_EQ(w.s->Templates.CloneTemplate("Nobody.CActor"), nullptr);
    EXPECT_EQ(w.s->AddObject("Nobody.CActor", 1, {}, {}, false), nullptr);
}

TEST(Templates, AddObjectRegistersAndPlacesAClone) {
    World w;
    w.s->Templates.Add("Lamp.CItem", std::make_unique<CObject>());
    CObject* o = w.s->AddObject("Lamp.CItem", 2, {1, 2, 3}, {}, false);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(w.s->GObjects.Find(o->_Name), o);
    EXPECT_EQ(FormatValue(o->GetField("Pos")), "{1,2,3,}");
    // A newly drawn name must not repeat one already in use, since adding under a taken name kills
    // the older object.
    EXPECT_NE(w.s->TempObjName(), o->_Name);
}

TEST(EntityToObject, AnEntryGoesWithItsObject) {
    World w;
    RecordingObject& a = w.AddObject("a");
    a._Entity = w.eng.Create(ETypes::Model, "a");
    w.s->EntityToObject.Set(a._Entity, &a);
    // The handle is copied because a refers to a deleted object once DeleteKilled has run.
    const EntityHandle e = a._Entity;
    EXPECT_EQ(w.s->EntityToObject.Find(e), &a);
    w.s->GObjects.ToKill(&a);
    w.s->GObjects.DeleteKilled();
    EXPECT_EQ(w.s->EntityToObject.Find(e), nullptr);
    EXPECT_FALSE(w.eng.Exists(e));
    EXPECT_EQ(w.s->EntityToObject.Size(), 0u);
}

TEST(EntityToObject, AKilledObjectsEntriesReadAbsentAtOnceAndNeverReachALaterObject) {
    World w;
    RecordingObject& a = w.AddObject("a");
    a._Entity = w.eng.Create(ETypes::Model, "a");
    const EntityHandle own = a._Entity, part = w.eng.Create(ETypes::Model, "part");
    w.s->EntityToObject.Set(own, &a);
    w.s->EntityToObject.Set(part, &a);  // a second entity of the object, which its Delete does not know
    w.s->GObjects.ToKill(&a);
    EXPECT_EQ(w.s->EntityToObject.Find(own), nullptr) << "killed, not yet deleted";
    EXPECT_EQ(w.s->EntityToObject.Find(part), nullptr);
    w.s->GObjects.DeleteKilled();
    RecordingObject& b = w.AddObject("b");  // takes the freed slot
    EXPECT_EQ(w.s->EntityToObject.Find(part), nullptr) << "a reused slot revives no entry";
    w.s->EntityToObject.Set(part, &b);
    // The old entry does not block the handle: the same entity can be mapped again to a new
    // object.
    EXPECT_EQ(w.s->EntityToObject.Find(part), &b);
    // An object that no registry holds cannot be mapped: nothing would tell when it goes.
    CObject loose;
    const EntityHandle e = w.eng.Create(ETypes::Model, "loose");
    w.s->EntityToObject.Set(e, &loose);
    EXPECT_EQ(w.s->EntityToObject.Find(e), nullptr);
}

TEST(Helpers, AnglesDistancesAndRandomDraws) {
    constexpr double pi = 3.14159265358979323846;
    // The result is the signed turn from the first angle to the second, the short way round: the
    // plain difference is 2 pi - 0.2, and taking off a full turn leaves -0.2.
    EXPECT_NEAR(AngDist(0.1, 2 * pi - 0.1), -0.2, 1e-12);
    EXPECT_NEAR(AngDist(-pi + 0.1, pi - 0.1), -0.2, 1e-12);
    EXPECT_NEAR(AngDist(0, pi / 2), pi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(Dist2D(0, 0, 3, 4), 5);
    EXPECT_DOUBLE_EQ(Dist3D(1, 1, 1, 1, 3, 1), 2);
    // A quarter turn by the second angle takes the x axis to negative z, which fixes the direction
    // of rotation.
    Vec3 v = VectorRotate({1, 0, 0}, 0, pi / 2, 0);
    EXPECT_NEAR(v.x, 0, 1e-12);
    EXPECT_NEAR(v.z, -1, 1e-12);
    World w;
    // The scripted draws map straight onto the range: 0.0 gives 2 and 0.5 gives 2 + 0.5 * 2 = 3.
    // The third draw comes from the generator itself, so only its bounds are checked, with 4
    // excluded.
    w.s->Rng.Script({0.0, 0.5});
    EXPECT_DOUBLE_EQ(w.s->FRand(2, 4), 2);
    EXPECT_DOUBLE_EQ(w.s->FRand(2, 4), 3);
    const double r = w.s->FRand(2, 4);
    EXPECT_GE(r, 2);
    EXPECT_LT(r, 4);
    World same;
    same.s->Rng.Script({0.0, 0.5});
    // Uses up the two scripted numbers, so that the next draw is the generator's first, as it was
    // for r.
    same.s->FRand(0, 1), same.s->FRand(0, 1);
    EXPECT_DOUBLE_EQ(same.s->FRand(2, 4), r);  // one seed, one sequence
}

}  // namespace
}  // namespace grim::test

// The object model: fields by name through the class chain, references that cannot dangle,
// owned parts copied with their owner, the registry's work lists and typed hook sets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/CWeapon/CWeapon.h"
#include "Main/LevelWorld.h"
#include "TestWorld.h"
#include "port/Loader.h"
#include "stock/Actions.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Equality of values, tables by content.
bool Same(const Value& a, const Value& b) {
    const Table* ta = a.AsTable();
    const Table* tb = b.AsTable();
    if (!ta || !tb) return a == b;
    if (ta->list.size() != tb->list.size() || ta->fields.size() != tb->fields.size()) return false;
    for (std::size_t i = 0; i < ta->list.size(); ++i) {
        if (!Same(ta->list[i], tb->list[i])) return false;
    }
    for (const auto& [k, v] : ta->fields) {
        if (!Same(v, tb->Get(k))) return false;
    }
    return true;
}

// A value of the same kind as v but different, which a field of v's kind takes; nil when the
// value has no such neighbour (an empty table).
Value Neighbour(const Value& v) {
    if (v.IsNumber()) return v.AsNumber() > 0 ? v.AsNumber() - 1 : v.AsNumber() + 1;
    if (v.IsBool()) return !v.AsBool();
    if (v.IsString()) return v.AsString() + "x";
    if (const Table* t = v.AsTable()) {
        Value copy = v.DeepCopy();
        Table& c = *copy.AsTable();
        if (!c.list.empty()) {
            c.list[0] = Neighbour(c.list[0]);
            return copy;
        }
        if (!c.fields.empty()) {
            c.fields.begin()->second = Neighbour(c.fields.begin()->second);
            return copy;
        }
        (void)t;
    }
    return Value();
}

// A value of another kind than v.
Value OtherKind(const Value& v) {
    return v.IsString() ? Value(5) : Value("not this kind");
}

TEST(ObjectModel, EveryRegisteredClassReadsBackWhatItsFieldTableSetsAndRefusesWrongKinds) {
    LevelWorld w;
    const std::vector<std::string> names = w.s->Classes.Names();
    ASSERT_FALSE(names.empty());
    int checked = 0;
    for (const std::string& cls : names) {
        std::unique_ptr<CObject> o = w.s->Classes.Make(cls);
        ASSERT_TRUE(o) << cls;
        o->SetContext(w.s.get());
        o->Info().ForEachField([&](const ObjectField& f) {
            if (!f.set) return;  // read-only
            const Value before = o->GetField(f.name);
            Value next = Neighbour(before);
            if (before.IsNil()) {
                // An optional field that is absent: one of the kinds fits it.
                for (const Value& c :
                     {Value(1), Value("x"), Value(true), Value::List({1, 2, 3}), Value::List({1, 0, 0, 0})}) {
                    if (o->SetField(f.name, c)) {
                        next = c;
                        break;
                    }
                }
                EXPECT_FALSE(next.IsNil()) << cls << "." << f.name << " takes no kind at all";
            }
            if (!next.IsNil()) {
                EXPECT_TRUE(o->SetField(f.name, next)) << cls << "." << f.name;
                EXPECT_TRUE(Same(o->GetField(f.name), next)) << cls << "." << f.name;
                ++checked;
            }
            EXPECT_FALSE(o->Bag().contains(f.name)) << cls << "." << f.name;
            if (f.anyKind || before.IsNil()) return;
            const Value kept = o->GetField(f.name);
            const std::size_t logged = w.eng.LogLines().size();
            EXPECT_FALSE(o->SetField(f.name, OtherKind(kept))) << cls << "." << f.name;
            EXPECT_TRUE(Same(o->GetField(f.name), kept)) << cls << "." << f.name;
            ASSERT_EQ(w.eng.LogLines().size(), logged + 1) << cls << "." << f.name;
            EXPECT_THAT(w.eng.LogLines().back(), HasSubstr(f.name));
            EXPECT_FALSE(o->Bag().contains(f.name)) << cls << "." << f.name;
        });
    }
    EXPECT_GT(checked, 20);
}

TEST(ObjectModel, DeclaredFieldsOfThePlayerReachTheirMembers) {
    World w;
    CPlayer& p = w.AddLocalPlayer();
    EXPECT_TRUE(p.SetField("_died", true));
    EXPECT_TRUE(p._died);
    Value ammo = Value::NewTable();
    ammo.AsTable()->Set("Shotgun", 12);
    EXPECT_TRUE(p.SetField("Ammo", ammo));
    EXPECT_EQ(p.Ammo, (AmmoTable{{"Shotgun", 12}}));
    EXPECT_TRUE(p.SetField("EnabledWeapons", Value::List({"GrimVane", "", "StakeGunGL"})));
    EXPECT_EQ(p.EnabledWeapons, (std::map<int, std::string>{{1, "GrimVane"}, {3, "StakeGunGL"}}));
    // Out of range, not whole, or of the wrong kind: the field stays.
    for (const Value& bad : {Value(256), Value(-1), Value(2.5), Value("7")}) {
        EXPECT_FALSE(p.SetField("ClientID", bad)) << FormatValue(bad);
        EXPECT_EQ(p.ClientID, 255);
    }
    ammo.AsTable()->Set("MiniGun", "lots");
    EXPECT_FALSE(p.SetField("Ammo", ammo));
    EXPECT_EQ(p.Ammo, (AmmoTable{{"Shotgun", 12}}));
    // The engine's handle can be read, never forged.
    const EntityHandle pawn = p._Entity;
    EXPECT_FALSE(p.SetField("_Entity", 12345));
    EXPECT_EQ(p._Entity, pawn);
    // Names no class declares go to the bag; nil takes them out.
    EXPECT_TRUE(p.SetField("Mood", "grim"));
    EXPECT_EQ(p.GetField("Mood"), Value("grim"));
    EXPECT_TRUE(p.SetField("Mood", Value()));
    EXPECT_TRUE(p.Bag().empty());
}

// The field of a name as a walk over the class chain finds it: the nearest class's first.
const ObjectField* WalkFields(const ClassInfo& info, std::string_view name) {
    for (const ClassInfo* c = &info; c; c = c->base) {
        for (const ObjectField& f : c->fields) {
            if (f.name == name) return &f;
        }
    }
    return nullptr;
}

// A class that declares a field again under its base's name, and one name twice.
struct Shadowing : Derived<Shadowing, CObject> {
    std::string mine, second;
    static void DeclareFields(FieldList<Shadowing>& f) {
        f.Add("BaseObj", &Shadowing::mine).Add("Twice", &Shadowing::mine).Add("Twice", &Shadowing::second);
    }
};

TEST(ObjectModel, AFieldFoundByNameIsTheNearestClasssFirstAndAnUnknownNameNone) {
    LevelWorld w;
    std::vector<const ClassInfo*> infos{&Shadowing::StaticInfo(), &CObject::StaticInfo()};
    for (const std::string& cls : w.s->Classes.Names()) infos.push_back(&w.s->Classes.Make(cls)->Info());
    for (const ClassInfo* info : infos) {
        std::vector<std::string> names{"", "NoSuchField", "basEobj", "Pos ", std::string("Pos\0", 4)};
        info->ForEachField([&](const ObjectField& f) { names.push_back(f.name); });
        for (const std::string& name : names)
            EXPECT_EQ(info->FindField(name), WalkFields(*info, name)) << info->name << "." << name;
    }
    Shadowing s;
    s.BaseObj = "base";
    ASSERT_TRUE(s.SetField("BaseObj", "shadow"));
    ASSERT_TRUE(s.SetField("Twice", "first"));
    EXPECT_EQ(s.BaseObj, "base");
    EXPECT_EQ(s.mine, "first");
    EXPECT_EQ(s.second, "");
    // A copy of the class's table answers as the table itself.
    const ClassInfo copy = Shadowing::StaticInfo();
    EXPECT_EQ(copy.FindField("Twice"), &copy.fields[1]);
    EXPECT_EQ(copy.FindField("_Name"), CObject::StaticInfo().FindField("_Name"));
    EXPECT_EQ(copy.FindField("NoSuchField"), nullptr);
}

TEST(ObjectModel, AClassThatDoesNotDeriveThroughDerivedIsRefused) {
    World w;
    struct Stray : CObject {
        void Tick(double) override {}
    };
    EXPECT_THROW(w.s->GObjects.Add("stray", std::make_unique<Stray>()), std::logic_error);
    EXPECT_EQ(w.s->GObjects.LiveCount(), 0u);
}

TEST(References, AKilledObjectReadsAbsentInTheSameFrameAndAReusedSlotDoesNotReviveIt) {
    World w;
    RecordingObject& a = w.AddObject("a");
    Ref<CObject> ra(&a);
    Ref<CObject> owner = ra;
    EXPECT_EQ(ra.get(), &a);
    w.s->GObjects.ToKill(&a);
    EXPECT_FALSE(ra);  // killed, not yet deleted
    w.s->GObjects.DeleteKilled();
    RecordingObject& b = w.AddObject("b");  // takes the freed slot
    EXPECT_FALSE(ra);
    EXPECT_FALSE(owner);
    EXPECT_EQ(Ref<CObject>(&b).get(), &b);
    // An object that is not registered gives an empty reference.
    CObject loose;
    EXPECT_FALSE(Ref<CObject>(&loose));
}

TEST(References, APlayerKilledInTheRegistryLeavesAFrameWithoutAPlayer) {
    LevelWorld w;
    w.WriteLevel("Crypt");
    ASSERT_EQ(w.Game().LoadLevel("Crypt"), std::nullopt);
    w.Game().OnPlay(true);
    ASSERT_TRUE(w.s->Player);
    w.eng.Lock(true);
    w.s->GObjects.ToKill(w.s->Player.get());
    EXPECT_FALSE(w.s->Player);
    for (int i = 0; i < 3; ++i) w.eng.RunFrame(*w.s, 1.0 / 30);
    EXPECT_FALSE(w.s->Player);
    EXPECT_TRUE(w.Game().LivePlayers().empty());
    EXPECT_EQ(w.Game().FindPlayerByClientID(255), nullptr);
}

// A weapon whose template defines both entity hooks.
struct HookedWeapon : Derived<HookedWeapon, CWeapon> {
    static void DeclareHooks(HookList<HookedWeapon>& h) {
        h.Add(&CWeaponHooks::OnCreateEntity, &HookedWeapon::OnCreateEntity)
            .Add(&CWeaponHooks::OnReleaseEntity, &HookedWeapon::OnReleaseEntity);
    }
    void OnCreateEntity(EntityHandle) { ++created; }
    void OnReleaseEntity() { ++released; }
    int created = 0, released = 0;
};

TEST(OwnedParts, ACopyOfAPlayerHasWeaponsOfItsOwnOfTheirOwnClass) {
    CPlayer p;
    auto w = std::make_unique<HookedWeapon>();
    w->Model = "gun";
    p.Weapons[1].reset(std::move(w));
    p.Name = "Vlad";
    std::unique_ptr<CObject> copy = p.Clone();
    auto& c = static_cast<CPlayer&>(*copy);
    EXPECT_EQ(c.Name, "Vlad");
    ASSERT_TRUE(c.Weapons[1]);
    EXPECT_NE(c.Weapons[1].get(), p.Weapons[1].get());
    EXPECT_EQ(c.Weapons[1]->Model, "gun");
    EXPECT_NE(dynamic_cast<HookedWeapon*>(c.Weapons[1].get()), nullptr);
}

TEST(Hooks, AnAbsentHookIsNullAndAPresentOneRuns) {
    EXPECT_EQ(CWeapon().WeaponHooks().OnCreateEntity, nullptr);
    EXPECT_EQ(CWeapon().WeaponHooks().OnReleaseEntity, nullptr);
    EXPECT_EQ(CObject().Hooks().OnPlay, nullptr);
    headless::HeadlessEngine eng;
    Session s(eng.engine());
    HookedWeapon w;
    w.SetContext(&s);
    ASSERT_NE(w.WeaponHooks().OnCreateEntity, nullptr);
    w.Apply(nullptr);
    w.Delete();
    w.Delete();  // no entity left: the hook does not run again
    EXPECT_EQ(w.created, 1);
    EXPECT_EQ(w.released, 1);
}

// An object with per-frame work only.
struct Ticker : Derived<Ticker, CObject> {
    void Tick(double) override { ++ticks; }
    static void DeclareMethods(MethodList<Ticker>& m) {
        m.Add("Ring", [](Ticker& t, std::span<const Value>) { ++t.rings; });
    }
    int ticks = 0, rings = 0;
};
struct Quiet : Derived<Quiet, CObject> {
    static void DeclareMethods(MethodList<Quiet>& m) {
        m.Add("Ring", [](Quiet& q, std::span<const Value>) { ++q.rings; });
    }
    int rings = 0;
};

TEST(WorkLists, OnlyObjectsWithWorkInACallAreVisitedInTheRegistrysOrder) {
    World w;
    w.s->Game.Active = true;
    auto* quiet = static_cast<Quiet*>(w.s->GObjects.Add("quiet", std::make_unique<Quiet>()));
    auto* ticker = static_cast<Ticker*>(w.s->GObjects.Add("ticker", std::make_unique<Ticker>()));
    w.AddObject("rec");
    EXPECT_EQ(w.s->GObjects.WorkListSize(WorkTick), 2u);    // ticker, rec
    EXPECT_EQ(w.s->GObjects.WorkListSize(WorkUpdate), 1u);  // rec
    EXPECT_EQ(Quiet::StaticInfo().work, 0u);
    EXPECT_EQ(Ticker::StaticInfo().work, unsigned(WorkTick));
    // A timer brings an idle object onto the step's timer list, not into the frame tick; the name
    // was resolved when added.
    quiet->AddTimer("Ring", 0.1);
    w.Frame(0.1);
    w.Frame(0.1);
    EXPECT_EQ(w.s->GObjects.WorkListSize(WorkTick), 2u);
    EXPECT_EQ(w.s->GObjects.WorkListSize(WorkTimers), 1u);  // quiet
    EXPECT_EQ(quiet->rings, 2);
    EXPECT_EQ(ticker->ticks, 2);
    // A replacement reaches the timer that was resolved before it.
    int replaced = 0;
    quiet->ReplaceFunction("Ring", [&replaced](CObject&, std::span<const Value>) { ++replaced; });
    w.Frame(0.1);
    EXPECT_EQ(quiet->rings, 2);
    EXPECT_EQ(replaced, 1);
    // The order of calls between objects is the order they were added in.
    w.log.clear();
    w.AddObject("late");
    w.Frame(1.0 / 30);
    EXPECT_THAT(w.Only("rec.T"), ElementsAre("rec.Tick", "rec.Tick2", "rec.Tick3"));
    EXPECT_THAT(w.Only("late.Tick"), ElementsAre("late.Tick", "late.Tick2", "late.Tick3"));
    w.s->GObjects.ToKill(ticker);
    w.Frame(1.0 / 30);
    EXPECT_EQ(w.s->GObjects.WorkListSize(WorkTick), 2u);  // rec, late
    EXPECT_EQ(w.s->GObjects.WorkListSize(WorkTimers), 1u);
    // Its last timer removed, an object leaves the timer list.
    quiet->RemoveTimer("Ring");
    w.Frame(1.0 / 30);
    EXPECT_EQ(w.s->GObjects.WorkListSize(WorkTimers), 0u);
    EXPECT_EQ(replaced, 1) << "removed, the timer does not run when its time comes";
}

}  // namespace
}  // namespace grim::test

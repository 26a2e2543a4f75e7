// Benchmarks of work by object: a frame of many actors of which few have work (the idle ones
// are on no list of the registry), and the registry's frame and step over many objects of which
// few are active. The cost of an idle object is the difference between a run with and a run
// without the idle ones, divided by their count.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "Classes/CActor/CActor.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "stock/AssignmentReader.h"

namespace {

constexpr std::size_t kActiveActors = 100;

// The shipped ghoul model with its AI off: the busy one plays its looping idle, the still one
// plays nothing and so leaves the registry's lists after its first tick.
constexpr const char* kBusyData =
    "o.Model = \"crypt_ghoul\"\n"
    "o.AIenabled = false\n"
    "o.AiParams = {aiGoals = {}, viewDistance = 24, viewAngle = 110}\n"
    "o.s_SubClass = {Animations = {idle = {1.0, false, {}}}}\n";
constexpr const char* kStillData =
    "o.Model = \"crypt_ghoul\"\n"
    "o.AIenabled = false\n"
    "o.AiParams = {aiGoals = {}, viewDistance = 24, viewAngle = 110}\n"
    "o.s_SubClass = {Animations = {}}\n"
    "o.Animation = \"\"\n";

struct ActorField {
    explicit ActorField(std::size_t total)
        : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        AddTemplate("Busy.CActor", kBusyData);
        AddTemplate("Still.CActor", kStillData);
        s.GObjects.Reserve(total);
        const std::size_t every = total / kActiveActors;
        for (std::size_t i = 0; i < total; ++i) {
            auto obj = s.Templates.CloneTemplate(i % every == 0 ? "Busy.CActor" : "Still.CActor");
            if (!obj) return;
            obj->SetContext(&s);
            auto* a = static_cast<grim::CActor*>(s.GObjects.Add("a" + std::to_string(i), std::move(obj)));
            a->Pos = {static_cast<double>(i % 100) * 2, 0, static_cast<double>(i / 100) * 2};
            a->Apply();
        }
        s.Game.Active = true;
        made = true;
    }
    void AddTemplate(const std::string& key, const char* data) {
        auto proto = std::make_unique<grim::CActor>();
        proto->SetContext(&s);
        for (const grim::Assignment& a : grim::ReadAssignments(data, "bench", [](const std::string&) {}))
            proto->SetField(a.field, a.value);
        s.Templates.Add(key, std::move(proto));
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    bool made = false;
};

// A whole frame (engine and game) of range(0) actors of which 100 have work.
void BM_FrameIdleActors(benchmark::State& state) {
    ActorField f(static_cast<std::size_t>(state.range(0)));
    if (!f.made) {
        state.SkipWithError("the actors could not be made");
        return;
    }
    const long long frames = grim::bench::MeasureFrames(state, f.engine, f.s, 10);
    state.counters["listed_for_update"] = static_cast<double>(f.s.GObjects.WorkListSize(grim::WorkUpdate));
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameIdleActors)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The game's part of the same frame: the registry's frame tick and one logic step, without the
// engine's own step of its entities.
void BM_GameCallsIdleActors(benchmark::State& state) {
    ActorField f(static_cast<std::size_t>(state.range(0)));
    if (!f.made) {
        state.SkipWithError("the actors could not be made");
        return;
    }
    for (int i = 0; i < 10; ++i) f.engine.RunFrame(f.s, 1.0 / 30);  // the still ones have left the lists
    for (auto _ : state) {
        f.s.GObjects.Tick(1.0 / 30);
        f.s.GObjects.Update();
    }
    state.counters["listed_for_update"] = static_cast<double>(f.s.GObjects.WorkListSize(grim::WorkUpdate));
}
BENCHMARK(BM_GameCallsIdleActors)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// An object whose frame and step do a little arithmetic, and one with nothing to do.
class Stepper : public grim::Derived<Stepper, grim::CObject> {
public:
    void Tick(double delta) override { frameTime += delta; }
    void Update() override { ++steps; }
    double frameTime = 0;
    long long steps = 0;
};
class Resting : public grim::Derived<Resting, grim::CObject> {};

// The registry's frame tick and one logic step over range(0) objects of which 1,000 are active.
void BM_RegistryMostlyIdle(benchmark::State& state) {
    constexpr std::size_t kActive = 1000;
    grim::headless::HeadlessEngine engine;
    grim::Session s(engine.engine());
    const auto total = static_cast<std::size_t>(state.range(0));
    s.GObjects.Reserve(total);
    const std::size_t every = total / kActive;
    for (std::size_t i = 0; i < total; ++i) {
        std::unique_ptr<grim::CObject> o;
        if (i % every == 0) {
            o = std::make_unique<Stepper>();
        } else {
            o = std::make_unique<Resting>();
        }
        s.GObjects.Add("o" + std::to_string(i), std::move(o));
    }
    s.GObjects.Tick(1.0 / 30);
    s.GObjects.Update();
    long long steps = 0;
    for (auto _ : state) {
        s.GObjects.Tick(1.0 / 30);
        s.GObjects.Update();
        ++steps;
    }
    state.counters["ns_per_active_step"] = benchmark::Counter(
        static_cast<double>(steps) * kActive, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RegistryMostlyIdle)->Arg(1000)->Arg(100000);

}  // namespace

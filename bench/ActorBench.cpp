// Benchmarks of actors: a frame with many animating actors whose animations fire events, with
// its heap allocations; and the load of many actors from a template, as the object loader makes
// them (copy, OnInitTemplate, register, Apply).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "Classes/CActor/CActor.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"
#include "stock/AssignmentReader.h"

namespace {

// A monster with a brain whose animation events call a method that only counts.
class Counting : public grim::Derived<Counting, grim::CActor> {
public:
    static void DeclareHooks(grim::HookList<Counting>& h) {
        h.Add(&grim::CActorHooks::OnInitTemplate, &Counting::OnInitTemplate);
    }
    static void DeclareMethods(grim::MethodList<Counting>& m) {
        m.Add("Count", [](Counting& c, std::span<const grim::Value> a) { c.events += a.size(); });
    }
    void OnInitTemplate() { SetAIBrain(); }
    std::size_t events = 0;
};

// The shipped ghoul model's looping idle (2 s) with four events a pass.
constexpr const char* kCountingData =
    "o.Model = \"crypt_ghoul\"\n"
    "o.AiParams = {aiGoals = {}, viewDistance = 24, viewAngle = 110}\n"
    "o.s_SubClass = {Animations = {idle = {1.0, false, {{0.1, \"Count\", 1}, {0.6, \"Count\", 2}, "
    "{1.1, \"Count\", 3}, {1.6, \"Count\", 4}}}}}\n";

// A session on the bundled data (the models are read from it); with `level` started and with
// its first level loaded, so that the shipped templates are there.
struct Game {
    explicit Game(bool level) : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        if (!level) return;
        grim::RunLoader(s);
        s.Game.Init();
        loaded = !s.Game.LoadLevel("C1L4_Cemetery");
    }
    // Makes an actor of a template as the object loader does.
    grim::CActor* Spawn(const std::string& key, const std::string& name) {
        auto obj = s.Templates.CloneTemplate(key);
        if (!obj) return nullptr;
        obj->SetContext(&s);
        if (auto hook = obj->Hooks().OnInitTemplate) hook(*obj);
        auto* a = static_cast<grim::CActor*>(s.GObjects.Add(name, std::move(obj)));
        a->Apply();
        return a;
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    bool loaded = false;
};

// range(0) animating actors, each firing two events a second, and nothing else in the world:
// the frame's cost per actor and its heap allocations in steady play.
void BM_ActorFrame(benchmark::State& state) {
    Game g(false);
    auto proto = std::make_unique<Counting>();
    proto->SetContext(&g.s);
    for (const grim::Assignment& a : grim::ReadAssignments(kCountingData, "bench", [](const std::string&) {}))
        proto->SetField(a.field, a.value);
    g.s.Templates.Add("Counting.CActor", std::move(proto));
    const auto n = static_cast<std::size_t>(state.range(0));
    g.s.GObjects.Reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!g.Spawn("Counting.CActor", "Counting_" + std::to_string(i))) {
            state.SkipWithError("the actor could not be made");
            return;
        }
    }
    g.s.Game.Active = true;
    grim::bench::WorkCounts counted;
    g.s.Observer = &counted;
    // Two seconds of warm-up: every actor has passed its whole animation once.
    const long long frames = grim::bench::MeasureFrames(state, g.engine, g.s, 60);
    const double actorFrames = static_cast<double>(frames) * static_cast<double>(n);
    state.counters["ns_per_actor_frame"] =
        benchmark::Counter(actorFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["events_per_frame"] = static_cast<double>(counted.animEvents) / static_cast<double>(frames + 60);
    g.s.Observer = nullptr;
    state.SetItemsProcessed(frames * static_cast<long long>(n));
}
BENCHMARK(BM_ActorFrame)->Arg(1000)->Arg(100);

// 500 crypt ghouls of the shipped template made and applied; between the runs, outside the
// timing, they are deleted again and must give every engine entity back.
void BM_LoadActors500(benchmark::State& state) {
    constexpr int kActors = 500;
    Game g(true);
    if (!g.loaded || !g.s.Templates.Find("CryptGhoul.CActor")) {
        state.SkipWithError("the bundled data has no crypt ghoul");
        return;
    }
    std::vector<std::string> names;
    for (int i = 0; i < kActors; ++i) names.push_back("Ghoul_" + std::to_string(i));
    std::vector<grim::CActor*> made;
    made.reserve(kActors);
    const std::size_t entities = g.engine.LiveEntityCount();
    for (auto _ : state) {
        for (const std::string& name : names) made.push_back(g.Spawn("CryptGhoul.CActor", name));
        state.PauseTiming();
        for (grim::CActor* a : made) g.s.GObjects.ToKill(a);
        g.s.GObjects.DeleteKilled();
        made.clear();
        const bool released = g.engine.LiveEntityCount() == entities;
        if (!released) state.SkipWithError("the deleted actors left engine entities behind");
        state.ResumeTiming();
        if (!released) break;
    }
    state.counters["actors"] = kActors;
    state.SetItemsProcessed(state.iterations() * kActors);
}
BENCHMARK(BM_LoadActors500)->Unit(benchmark::kMillisecond);

}  // namespace

// Benchmarks of the brain and of deaths: a logic step of 500 monsters whose brains sense the
// player and choose among five goals each, with its heap allocations; and a step in which 100
// monsters die and their ragdolls go on.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"
#include "stock/AssignmentReader.h"

namespace {

struct Sentry : grim::Derived<Sentry, grim::CActor> {
    static void DeclareHooks(grim::HookList<Sentry>& h) {
        h.Add(&grim::CActorHooks::OnInitTemplate, &Sentry::OnInitTemplate);
    }
    void OnInitTemplate() { SetAIBrain(); }
};

// Five goals of the catalogue; the player stands in view of every sentry, so that half of the
// sensor passes (updateSpeed 0.5) run the engine's sight test; idle wins.
constexpr const char* kSentryData =
    "o.Model = \"crypt_ghoul\"\n"
    "o.CreatePO = true\n"
    "o.AiParams = {aiGoals = {\"patrol\", \"idle\", \"patrol\", \"idle\", \"idle\"}, updateSpeed = 0.5, "
    "viewDistance = 60, viewDistance360 = 2, viewAngle = 120}\n"
    "o.s_SubClass = {Animations = {idle = {1.0, false, {}}}, rotateHead = 0.8, rotateHeadBone = \"k_head\", "
    "rotateHeadMaxSpeed = 0.3, enableGibWhenHPBelow = -1000}\n";

// A started session on the bundled first level (its floor holds the sentries up) with the
// player near the gate, and `n` sentries in rows north of it, facing it.
struct Barracks {
    explicit Barracks(std::size_t n) : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        grim::RunLoader(s);
        s.Game.Init();
        loaded = !s.Game.LoadLevel("C1L4_Cemetery");
        s.Game.CreatePlayerSP();
        if (grim::CPlayer* p = s.Player.get()) {
            engine.engine().entity->SetPosition(p->_Entity, {0, 0, -22});
            p->_groundx = 0, p->_groundy = 0, p->_groundz = -22;
        }
        auto proto = std::make_unique<Sentry>();
        proto->SetContext(&s);
        for (const grim::Assignment& a : grim::ReadAssignments(kSentryData, "bench", [](const std::string&) {}))
            proto->SetField(a.field, a.value);
        s.Templates.Add("Sentry.CActor", std::move(proto));
        s.GObjects.Reserve(n + 64);
        for (std::size_t i = 0; i < n; ++i) {
            auto obj = s.Templates.CloneTemplate("Sentry.CActor");
            obj->SetField("Pos", grim::Value::List({static_cast<double>(i % 25) * 1.5 - 18, 0,
                                                    -14 + static_cast<double>(i / 25) * 2}));
            obj->SetField("angle", 3.14159);
            if (auto hook = obj->Hooks().OnInitTemplate) hook(*obj);
            auto* a = static_cast<grim::CActor*>(s.GObjects.Add("Sentry_" + std::to_string(i), std::move(obj)));
            a->Apply();
            sentries.push_back(a);
        }
        s.Game.Active = true;
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    std::vector<grim::CActor*> sentries;
    bool loaded = false;
};

// The registry's logic step (every pre-update, then every update) of 500 sentries: sensors,
// the falling test, the goal choice over five goals and the watchdogs.
void BM_BrainStep500(benchmark::State& state) {
    Barracks b(500);
    if (!b.loaded || !b.s.Player) {
        state.SkipWithError("the bundled level did not load");
        return;
    }
    // Warm-up: the first forced refresh, the first goal's OnInit, containers at their size.
    for (int i = 0; i < 60; ++i) b.engine.RunFrame(b.s, 1.0 / 30);
    grim::bench::WorkCounts counted;
    b.s.Observer = &counted;
    const long long before = grim::bench::HeapAllocations();
    long long steps = 0;
    for (auto _ : state) {
        b.s.GObjects.Update();
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(grim::bench::HeapAllocations() - before) / static_cast<double>(steps ? steps : 1);
    state.counters["sightings_per_step"] =
        static_cast<double>(counted.sightings) / static_cast<double>(steps ? steps : 1);
    b.s.Observer = nullptr;
    state.SetItemsProcessed(steps * 500);
}
BENCHMARK(BM_BrainStep500)->Unit(benchmark::kMicrosecond);

// 100 sentries killed in one step by damage far past their gib threshold's reach (ragdolls, no
// gibs), then that logic step; the sentries are made again outside the timing.
void BM_Deaths100(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<Barracks>(100);
        b->engine.RunFrame(b->s, 1.0 / 30);
        grim::DamageCall hit;
        hit.damage = 500;
        hit.at = grim::Vec3{0, 1, 0};
        state.ResumeTiming();
        for (grim::CActor* a : b->sentries) a->OnDamage(hit);
        b->s.GObjects.Update();
        state.PauseTiming();
        bool allDead = true;
        for (grim::CActor* a : b->sentries) allDead = allDead && a->_died && a->_enabledRD;
        if (!allDead) state.SkipWithError("a sentry did not die into a ragdoll");
        b.reset();
        state.ResumeTiming();
        if (!allDead) break;
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Deaths100)->Unit(benchmark::kMicrosecond);

}  // namespace

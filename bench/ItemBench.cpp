// Benchmarks of items: the logic step of a level with 2,000 items of which 200 pick-ups are
// tested against the player every step, with its heap allocations; and a chain of 100
// breakables whose explosions set each other off.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace {

// A pick-up that nobody takes: the test runs to its end every step.
class Unwanted : public grim::Derived<Unwanted, grim::CItem> {
public:
    static void DeclareHooks(grim::HookList<Unwanted>& h) { h.Add(&grim::CItemHooks::OnTake, &Unwanted::OnTake); }
    bool OnTake(grim::CPlayer&, std::optional<double>) { return true; }
};

// A started session on the bundled data with the single-player hero (its weapons come from it).
struct Game {
    Game() : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        grim::RunLoader(s);
        s.Game.Init();
        s.Game.CreatePlayerSP();
        s.Templates.Add("Unwanted.CItem", std::make_unique<Unwanted>());
        auto prop = std::make_unique<grim::CItem>();
        prop->Model = "prop";
        prop->DestroyPack = "shards";
        s.Templates.Add("Prop.CItem", std::move(prop));
    }
    grim::CItem* Add(const std::string& key, const std::string& name, grim::Vec3 at) {
        auto o = s.Templates.CloneTemplate(key);
        o->SetContext(&s);
        o->SetField("Pos", grim::ToValue(at));
        auto* item = static_cast<grim::CItem*>(s.GObjects.Add(name, std::move(o)));
        item->Apply(nullptr);
        return item;
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
};

// One logic step of the registry: 200 pick-ups within sight but out of reach, and 1,800
// breakable props that lie still.
void BM_ItemStep(benchmark::State& state) {
    Game g;
    g.s.GObjects.Reserve(2100);
    for (int i = 0; i < 200; ++i)
        g.Add("Unwanted.CItem", "Pick_" + std::to_string(i), {10.0 + i % 20, 1, 10.0 + i / 20.0});
    for (int i = 0; i < 1800; ++i)
        g.Add("Prop.CItem", "Prop_" + std::to_string(i), {-10.0 - i % 40, 0, 10.0 + i / 40.0});
    for (int i = 0; i < 30; ++i) g.s.GObjects.Update();
    const long long before = grim::bench::HeapAllocations();
    long long steps = 0;
    for (auto _ : state) {
        g.s.GObjects.Update();
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(grim::bench::HeapAllocations() - before) / static_cast<double>(steps ? steps : 1);
}
BENCHMARK(BM_ItemStep)->Unit(benchmark::kMicrosecond);

// A row of 100 props two units apart, each breaking with an explosion of radius 3 that breaks
// the next; one iteration is the whole chain, from the first hit to the last break.
void BM_ExplosionChain(benchmark::State& state) {
    grim::Value destroy = grim::Value::NewTable();
    destroy.AsTable()->Set("ExplosionStrength", 500);
    destroy.AsTable()->Set("ExplosionRadius", 3);
    destroy.AsTable()->Set("AverageDelay", 2);
    long long broken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<Game>();
        std::vector<grim::CItem*> row;
        for (int i = 0; i < 100; ++i) {
            grim::CItem* p = g->Add("Prop.CItem", "Prop_" + std::to_string(i), {2.0 * i, 0, 0});
            p->SetField("Destroy", destroy);
            row.push_back(p);
        }
        state.ResumeTiming();
        row.front()->OnDamage({.damage = 100});
        for (int step = 0; step < 400 && g->s.Game.PlayerDestroyedItems < 100; ++step) g->s.GObjects.Update();
        broken += g->s.Game.PlayerDestroyedItems;
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.counters["broken_per_chain"] = static_cast<double>(broken) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExplosionChain)->Unit(benchmark::kMillisecond);

}  // namespace

// Benchmark of the stock Explosion2 as a boss's stomp uses it: 50 objects stand round the point
// and each call reports every one of them to the game (which finds the object and drops the
// report, as these have no health); the time per call and its heap allocations once the lists
// reached their size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "BenchSupport.h"
#include "Main/Definitions.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "stock/Explosion.h"

namespace {

class Target : public grim::Derived<Target, grim::CObject> {};

void BM_Explosion2Reaching50(benchmark::State& state) {
    constexpr int kTargets = 50;
    grim::headless::HeadlessEngine engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {});
    grim::Session s(engine.engine());
    s.GObjects.Reserve(kTargets);
    for (int i = 0; i < kTargets; ++i) {
        const double yaw = 2 * std::numbers::pi * i / kTargets;
        auto* t = static_cast<Target*>(s.GObjects.Add("Target_" + std::to_string(i), std::make_unique<Target>()));
        t->_Entity = engine.Create(grim::ETypes::Model, "target");
        engine.Entity().SetPosition(t->_Entity, {std::sin(yaw) * 3, 0, std::cos(yaw) * 3});
        s.EntityToObject.Set(t->_Entity, t);
    }
    const auto stomp = [&] { grim::Explosion2(s, {0, 0, 0}, 1000, 5, std::nullopt, grim::AttackTypes::Rocket, 1); };
    stomp();  // the lists reach their size
    const long long before = grim::bench::HeapAllocations();
    long long calls = 0;
    for (auto _ : state) {
        stomp();
        ++calls;
    }
    state.counters["allocs_per_call"] =
        static_cast<double>(grim::bench::HeapAllocations() - before) / static_cast<double>(calls ? calls : 1);
}
BENCHMARK(BM_Explosion2Reaching50)->Unit(benchmark::kMicrosecond);

}  // namespace

// Benchmark of the engine event queue: a frame in which the engine reports 1,000 collisions
// during physics (each read, filled in from the two bodies' velocities and queued) and the game
// dispatches them to their objects at the end of the after-physics tick, with its heap
// allocations in steady play.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"

namespace {

// An object that answers collisions by counting them.
class Bumper : public grim::Derived<Bumper, grim::CObject> {
public:
    unsigned Answers() const override { return grim::AnswersCollision; }
    void OnCollision(const grim::CollisionReport& r) override {
        ++hits;
        speed += r.relSpeed;
    }
    long long hits = 0;
    double speed = 0;
};

// The session's frame with the engine's collision reports arriving after Game_Tick, while the
// engine runs its physics, as the headless engine's own reports do.
struct CollidingFrame final : grim::FrameCallbacks {
    explicit CollidingFrame(grim::Session& session) : s(session) {}
    grim::Session& s;
    std::vector<std::array<grim::EventArg, 10>> reports;
    void Game_Tick(double d) override {
        s.Game_Tick(d);
        for (const auto& r : reports) s.Game_GetMsg("COLLISION_WITH_OTHER_ENTITY", r);
    }
    void Game_Tick2(double d) override { s.Game_Tick2(d); }
    void Game_Tick3(double d) override { s.Game_Tick3(d); }
    void Game_Render(double d) override { s.Game_Render(d); }
    void Game_PostRender(double d) override { s.Game_PostRender(d); }
    void Game_GC() override { s.Game_GC(); }
};

void BM_CollisionEventFrame(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    grim::headless::HeadlessEngine engine;
    grim::Session s(engine.engine());
    s.Game.Active = true;
    s.GObjects.Reserve(n);
    std::vector<Bumper*> bumpers;
    for (std::size_t i = 0; i < n; ++i) {
        auto* b = static_cast<Bumper*>(s.GObjects.Add("Bumper_" + std::to_string(i), std::make_unique<Bumper>()));
        b->_Entity = engine.Create(grim::ETypes::Model, "bumper");
        engine.Entity().PO_Create(b->_Entity, grim::BodyTypes::Simple, 1, 0);
        engine.Entity().PO_SetPinned(b->_Entity, true);
        engine.Entity().SetVelocity(b->_Entity, {1.0 * static_cast<double>(i % 7), 0, 2});
        s.EntityToObject.Set(b->_Entity, b);
        bumpers.push_back(b);
    }
    CollidingFrame frame(s);
    frame.reports.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto own = static_cast<double>(bumpers[i]->_Entity);
        const auto other = static_cast<double>(bumpers[(i + 1) % n]->_Entity);
        using grim::EventArg;
        frame.reports.push_back({EventArg::Number(own), EventArg::Number(1), EventArg::Number(0), EventArg::Number(2),
                                 EventArg::Number(0), EventArg::Number(1), EventArg::Number(0), EventArg::Number(other),
                                 EventArg::Number(own), EventArg::Number(other)});
    }
    const long long frames = grim::bench::MeasureFrames(state, engine, frame, 30);
    const double events = static_cast<double>(frames) * static_cast<double>(n);
    state.counters["ns_per_event"] =
        benchmark::Counter(events, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<long long>(events));
    if (bumpers.front()->hits != frames + 30) state.SkipWithError("the collisions did not all reach their objects");
}
BENCHMARK(BM_CollisionEventFrame)->Arg(1000);

// The same frame without events, for what the frame itself costs.
void BM_CollisionEventFrameBaseline(benchmark::State& state) {
    grim::headless::HeadlessEngine engine;
    grim::Session s(engine.engine());
    s.Game.Active = true;
    grim::bench::MeasureFrames(state, engine, s, 30);
}
BENCHMARK(BM_CollisionEventFrameBaseline);

}  // namespace

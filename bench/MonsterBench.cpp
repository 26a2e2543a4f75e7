// Benchmarks of the monster template protocol: a logic step of 200 zombie soldiers of the shipped
// template with brains and a custom attack goal each (goal: under 100 us, no allocation), and the
// same step of 200 plain actors with the same data and goals, whose difference is the protocol's
// cost (goal: under 10 %).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "Templates/Monsters/MonsterProtocol.h"
#include "Templates/Monsters/Zombie_Soldier/Zombie_Soldier.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"
#include "stock/AssignmentReader.h"

namespace {

// The attack goal that each soldier carries of its own: asked for by "strike", never asked here.
class StrikeGoal : public grim::Derived<StrikeGoal, grim::AttackGoal> {
public:
    StrikeGoal() {
        name = "strike";
        priority = 0.3;
        submode = "strike";
    }
};

class Soldier : public grim::Derived<Soldier, grim::Zombie_Soldier> {
public:
    Soldier() { _CustomAiStates.emplace_back(std::make_unique<StrikeGoal>()); }
};

// A plain actor of the same data: a brain, no template hooks.
class Plain : public grim::Derived<Plain, grim::CActor> {
public:
    Plain() { _CustomAiStates.emplace_back(std::make_unique<StrikeGoal>()); }
    static void DeclareHooks(grim::HookList<Plain>& h) {
        h.Add(&grim::CActorHooks::OnInitTemplate, &Plain::OnInitTemplate);
    }
    void OnInitTemplate() { SetAIBrain(); }
};

std::string SoldierData() {
    std::ifstream in(std::string(GRIMVANE_SOURCE_DIR) + "/data/LScripts/Templates/Zombie_Soldier.CActor");
    std::stringstream text;
    text << in.rdbuf();
    return text.str() +
           "o.AiParams = {aiGoals = {\"idle\", \"hunt\", \"strike\"}, updateSpeed = 0.5, attackRange = 2.2, "
           "viewDistance = 24, viewDistance360 = 5, viewAngle = 110, weaponDamage = 12, berserkTime = 150}\n";
}

// The quarry with the player at its start and `n` actors of class T in rows before him.
template <class T>
struct Parade {
    explicit Parade(std::size_t n) : engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {}), s(engine.engine()) {
        grim::RunLoader(s);
        s.Game.Init();
        loaded = !s.Game.LoadLevel("C1L5_Enclave");
        s.Game.OnPlay(true);
        auto proto = std::make_unique<T>();
        proto->SetContext(&s);
        for (const grim::Assignment& a : grim::ReadAssignments(SoldierData(), "bench", [](const std::string&) {}))
            proto->SetField(a.field, a.value);
        s.Templates.Add("Bench.CActor", std::move(proto));
        s.GObjects.Reserve(n + 64);
        for (std::size_t i = 0; i < n; ++i) {
            auto obj = s.Templates.CloneTemplate("Bench.CActor");
            obj->SetField("Pos", grim::Value::List({static_cast<double>(i % 20) * 1.5 - 15, 0,
                                                    30 + static_cast<double>(i / 20) * 2}));
            obj->SetField("angle", 3.14159);
            auto* a = static_cast<grim::CActor*>(s.GObjects.Add("Bench_" + std::to_string(i), std::move(obj)));
            a->Apply();
            actors.push_back(a);
        }
        s.Game.Active = true;
    }
    grim::headless::HeadlessEngine engine;
    grim::Session s;
    std::vector<grim::CActor*> actors;
    bool loaded = false;
};

template <class T>
void Step200(benchmark::State& state) {
    Parade<T> p(200);
    if (!p.loaded || !p.s.Player || p.actors.empty() || !p.actors[0]->Brain() ||
        p.actors[0]->Brain()->_goals.size() != 3) {
        state.SkipWithError("the quarry or the actors' goals did not load");
        return;
    }
    for (int i = 0; i < 60; ++i) p.engine.RunFrame(p.s, 1.0 / 30);
    const long long before = grim::bench::HeapAllocations();
    long long steps = 0;
    for (auto _ : state) {
        p.s.GObjects.Update();
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(grim::bench::HeapAllocations() - before) / static_cast<double>(steps ? steps : 1);
    state.SetItemsProcessed(steps * 200);
}

void BM_ZombieSoldierStep200(benchmark::State& state) {
    Step200<Soldier>(state);
}
BENCHMARK(BM_ZombieSoldierStep200)->Unit(benchmark::kMicrosecond);

void BM_PlainActorStep200(benchmark::State& state) {
    Step200<Plain>(state);
}
BENCHMARK(BM_PlainActorStep200)->Unit(benchmark::kMicrosecond);

}  // namespace

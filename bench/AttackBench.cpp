// Benchmark of monster attacks: 200 monsters each fire a 5-bullet hitscan shot in one step at a
// target of their own, every bullet traced through the headless engine and dealt as damage; the
// time per bullet, traces included, and the shot's heap allocations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "BenchSupport.h"
#include "Classes/CActor/CActor.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"
#include "stock/AssignmentReader.h"

namespace {

class Shooter : public grim::Derived<Shooter, grim::CActor> {
public:
    static void DeclareHooks(grim::HookList<Shooter>& h) {
        h.Add(&grim::CActorHooks::OnInitTemplate, &Shooter::OnInitTemplate);
    }
    void OnInitTemplate() { SetAIBrain(); }
};

// A monster standing as a target: it counts the damage it takes.
class Target : public grim::Derived<Target, grim::CObject> {
public:
    Target() { _Class = "CActor"; }
    unsigned Answers() const override { return grim::AnswersDamage; }
    void OnDamage(const grim::DamageCall& hit) override { taken += hit.damage; }
    double taken = 0;
};

constexpr const char* kShooterData =
    "o.Model = \"crypt_ghoul\"\n"
    "o.AiParams = {aiGoals = {}, weaponBindPos = \"k_head\", weaponBindPosShift = {0, 0, 1},\n"
    "    weapon = {spreadAngle = 2, maxDist = 60, bulletsPerShot = 5, damagePerBullet = 4, PO_HitForce = 30}}\n";

void BM_HitscanShots200(benchmark::State& state) {
    constexpr int kShooters = 200, kBullets = 5;
    grim::headless::HeadlessEngine engine(std::string(GRIMVANE_SOURCE_DIR) + "/data", {});
    grim::Session s(engine.engine());
    auto proto = std::make_unique<Shooter>();
    proto->SetContext(&s);
    for (const grim::Assignment& a : grim::ReadAssignments(kShooterData, "bench", [](const std::string&) {}))
        proto->SetField(a.field, a.value);
    s.Templates.Add("Shooter.CActor", std::move(proto));
    s.GObjects.Reserve(2 * kShooters);

    // The shooters on a ring of radius 30 facing out, each with its target 8 further out.
    std::vector<grim::CActor*> shooters;
    for (int i = 0; i < kShooters; ++i) {
        const double yaw = 2 * std::numbers::pi * i / kShooters;
        const grim::Vec3 dir{std::sin(yaw), 0, std::cos(yaw)};
        auto obj = s.Templates.CloneTemplate("Shooter.CActor");
        obj->SetContext(&s);
        obj->Hooks().OnInitTemplate(*obj);
        obj->SetField("Pos", grim::ToValue(grim::Vec3{dir.x * 30, 0, dir.z * 30}));
        obj->SetField("angle", yaw);
        auto* a = static_cast<grim::CActor*>(s.GObjects.Add("Shooter_" + std::to_string(i), std::move(obj)));
        a->Apply();
        a->_groundx = a->Pos.x, a->_groundz = a->Pos.z;
        a->Brain()->_enemyLastSeenShootTarget = grim::Vec3{dir.x * 38, 1.4, dir.z * 38};
        shooters.push_back(a);

        auto* t = static_cast<Target*>(s.GObjects.Add("Target_" + std::to_string(i), std::make_unique<Target>()));
        t->_Entity = engine.Create(grim::ETypes::Model, "target");
        engine.Entity().SetPosition(t->_Entity, {dir.x * 38, 1.4, dir.z * 38});
        engine.Entity().PO_Create(t->_Entity, grim::BodyTypes::Fatter, 1, 0);
        engine.World().AddEntity(t->_Entity);
        s.EntityToObject.Set(t->_Entity, t);
    }
    s.ActiveSounds.reserve(kShooters);
    // One volley before the measured ones, so that the records reach their size.
    for (grim::CActor* a : shooters) a->WeaponFire();
    s.ActiveSounds.clear();
    engine.Impact().ClearRecords();

    long long allocs = 0;
    for (auto _ : state) {
        const long long before = grim::bench::HeapAllocations();
        for (grim::CActor* a : shooters) a->WeaponFire();
        allocs += grim::bench::HeapAllocations() - before;
        state.PauseTiming();
        s.ActiveSounds.clear();
        engine.Impact().ClearRecords();
        state.ResumeTiming();
    }
    const double bullets = static_cast<double>(state.iterations()) * kShooters * kBullets;
    state.counters["ns_per_bullet"] =
        benchmark::Counter(bullets, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<long long>(bullets));
}
BENCHMARK(BM_HitscanShots200)->Unit(benchmark::kMicrosecond);

}  // namespace

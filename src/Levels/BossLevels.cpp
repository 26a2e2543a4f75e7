// The boss levels' services: see BossLevels.h.
#include "Levels/BossLevels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Levels/LevelEffects.h"
#include "Main/Game/Game.h"
#include "Main/GameContext.h"
#include "stock/CLevel.h"
#include "stock/DataFiles.h"
#include "stock/EarthQuake.h"
#include "stock/Kit.h"

namespace grim {

namespace {

std::optional<double> FiniteField(const Table& t, std::string_view key) {
    const Value& v = t.Get(key);
    if (v.IsNumber() && std::isfinite(v.AsNumber())) return v.AsNumber();
    return std::nullopt;
}

// The boss's StoneParams record, when the level has a boss that carries one.
const Table* StoneParams(const CLevel& lev) {
    const CObject* boss = lev.ObjBoss.get();
    if (!boss) return nullptr;
    return boss->GetField("StoneParams").AsTable();
}

std::string StoneImpactSound(CLevel& lev) {
    return "impacts/stonebig-impact" + std::to_string(DrawFrom1(lev, 6));
}

// ---- C4L4_Alastor ----

constexpr int kFloor1Outer[] = {5, 6, 16, 18};
constexpr int kFloor2Outer[] = {18};
constexpr int kLowerFloors[] = {5, 6, 8, 9, 10, 12, 16, 18};

std::span<const int> OuterGroups(int floor) {
    if (floor == 1) return kFloor1Outer;
    if (floor == 2) return kFloor2Outer;
    return {};
}

void ShowOuter(WORLD& world, int floor, bool on) {
    for (int g : OuterGroups(floor)) world.SetMeshGroupDrawn(g, on);
}

// ---- C6L10_Shadowland ----

constexpr const char* kPlatformObject = "Platform";
constexpr const char* kDefaultPlatformFX = "shadow_platform_flame";

std::string PlatformEffect(const CObject& platform) {
    const Value& v = platform.GetField("Effect");
    return v.IsString() && !v.AsString().empty() ? v.AsString() : kDefaultPlatformFX;
}

bool SleepingGolem(const CObject& o) {
    if (!o.IsActor()) return false;
    const auto& a = static_cast<const CActor&>(o);
    return a.Model == "stonegolem" && a.Health > 0 && !a.AIenabled && !a._died && o.GetField("_ABdo").IsNil();
}

}  // namespace

std::vector<LevelPoint> PointsOf(const CObject& area) {
    std::vector<LevelPoint> out;
    const Value points = area.GetField("Points");
    const Table* t = points.AsTable();
    if (!t) return out;
    for (const Value& p : t->Sequence()) {
        if (out.size() >= kMaxLevelPoints) break;
        const Table* e = p.AsTable();
        if (!e) continue;
        const auto x = FiniteField(*e, "X"), y = FiniteField(*e, "Y"), z = FiniteField(*e, "Z");
        if (!x || !y || !z) continue;
        out.push_back({{*x, *y, *z}, FiniteField(*e, "A")});
    }
    return out;
}

void AlastorTowerFirstPlay(CLevel& lev) {
    if (!lev.HasContext()) return;
    WORLD& world = *lev.Ctx().E.world;
    for (int g = 2; g <= 18; ++g) world.SetActiveMeshGroup(g, false);
    for (int g : kLowerFloors) {
        world.SetMeshGroupDrawn(g, false);
        world.SetStaticMeshGroup(g, false);
    }
    world.SetMeshGroupDrawn(11, true);
    world.SetStaticMeshGroup(14, true);
    lev._floorNo = 1;
    lev._outerFloorShown = 0;
    if (LoadMusicStream(lev, 0, lev.Music1stPhase, "Music1stPhase", VolumeSetting(lev, "AmbientVolume")))
        GameCtx(lev).E.sound->StreamPlay(0);
    LoadMusicStream(lev, 1, lev.Music2ndPhase, "Music2ndPhase", 0);
}

void AlastorTowerTick(CLevel& lev) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    const CPlayer* p = S.Player.get();
    if (!p) return;
    const Vec3 axis = lev.TowerAxis.value_or(Vec3{});
    const double d = Dist2D(p->Pos.x, p->Pos.z, axis.x, axis.z);
    if (!std::isfinite(d)) return;
    const int floor = lev._floorNo.value_or(1);
    const int want = d > kOuterFloorDistance && !OuterGroups(floor).empty() ? floor : 0;
    if (want == lev._outerFloorShown) return;
    // A floor that collapsed while its outer groups showed hides them before the next one shows.
    if (lev._outerFloorShown) ShowOuter(*S.E.world, lev._outerFloorShown, false);
    if (want) ShowOuter(*S.E.world, want, true);
    lev._outerFloorShown = want;
}

void AlastorTowerCollision(CLevel& lev, Vec3 at) {
    const Table* stones = StoneParams(lev);
    if (!stones || !Finite(at)) return;
    const Value& fx = stones->Get("particlesOnCollision");
    if (fx.IsString()) DustAt(lev, fx.AsString(), 1, at);
    PlayAt(lev, StoneImpactSound(lev), at, 40, 260);
}

void ShadowlandFirstPlay(CLevel& lev) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    for (EntityHandle e : lev._platformFX) S.E.entity->Release(e);
    lev._platformFX.clear();
    lev._platformDarkUntil.clear();
    lev._platformPoints.clear();
    if (const CObject* platform = S.GObjects.Find(kPlatformObject)) {
        const std::string fx = PlatformEffect(*platform);
        for (const LevelPoint& p : PointsOf(*platform)) {
            lev._platformPoints.push_back(p.at);
            lev._platformFX.push_back(S.AddPFX(fx, 1, p.at));
            lev._platformDarkUntil.push_back(0);
        }
    }
    lev.ReplaceFunction("Respawn", [](CObject& o, std::span<const Value> args) {
        const EventArgs a(args);
        const auto x = a.Number(0), y = a.Number(1), z = a.Number(2);
        // A point within the world's range: the engine makes nothing beyond it.
        constexpr double kWorld = 1e6;
        if (!x || !y || !z || !o.HasContext() || std::abs(*x) > kWorld || std::abs(*y) > kWorld ||
            std::abs(*z) > kWorld)
            return;
        if (!o.Ctx().AddObject("StoneGolem.CActor", 1, {*x, *y, *z}, {}, true))
            o.Ctx().E.sys->Log("Respawn: no StoneGolem.CActor template; no golem is added");
    });
}

void ShadowlandStep(CLevel& lev) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    const CObject* platform = S.GObjects.Find(kPlatformObject);
    if (!platform) return;
    const auto now = static_cast<std::int64_t>(S.Game.currentTime);
    // The points as the first play read them: a step reads nothing of the data.
    const std::vector<Vec3>& points = lev._platformPoints;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (lev._platformDarkUntil[i] != 0 && now >= lev._platformDarkUntil[i]) {
            lev._platformDarkUntil[i] = 0;
            lev._platformFX[i] = S.AddPFX(PlatformEffect(*platform), 1, points[i]);
        }
    }
    const CPlayer* p = S.Player.get();
    if (!p || p->_died || !(p->_lastTimeHit >= static_cast<double>(now) - 2)) return;
    const Vec3 g{p->_groundx, p->_groundy, p->_groundz};
    for (std::size_t i = 0; i < n; ++i) {
        if (lev._platformDarkUntil[i] != 0) continue;
        const Vec3 at = points[i];
        if (Dist2D(g.x, g.z, at.x, at.z) > kPlatformReach || std::abs(g.y - at.y) > kPlatformReach) continue;
        std::vector<CObject*> sleeping;
        S.GObjects.Actors([&](CObject& o) {
            if (SleepingGolem(o)) sleeping.push_back(&o);
        });
        if (sleeping.empty()) return;
        sleeping[PickIndex(S.Rng, sleeping.size())]->CallMethod("WakeUp");
        S.E.entity->Release(lev._platformFX[i]);
        lev._platformFX[i] = NoEntity;
        lev._platformDarkUntil[i] = now + kPlatformDarkSteps;
        return;
    }
}

void RuinsStoneCollision(CLevel& lev, Vec3 at, EntityHandle other) {
    const CObject* boss = lev.ObjBoss.get();
    const Value params = boss ? boss->GetField("StoneParams") : Value();
    Table* stones = params.AsTable();
    if (!stones || !Finite(at) || !lev.HasContext()) return;
    const auto minY = FiniteField(*stones, "minYwhenPFXandSound");
    if (!minY || !(at.y < *minY)) return;
    GameContext& S = GameCtx(lev);
    if (CObject* hit = other != NoEntity ? S.EntityToObject.Find(other) : nullptr; hit && hit->TakesDamage()) {
        DamageCall blow;
        blow.damage = LevelFRand(lev, 50, 80);
        blow.at = at;
        hit->OnDamage(blow);
    }
    const double now = S.Game.currentTime;
    const double last = FiniteField(*stones, "_lastTimeQuake").value_or(-1e9);
    const double delay = FiniteField(*stones, "eqMinDelay").value_or(0);
    if (now > last + delay) {
        stones->Set("_lastTimeQuake", now);
        if (auto* quake = dynamic_cast<EarthQuake*>(S.Game._EarthQuakeProc.get()))
            quake->Add(at, FiniteField(*stones, "eqTimeOut").value_or(0), FiniteField(*stones, "eqRange").value_or(0),
                       FiniteField(*stones, "eqCameraMov"), FiniteField(*stones, "eqCameraRot"), 1.0);
    }
    const Value& fx = stones->Get("particlesOnCollision");
    if (fx.IsString()) DustAt(lev, fx.AsString(), LevelFRand(lev, 0.7, 0.9), at);
    PlayAt(lev, StoneImpactSound(lev), at, 40, 260);
}

void RuinsFirstPlay(CLevel& lev) {
    lev.ReplaceFunction("FlashStep", [](CObject& o, std::span<const Value>) {
        auto& l = static_cast<CLevel&>(o);
        if (l.Hooks->Flash) l.Hooks->Flash(l, true);
    });
    lev.AddTimer("FlashStep", 1.0);
    lev._skyTex = 0;
    lev._skyTwo = false;
    lev._fps = 0;
}

void RuinsTick(CLevel& lev, double delta) {
    if (!lev.HasContext() || !std::isfinite(delta) || delta < 0) return;
    lev._fps += delta;
    if (!lev.flash || !(lev._fps > kSkyFrameSeconds)) return;
    lev._skyTex = lev._skyTex >= 3 ? 0 : lev._skyTex + 1;
    lev.Ctx().E.world->FlashSkyTexture(10, lev._skyTex + (lev._skyTwo ? 4 : 0));
    lev._fps = 0;
}

void RuinsFlash(CLevel& lev) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    lev.RemoveTimer("FlashStep");
    double next;
    lev.flash = CoinFlip(S.Rng);
    if (lev.flash) {
        const double grey = LevelFRand(lev, 40, 60);
        S.E.world->SetAmbientLight({grey, grey, grey});
        S.E.world->SetDirectionalLight({255, 255, 255});
        PlayAt(lev, "ambient/lightning" + std::to_string(DrawFrom1(lev, 3)), {S.PX, S.PY, S.PZ}, 20, 400);
        next = LevelFRand(lev, 0.1, 0.2);
    } else {
        S.E.world->SetAmbientLight(lev.Ambient);
        S.E.world->SetDirectionalLight({});
        next = LevelFRand(lev, 1, 3);
        S.E.world->FlashSkyTexture(0, 0);
    }
    if (DrawFrom1(lev, 3) == 1) lev._skyTwo = !lev._skyTwo;
    lev.AddTimer("FlashStep", next);
}

}  // namespace grim

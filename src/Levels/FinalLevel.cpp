// C5L4_Hell: the spawner, the two worlds and the Lucifer phases: see FinalLevel.h.
#include "Levels/FinalLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Levels/BossLevels.h"
#include "Levels/CampaignScripts.h"
#include "Levels/LevelEffects.h"
#include "Levels/LevelScripts.h"
#include "Main/Game/CardProcesses.h"
#include "Main/GameContext.h"
#include "stock/Kit.h"
#include "stock/MusicFade.h"
#include "stock/SpawnPoint.h"

namespace grim {

namespace hell {

namespace {

// These names are the only link to the map: each is looked up when needed, and the lookups below
// allow for a name that finds nothing.
constexpr const char* kLucifer = "Lucifer_001";
constexpr const char* kLuciferPoints = "LuciferSpawnPoints";
constexpr const char* kEndOfGame = "EndOfGame_001";
constexpr const char* kEndLight = "end_level_light";
constexpr const char* kMyst = "hell_myst_001";
constexpr const char* kSpawnPoint = "Spawn.CSpawnPoint";
constexpr const char* kMeteorPack = "meteor_caly.dat";
// Groups 0 and 1 trade places at each phase change. Group 69 is never drawn by this code; only its
// solidity switches, off for the Lucifer phase and on again after it.
constexpr int kHellWorld = 0, kLuciferWorld = 1, kHiddenGroup = 69;

// The phases of `_mode`.
enum Mode { kHell = 0, kLuciferPhase = 1, kFinished = 2 };

// A level whose `_mode` was never set counts as being in the hell phase.
int ModeOf(const CLevel& lev) {
    return lev._mode.value_or(kHell);
}

// The level's constants and counters as a save or the level's data may have left them, within
// the bounds that keep a frame's work and the template numbers sound.
constexpr int kMaxSpawnPoints = 64, kMaxTemplates = 99;
// A negative count becomes 0 and spawns nothing; a count of 200 becomes 64.
int PlacesOf(const CLevel& lev) {
    return std::clamp(lev.HowManyMonsters, 0, kMaxSpawnPoints);
}
// At least 2, because SpawnRandomMonster clamps to `templates - 2` and divides by `templates - 1`.
// At most 99, so the highest number still has two digits.
int TemplatesOf(const CLevel& lev) {
    return std::clamp(lev.HowManyTemplates, 2, kMaxTemplates);
}
// Only the second element of SpawnRange is used, as half the side of a square; a NaN or infinite
// value falls back to 23.
double SpawnHalfWidth(const CLevel& lev) {
    const double r = lev.SpawnRange[1];
    return std::isfinite(r) ? std::clamp(r, 0.0, 1e4) : 23.0;
}

// The entity of a map object of the level: the registry object's, else the map's world entity.
EntityHandle EntityOf(GameContext& S, const char* name) {
    // A registered object that has no entity does not end the search; the world is then asked for
    // the same name.
    if (const CObject* o = S.GObjects.Find(name); o && o->_Entity != NoEntity) return o->_Entity;
    return S.E.world->FindEntityByName(name);
}

void Draw(GameContext& S, EntityHandle e, bool on) {
    if (e != NoEntity) S.E.entity->EnableDraw(e, on);
}

// The IsActor test guards the static_cast, so an object of this name that is no actor gives null,
// the same as a missing one.
CActor* LuciferOf(GameContext& S) {
    CObject* o = S.GObjects.Find(kLucifer);
    return o && o->IsActor() ? static_cast<CActor*>(o) : nullptr;
}

// A mesh group drawn or not and solid or not.
void Group(GameContext& S, int group, bool drawn, bool solid) {
    S.E.world->SetMeshGroupDrawn(group, drawn);
    S.E.world->SetStaticMeshGroup(group, solid);
}

// The world of the hell phase (and of the end) or of the Lucifer phase, as the first play, the
// phase changes and a load set it; group 69 is left to the callers.
void SetWorld(GameContext& S, bool lucifer) {
    Group(S, kHellWorld, !lucifer, !lucifer);
    Group(S, kLuciferWorld, lucifer, lucifer);
}

// The stream's volume fades to `to` at the level's rate from where it stands, and pauses there
// when `pause` says so. A fade of the stream still running is ended first: a phase that ends
// while its fade-out runs would otherwise have the old fade pause the music just restarted.
void FadeStream(GameContext& S, int stream, double to, bool pause) {
    // The fades are gathered first and killed after the walk, so no kill happens while the
    // registry is being walked.
    std::vector<CObject*> running;
    S.GObjects.Elements([&](CObject& o) {
        if (auto* f = dynamic_cast<PMusicFade*>(&o); f && f->Stream == stream && !f->_done) running.push_back(f);
    });
    for (CObject* f : running) S.GObjects.ToKill(f);
    PMusicFade::Done done;
    // The stream number is captured by value because the callback runs long after this call has
    // returned. Without `pause` the callback stays empty and the stream plays on at its new
    // volume.
    if (pause) done = [stream](GameContext& c) { c.E.sound->StreamPause(stream); };
    AddMusicFade(S, stream, S.E.sound->StreamGetVolume(stream), to, kMusicFadeRate, std::move(done));
}
void RestartStream(GameContext& S, int stream, double to) {
    S.E.sound->StreamPlay(stream);
    FadeStream(S, stream, to, false);
}

// The monsters and bosses: every actor but the players.
void KillActorsButLucifer(GameContext& S) {
    // Lucifer is spared as well as the players, so he can be reused in the next phase.
    std::vector<CObject*> doomed;
    S.GObjects.Actors([&](CObject& o) {
        if (o._Name != kLucifer && o._Class != "CPlayer") doomed.push_back(&o);
    });
    for (CObject* o : doomed) S.GObjects.ToKill(o);
}

// Puts the player (its position and its entity) at a point.
void PutPlayer(GameContext& S, CPlayer& p, Vec3 at) {
    p.Pos = at;
    if (p._Entity != NoEntity) S.E.entity->SetPosition(p._Entity, at);
}

// The body's part in the intersection solver and its physics, as the phases switch him.
void WakeLucifer(GameContext& S, CActor& a, bool awake) {
    // Waking does not draw him: sleeping hides the mesh, and switchback shows it again after the
    // change of world. The AI flag is switched even when he has no entity, and before
    // WorkMaskChanged reports it.
    ENTITY& ent = *S.E.entity;
    if (a._Entity != NoEntity) {
        ent.PO_Enable(a._Entity, awake);
        if (awake) {
            S.E.body->AddRagdollToIntersectionSolver(a._Entity);
        } else {
            ent.EnableDraw(a._Entity, false);
            ent.RemoveRagdollFromIntersectionSolver(a._Entity);
        }
    }
    a.AIenabled = awake;
    a.WorkMaskChanged();
}

// Lucifer at one of his points strictly between 40 and 160 from the player's ground, when at
// least two are there; he stays put with fewer.
void PlaceLucifer(GameContext& S, CLevel& lev, CActor& a, Vec3 ground) {
    const CObject* area = S.GObjects.Find(kLuciferPoints);
    std::vector<Vec3> inRange;
    if (area) {
        for (const LevelPoint& p : PointsOf(*area)) {
            // Height is ignored and both limits are excluded: of points at 30, 40, 41 and 159,
            // only the last two are kept.
            const double d = Dist2D(p.at.x, p.at.z, ground.x, ground.z);
            if (d > kLuciferNear && d < kLuciferFar) inRange.push_back(p.at);
        }
    }
    if (inRange.size() < 2) {
        lev.DataWarning(std::to_string(inRange.size()) + " of " + kLuciferPoints +
                        " lie between 40 and 160 from the player; Lucifer stays where he is");
        return;
    }
    const Vec3 at = inRange[PickIndex(S.Rng, inRange.size())];
    // The range was tested before this shift of up to 4 on each axis, so he can end up about 5.7
    // nearer or farther than the limits. The 8 added to the height lifts him above the point.
    const Vec3 to{at.x + S.FRand(-4, 4), at.y + 8, at.z + S.FRand(-4, 4)};
    a.Pos = to;
    if (a._Entity != NoEntity) S.E.entity->SetPosition(a._Entity, to);
    a.ForceAnim("idle", true);
}

// The spawn point's template number: the base plus 1 or 2.
std::string MonsterKey(int number) {
    // Number 3 gives "Monster03.CActor". The buffer has room for any int, and snprintf bounds the
    // write.
    char key[32];
    std::snprintf(key, sizeof key, "Monster%02d.CActor", number);
    return key;
}

}  // namespace

// Sets the defaults and empties the spawn bookkeeping. `_mode`, `_kills` and `_timer` are left
// alone here; FirstPlay gives them their first values.
void Attach(CLevel& lev) {
    lev.SpawnRange = {7, 23};
    lev.HowManyMonsters = 6;
    lev.HowManyTemplates = 11;
    lev.killsToDemon = 66;
    lev.demonTimer = 60;
    lev.startTime = 12;
    lev._monsters.clear();
    lev._mstart = 0;
    lev._mcounter = 0;
    using Body = void (*)(CLevel&);
    // The functions are registered on the level itself, which is what makes the cast back to
    // CLevel valid. `body` is a plain function pointer held by value, so the stored lambda does
    // not depend on this scope.
    const auto bind = [&lev](const char* name, Body body) {
        lev.ReplaceFunction(name, [body](CObject& o, std::span<const Value>) { body(static_cast<CLevel&>(o)); });
    };
    // This must stay the same name that ToLucifer hands to AddTimer.
    bind("switchback", &switchback);
    bind("ToLucifer", &ToLucifer);
    bind("Escape", &Escape);
    bind("SpawnRandomMonster", [](CLevel& l) { (void)SpawnRandomMonster(l); });
    // A missing first argument, or one that is not a bool, counts as false and turns the lights
    // off.
    lev.ReplaceFunction("ShowLights", [](CObject& o, std::span<const Value> args) {
        ShowLights(static_cast<CLevel&>(o), !args.empty() && args[0].IsBool() && args[0].AsBool());
    });
}

void FirstPlay(CLevel& lev) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    Group(S, kHellWorld, true, true);
    Group(S, kLuciferWorld, false, false);
    S.E.world->EnableGhostsFX(1);
    Draw(S, EntityOf(S, kMyst), false);
    lev._mode = kHell;
    // The baseline for the kill count: with a total of 10 here and killsToDemon at 66, the first
    // Lucifer phase starts at 76.
    lev._kills = S.Game.BodyCountTotal;
    if (CActor* a = LuciferOf(S)) WakeLucifer(S, *a, false);
    S.E.world->EnableOcclude(true);
    lev._timer = lev.startTime;
    // Only the first stream starts now, and only if it loaded. The other two wait at volume 0
    // until RestartStream plays them.
    if (LoadMusicStream(lev, 0, lev.Music1stPhase, "Music1stPhase", VolumeSetting(lev, "AmbientVolume")))
        S.E.sound->StreamPlay(0);
    LoadMusicStream(lev, 1, lev.Music2ndPhase, "Music2ndPhase", 0);
    LoadMusicStream(lev, 2, lev.Music3rdPhase, "Music3rdPhase", 0);
    // The starting kit comes with the campaign row's OnPlay, which runs first.
    if (CObject* light = S.GObjects.Find(kEndLight)) {
        // The intensity is stored before the light goes dark, and Escape reads it back at the end.
        // ShowLights skips this light so that the phase changes do not relight it early.
        light->SetField("_oldIntensity", light->GetField("Intensity"));
        S.E.light->SetIntensity(light->_Entity, 0);
    }
}

// Each frame first settles the phase, then, in the hell phase only, refills the spawn places. A
// negative or non-finite delta is refused, since it would corrupt the countdown.
void Tick(CLevel& lev, double delta) {
    if (!lev.HasContext() || !std::isfinite(delta) || delta < 0) return;
    GameContext& S = GameCtx(lev);
    // The sum is made in long long so that a large saved count cannot overflow. The minimum of 1
    // means a zero or negative setting still asks for one new kill per phase.
    const long long due = static_cast<long long>(lev._kills) + std::max(1, lev.killsToDemon);
    if (ModeOf(lev) == kHell && S.Game.BodyCountTotal >= due) {
        // The baseline moves on at the start of the phase, so whatever the total gains during it
        // already counts towards the next one.
        lev._kills = S.Game.BodyCountTotal;
        ToLucifer(lev);
    } else if (ModeOf(lev) == kLuciferPhase && lev._demonfx.IsSet()) {
        // A reference that is set but no longer leads to a DemonFX ends the phase at once.
        // Otherwise it ends just before the effect does: with an EffectTime of 60, when TickCount
        // passes 59.
        const auto* fx = dynamic_cast<const DemonFX*>(lev._demonfx.get());
        if (!fx || fx->TickCount > fx->EffectTime - 1.0) Escape(lev);
    }
    // The mode is read again because the calls above may have changed it: after ToLucifer the
    // frame stops here, while after an Escape back to hell it goes on to spawn.
    if (ModeOf(lev) != kHell) return;
    // The entries are the spawn points made by SpawnRandomMonster; one whose object is gone frees
    // its place.
    std::erase_if(lev._monsters, [](const Ref<CObject>& r) { return !r; });
    if (lev._timer) {
        const double longest = std::isfinite(lev.startTime) ? std::clamp(lev.startTime, 0.0, 3600.0) : 12.0;
        if (!(*lev._timer <= longest)) lev._timer = longest;  // NaN too
        *lev._timer -= delta;
        // The frame that ends the countdown still spawns nothing; spawning starts on the next one.
        // Only FirstPlay starts this timer, so a return from the Lucifer phase has no such wait.
        if (*lev._timer < 0) lev._timer.reset();
        return;
    }
    const auto want = static_cast<std::size_t>(PlacesOf(lev));
    // `n` counts attempts, not successes, so a failed spawn cannot loop forever. With 6 places and
    // 4 taken, two attempts are made this frame.
    for (std::size_t n = lev._monsters.size(); n < want; ++n) (void)SpawnRandomMonster(lev);
}

bool SpawnRandomMonster(CLevel& lev) {
    if (!lev.HasContext()) return false;
    GameContext& S = GameCtx(lev);
    const double r = SpawnHalfWidth(lev);
    const Vec3 around{S.PX + S.FRand(-r, r), S.PY, S.PZ + S.FRand(-r, r)};
    // The random place may lie inside a wall or off the map, so the nearest waypoint is used
    // instead.
    const std::optional<int> wp = S.E.wpt->GetClosest(around);
    const std::optional<Vec3> at = wp ? S.E.wpt->GetPosition(*wp) : std::nullopt;
    if (!at || !Finite(*at)) {
        WarnLevelOnce(lev, "no waypoint near a spawn place; the place is tried again each frame");
        return false;
    }
    CObject* made = S.AddObject(kSpawnPoint, 1, {at->x, at->y + kSpawnRaise, at->z}, {}, true);
    auto* sp = dynamic_cast<CSpawnPoint*>(made);
    // An object of another class is of no use here and is killed rather than left in the world.
    if (!sp) {
        if (made) S.GObjects.ToKill(made);
        WarnLevelOnce(lev, std::string("no spawn point template ") + kSpawnPoint + "; nothing is spawned");
        return false;
    }
    const int templates = TemplatesOf(lev);
    // A saved start may not fit the current template count, so it is clamped first. With 11
    // templates it runs from 0 to 9, which keeps the number drawn below within 1 to 11.
    lev._mstart = std::clamp(lev._mstart, 0, templates - 2);
    lev._mcounter = std::max(0, lev._mcounter);
    sp->SpawnTemplate = MonsterKey(lev._mstart + DrawWhole(S.Rng, 1, 2));
    sp->SpawnFX = "MonsterSpawn.CAction";
    // The random delay keeps places filled in the same frame from all releasing their monsters
    // together.
    sp->StartDelay = S.FRand(1, 4);
    sp->GroupDelay = -1;
    sp->GroupCount = 1;
    sp->GroupSize = 1;
    sp->_EnableDemonic = true;
    // All fields are set before Apply, and Apply comes before OnLaunch, so the point launches with
    // these values.
    sp->Apply();
    sp->OnLaunch();
    lev._monsters.emplace_back(sp);
    ++lev._mcounter;
    // The pair of templates moves up one step as spawns add up. With 11 templates the limit is 500
    // / 10 = 50, so the 51st spawn moves the start from 0 to 1 and the draw from 1–2 to 2–3. The
    // last pair, 10 and 11, then stays.
    if (lev._mcounter > 500.0 / (templates - 1)) {
        lev._mcounter = 0;
        lev._mstart = std::min(lev._mstart + 1, templates - 2);
    }
    return true;
}

void ShowLights(CLevel& lev, bool show) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    ENTITY& ent = *S.E.entity;
    std::vector<CObject*> fallen;
    // Hides or restores the hell world's objects by class, since switching mesh groups does not
    // cover them. The end-of-game object keeps its own draw state.
    S.GObjects.Elements([&](CObject& o) {
        const std::string& cls = o._Class;
        if (cls == "CBillboard" || cls == "CEnvironment" || cls == "CItem") {
            if (o._Entity != NoEntity && o._Name != kEndOfGame) ent.EnableDraw(o._Entity, show, true);
        } else if (cls == "CLight") {
            if (o._Name == kEndLight) return;
            if (!show) {
                o.SetField("_oldIntensity", o.GetField("Intensity"));
                S.E.light->SetIntensity(o._Entity, 0);
            } else if (const Value old = o.GetField("_oldIntensity"); old.IsNumber()) {
                // A light with no stored number is left as it is.
                S.E.light->SetIntensity(o._Entity, old.AsNumber());
            }
        } else if (cls == "CBox") {
            o.SetField("Frozen", !show);
        }
        // Objects of the meteor pack belong to the Lucifer phase, so they are collected for
        // removal when the hell world returns.
        if (show && o.GetField("Pack").AsString() == kMeteorPack) fallen.push_back(&o);
    });
    for (CObject* o : fallen) S.GObjects.ToKill(o);
    // The myst is the opposite of the rest: drawn only while the hell world is hidden.
    Draw(S, EntityOf(S, kMyst), !show);
    S.E.world->EnableOcclude(show);
    S.E.world->EnableOccludeAntiPortals(show);
}

// The mesh groups are switched first, because the ground trace further down has to hit the new
// world's solid geometry.
void ToLucifer(CLevel& lev) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    SetWorld(S, true);
    Group(S, kHiddenGroup, false, false);
    ShowLights(lev, false);
    S.E.world->EnableGhostsFX(0);
    S.E.world->EnableSuperDemonFX(true);
    lev._mode = kLuciferPhase;
    CPlayer* p = S.Player.get();
    // The player's physics stays off until switchback turns it on 0.2 later, so he is not
    // simulated while the world and his position change.
    if (p && p->_Entity != NoEntity) S.E.entity->PO_Enable(p->_Entity, false);
    lev.AddTimer("switchback", 0.2);
    if (p) {
        // The trace runs from 10 above the player to 5 below, so a floor slightly higher or lower
        // in the other world is still found.
        const WORLD::TraceHit ground = S.E.world->LineTraceFixedGeom(Add(p->Pos, {0, 10, 0}), Sub(p->Pos, {0, 5, 0}));
        if (ground.hit && Finite(ground.point)) {
            PutPlayer(S, *p, ground.point);
        } else {
            S.Game.Print("C5L4_Hell: no ground under the player; he stays where he is");
        }
    }
    KillActorsButLucifer(S);
    // The spawn points still waiting go too; otherwise they could release hell monsters into this
    // phase.
    for (const Ref<CObject>& r : lev._monsters) {
        if (CObject* o = r.get()) S.GObjects.ToKill(o);
    }
    lev._monsters.clear();
    if (CActor* a = LuciferOf(S)) {
        WakeLucifer(S, *a, true);
        if (a->_Entity != NoEntity && a->AiParams && a->AiParams->hideMesh)
            S.E.impact->SetMeshVisibility(a->_Entity, *a->AiParams->hideMesh, true);
        const Vec3 ground = p ? Vec3{p->_groundx, p->_groundy, p->_groundz} : Vec3{S.PX, S.PY, S.PZ};
        PlaceLucifer(S, lev, *a, ground);
        if (a->_Entity != NoEntity) S.E.entity->SetOrientation(a->_Entity, S.FRand(0, 2 * std::numbers::pi));
        const Value max = a->GetField("_MegaBossHealthMax");
        if (max.IsNumber() && std::isfinite(max.AsNumber())) S.Game.MegaBossHealthMax = max.AsNumber();
        // He starts every Lucifer phase at full health; damage from an earlier one is not carried
        // over.
        if (a->_HealthMax) a->Health = *a->_HealthMax;
        a->SetField("_ABdo", false);
        a->CallMethod("BindParticles");
    }
    DemonOptions demon;
    demon.time = lev.demonTimer;
    demon.noBulletTime = true;
    demon.dontCount = false;
    // Tick reads this effect's time to decide when the phase ends, so the reference has to be
    // kept.
    lev._demonfx = Ref<CObject>(S.Game.EnableDemon(true, demon));
    S.Game.IsDemon = true;
    RestartStream(S, 1, VolumeSetting(lev, "MusicVolume"));
    FadeStream(S, 0, 0, true);
}

// The second half of ToLucifer, run by its timer: it gives the player his physics back and makes
// Lucifer visible.
void switchback(CLevel& lev) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    if (CPlayer* p = S.Player.get(); p && p->_Entity != NoEntity) S.E.entity->PO_Enable(p->_Entity, true);
    if (CActor* a = LuciferOf(S)) Draw(S, a->_Entity, true);
    // A second sweep, for actors that appeared after the one in ToLucifer.
    KillActorsButLucifer(S);
    // Releasing the timers keeps this step from running again.
    lev.ReleaseTimers();
}

// Ends the Lucifer phase, whether by time, by the player's death or by a load without the effect.
// It leads back to hell or, when `_enabledRD` is set on Lucifer, to the finished state.
void Escape(CLevel& lev) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    SetWorld(S, false);
    S.E.world->UpdateAllEntities();
    // Not drawn but solid, the same state a load outside the Lucifer phase gives it.
    Group(S, kHiddenGroup, false, true);
    ShowLights(lev, true);
    lev._mode = kHell;
    if (CPlayer* p = S.Player.get()) {
        const std::optional<int> wp = S.E.wpt->GetClosest({p->_groundx, p->_groundy, p->_groundz});
        if (const std::optional<Vec3> at = wp ? S.E.wpt->GetPosition(*wp) : std::nullopt; at && Finite(*at))
            PutPlayer(S, *p, *at);
    }
    if (CActor* a = LuciferOf(S)) {
        WakeLucifer(S, *a, false);
        a->FullStop();
        a->NotCountable = true;
        S.Game.MegaBossHealth.reset();
        S.Game.MegaBossHealthMax.reset();
        if (a->_Entity != NoEntity) S.E.mdl->SetAnimTimeScale(a->_Entity, a->_CurAnimIndex, 0);
        // His sword is a thing of his: never an actor or a player, whatever a save named.
        const Value sword = a->GetField("_sword");
        CObject* s = sword.IsString() ? S.GObjects.Find(sword.AsString()) : nullptr;
        if (s && !s->IsActor() && s != &lev) S.GObjects.ToKill(s);
        if (!sword.IsNil()) a->SetField("_sword", Value());
        if (a->_enabledRD) {
            // Overrides the hell mode set above. In this mode Tick neither counts kills nor
            // spawns, so no further phase begins.
            lev._mode = kFinished;
            if (a->_deathTimer && *a->_deathTimer > 0) a->_deathTimer = 0;
            if (CObject* light = S.GObjects.Find(kEndLight)) {
                if (const Value old = light->GetField("_oldIntensity"); old.IsNumber())
                    S.E.light->SetIntensity(light->_Entity, old.AsNumber());
            }
            if (CObject* end = S.GObjects.Find(kEndOfGame)) end->CallMethod("OnShow");
            if (lev.Music3rdPhase) RestartStream(S, 2, VolumeSetting(lev, "AmbientVolume"));
        } else {
            a->CallMethod("UnBindParticles");
            S.E.world->EnableGhostsFX(1);
            RestartStream(S, 0, VolumeSetting(lev, "AmbientVolume"));
        }
    } else {
        // Without Lucifer the phases still alternate; the hell world gets its ghosts back.
        S.E.world->EnableGhostsFX(1);
        RestartStream(S, 0, VolumeSetting(lev, "AmbientVolume"));
    }
    FadeStream(S, 1, 0, true);
    S.Game.IsDemon = false;
    lev._demonfx.reset();
}

// A death in the hell phase or after the end changes nothing here.
void CustomOnPlayerDeath(CLevel& lev) {
    if (ModeOf(lev) == kLuciferPhase) Escape(lev);
}

void RestoreFromSave(CLevel& lev) {
    if (!lev.HasContext()) return;
    GameContext& S = GameCtx(lev);
    // A value such as 3 or -1 would match no phase, and Tick would then do nothing for the rest of
    // the level.
    if (lev._mode && (*lev._mode < kHell || *lev._mode > kFinished)) {
        lev.DataWarning("a saved _mode of " + std::to_string(*lev._mode) + " is taken as the hell phase");
        lev._mode = kHell;
    }
    // Both worlds are drawn while the entities are updated; SetWorld then hides the one that does
    // not belong to the phase.
    S.E.world->SetMeshGroupDrawn(kHellWorld, true);
    S.E.world->SetMeshGroupDrawn(kLuciferWorld, true);
    S.E.world->UpdateAllEntities();
    const bool lucifer = ModeOf(lev) == kLuciferPhase;
    SetWorld(S, lucifer);
    S.E.world->SetStaticMeshGroup(kHiddenGroup, !lucifer);
    S.E.world->EnableGhostsFX(lucifer ? 0 : 1);
    S.E.world->EnableOcclude(!lucifer);
    S.E.world->EnableOccludeAntiPortals(!lucifer);
    if (lucifer) {
        S.GObjects.Elements([&](CObject& o) {
            if (o._Entity == NoEntity) return;
            if (o.GetField("Pack").AsString() == kMeteorPack || o.GetField("Model").AsString() == "lucy_sword")
                S.E.entity->EnableDraw(o._Entity, true);
        });
    }
    S.E.world->SetMeshGroupDrawn(kHiddenGroup, false);
    if (!lucifer) return;
    // The phase's demon effect is the game's running one; without one the phase could never end
    // by its time, so it ends now.
    if (!lev._demonfx.IsSet()) lev._demonfx = Ref<CObject>(dynamic_cast<DemonFX*>(S.Game._DemonProc.get()));
    if (!lev._demonfx) {
        lev.DataWarning("a Lucifer phase was loaded without its demon effect; the phase ends");
        Escape(lev);
    }
}

}  // namespace hell

namespace {

// The campaign row of the level: its kit and card come with the row's shared script.
constexpr std::size_t kHellRow = 23;

// These functions hide the shared ones of the same name, so each calls the base version itself.
// The card status is the shared one unchanged.
struct C5L4_Hell : CampaignScript<kHellRow> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        hell::Attach(lev);
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        // Later plays skip this, so a loaded game keeps its mode, kill baseline and timer.
        if (first) hell::FirstPlay(lev);
    }
    // This list takes the place of the shared one, so the three common hooks have to be named
    // again beside the level's own.
    static void DeclareHooks(HookList<C5L4_Hell, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::Tick, &hell::Tick)
            .Add(&LevelHooks::CustomOnPlayerDeath, &hell::CustomOnPlayerDeath)
            .Add(&LevelHooks::RestoreFromSave, &hell::RestoreFromSave);
    }
};

}  // namespace

void AddFinalLevelScript(LevelScriptRegistry& registry) {
    // Static, so the table is built once, on the first call, and outlives it.
    static const LevelHooks hooks = HooksOf<C5L4_Hell, LevelHooks>();
    registry.Add(std::string(CampaignLevels()[kHellRow].folder), hooks);
}

}  // namespace grim

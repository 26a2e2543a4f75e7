// The stock spawn point, its spawn action and the end-of-game object: see SpawnPoint.h.
#include "stock/SpawnPoint.h"

#include <cmath>

#include "Classes/CActor/CActor.h"
#include "stock/Kit.h"
#include "stock/StockContext.h"

namespace grim {

namespace {
// A group larger than this is refused: the level's data cannot flood the registry.
constexpr int kMaxGroupSize = 64, kMaxGroups = 1000;
}  // namespace

void CSpawnPoint::DeclareFields(FieldList<CSpawnPoint>& f) {
    f.Add("SpawnTemplate", &CSpawnPoint::SpawnTemplate)
        .Add("SpawnFX", &CSpawnPoint::SpawnFX)
        .Add("StartDelay", &CSpawnPoint::StartDelay)
        .Add("GroupDelay", &CSpawnPoint::GroupDelay)
        .Add("GroupCount", &CSpawnPoint::GroupCount)
        .Add("GroupSize", &CSpawnPoint::GroupSize)
        .Add("_EnableDemonic", &CSpawnPoint::_EnableDemonic)
        .Add("Pos", &CSpawnPoint::Pos)
        .Add("_launched", &CSpawnPoint::_launched)
        .Add("_groupsMade", &CSpawnPoint::_groupsMade)
        .Add("_wait", &CSpawnPoint::_wait);
}

void CSpawnPoint::Apply() {
    // NaN compares false with everything, so the range test alone would let it through; isfinite
    // stops it before it reaches _wait.
    if (!std::isfinite(StartDelay) || StartDelay < 0) StartDelay = 0;
    if (!std::isfinite(GroupDelay)) GroupDelay = -1;
    // Both counts fall back together and are not clamped: 5 groups of 65 become one group of one,
    // while 1000 groups of 64 pass.
    if (GroupSize < 1 || GroupSize > kMaxGroupSize || GroupCount < 1 || GroupCount > kMaxGroups) {
        if (HasContext())
            Ctx().E.sys->Log("CSpawnPoint '" + _Name + "': " + std::to_string(GroupCount) + " groups of " +
                             std::to_string(GroupSize) + " is no count it makes; one of one");
        GroupCount = GroupSize = 1;
    }
}

void CSpawnPoint::OnLaunch() {
    _launched = true;
    _groupsMade = 0;
    _wait = StartDelay;
    made_.clear();
    WorkMaskChanged();
}

bool CSpawnPoint::GroupAlive() const {
    for (const Ref<CObject>& r : made_) {
        const CObject* o = r.get();
        // An object that is not a CActor has no _died and counts as alive until its reference
        // gives null; the IsActor test must come before the cast.
        if (o && !(o->IsActor() && static_cast<const CActor*>(o)->_died)) return true;
    }
    return false;
}

void CSpawnPoint::MakeGroup() {
    StockContext& S = Ctx();
    // Only the newest group is remembered, so with a timed GroupDelay the monsters of earlier
    // groups do not keep the point from ending.
    made_.clear();
    ++_groupsMade;
    if (!S.Templates.Find(SpawnTemplate)) {
        S.E.sys->Log("CSpawnPoint '" + _Name + "': no template '" + SpawnTemplate + "'; it ends");
        // Jumping to the full count with made_ empty makes the next Tick mark the point for
        // deletion, so the log line appears once.
        _groupsMade = GroupCount;
        return;
    }
    for (int i = 0; i < GroupSize; ++i) {
        if (CObject* m = S.AddObject(SpawnTemplate, 1, Pos, {}, true)) made_.emplace_back(m);
        if (!SpawnFX.empty()) S.AddObject(SpawnFX, 1, Pos, {}, true);
    }
}

void CSpawnPoint::Tick(double delta) {
    if (!_launched || !HasContext() || Killed() || !std::isfinite(delta) || delta < 0) return;
    const bool waitForDeath = GroupDelay < 0;
    if (_groupsMade > 0 && waitForDeath && GroupAlive()) return;
    if (_groupsMade >= GroupCount) {
        if (!GroupAlive()) Ctx().GObjects.ToKill(this);
        return;
    }
    // With StartDelay 1 and ticks of 0.4, _wait goes 0.6, 0.2, -0.2 and the third tick makes the
    // group. The overshoot is not carried into the next delay.
    _wait -= delta;
    if (_wait > 0) return;
    MakeGroup();
    // Zero lets the next group come in the first tick that finds this one dead, as the GroupAlive
    // check above holds the countdown until then.
    _wait = waitForDeath ? 0 : GroupDelay;
}

void MonsterSpawnAction::DeclareFields(FieldList<MonsterSpawnAction>& f) {
    f.Add("Effect", &MonsterSpawnAction::Effect)
        .Add("Sound", &MonsterSpawnAction::Sound)
        .Add("EffectScale", &MonsterSpawnAction::EffectScale)
        .Add("Pos", &MonsterSpawnAction::Pos);
}

void MonsterSpawnAction::Apply() {
    if (!HasContext() || Killed()) return;
    StockContext& S = Ctx();
    if (Finite(Pos)) {
        // The effect plays out by itself in the engine; the action does not hold it.
        if (!Effect.empty()) S.AddPFX(Effect, EffectScale, Pos);
        if (!Sound.empty()) S.PlaySound3D(Sound, Pos, 10, 40);
    }
    // The action ends here even when Pos is not finite and nothing was played.
    S.GObjects.ToKill(this);
}

void EndOfGame::DeclareFields(FieldList<EndOfGame>& f) {
    f.Add("Text", &EndOfGame::Text).Add("_shown", &EndOfGame::_shown);
}

void EndOfGame::OnShow() {
    // _shown is a declared field, so an end already presented stays presented after a load.
    if (_shown || !HasContext()) return;
    _shown = true;
    StockContext& S = Ctx();
    if (S.E.log) S.E.log->Record("EndOfGame.OnShow", {std::string_view(_Name)});
    S.E.console->AddMessage(Text);
    if (_Entity != NoEntity) S.E.entity->EnableDraw(_Entity, true);
}

}  // namespace grim

// The monster template protocol's shared parts: tunables, the submode draws, attack goals, the
// boss HUD, the ending sequence and the out-of-level guard. See MonsterProtocol.h.
#include "Templates/Monsters/MonsterProtocol.h"

#include <cmath>

#include "Main/Game/CardProcesses.h"
#include "Main/Game/Game.h"
#include "Main/GameContext.h"
#include "stock/Kit.h"

namespace grim {

namespace {

// Anything that is no table answers nil, so callers need only test the type of the result.
const Value& RawEntry(const Value& raw, std::string_view key) {
    const Table* t = raw.AsTable();
    return t ? t->Get(key) : NilValue();
}
std::optional<double> FiniteOf(const Value& v) {
    if (v.IsNumber() && std::isfinite(v.AsNumber())) return v.AsNumber();
    return std::nullopt;
}
std::optional<std::string> TextOf(const Value& v) {
    if (v.IsString()) return v.AsString();
    return std::nullopt;
}

}  // namespace

std::optional<double> AiNumber(const CActor& a, std::string_view key) {
    // AiParams may be absent, which reads as nothing; `s_SubClass` is used without a test in the
    // readers below, so it must be set before they are called.
    return a.AiParams ? FiniteOf(RawEntry(a.AiParams->raw, key)) : std::nullopt;
}
std::optional<double> SubClassNumber(const CActor& a, std::string_view key) {
    return FiniteOf(RawEntry(a.s_SubClass->raw, key));
}
std::optional<std::string> AiText(const CActor& a, std::string_view key) {
    return a.AiParams ? TextOf(RawEntry(a.AiParams->raw, key)) : std::nullopt;
}
std::optional<std::string> SubClassText(const CActor& a, std::string_view key) {
    return TextOf(RawEntry(a.s_SubClass->raw, key));
}

std::vector<SubmodeAction> ReadActions(const Value& actions, const DataWarn& warn) {
    std::vector<SubmodeAction> out;
    if (actions.IsNil()) return out;
    const Table* t = actions.AsTable();
    if (!t) {
        if (warn) warn("actions is no list of {submode, weight} pairs; no submode is drawn");
        return out;
    }
    // Counts the entries that are left out too, so that the number in a warning is the pair's
    // place in the data, counted from 1.
    std::size_t n = 0;
    for (const Value& pair : t->Sequence()) {
        ++n;
        const Table* p = pair.AsTable();
        const Value& name = p ? p->At(1) : NilValue();
        const Value& weight = p ? p->At(2) : NilValue();
        if (!name.IsString() || name.AsString().empty()) {
            if (warn) warn("actions entry " + std::to_string(n) + " has no submode name; left out");
            continue;
        }
        if (!weight.IsNumber() || !std::isfinite(weight.AsNumber()) || weight.AsNumber() < 0) {
            if (warn)
                warn("actions entry " + std::to_string(n) + " (" + name.AsString() +
                     ") has a weight that is no finite number of 0 or more; left out");
            continue;
        }
        out.push_back({name.AsString(), weight.AsNumber()});
    }
    // Only a list that kept some pairs can get this warning. For example {{"a", 0}, {"b", 0}} is
    // returned with both pairs, yet neither draw can choose one.
    if (!out.empty() && warn) {
        bool anyWeight = false;
        for (const SubmodeAction& a : out) anyWeight = anyWeight || a.weight > 0;
        if (!anyWeight) warn("every weight of actions is 0; no submode is ever drawn");
    }
    return out;
}

std::optional<std::size_t> DrawFirstBelow(std::span<const SubmodeAction> actions, Random& rng, double factor) {
    // Each pair tried takes one number from the generator, so the count of numbers used depends on
    // where the walk stops.
    return DrawFirstBelow(
        actions, [&] { return FRand(rng, 0, 1); }, factor);
}

std::optional<std::size_t> DrawRoulette(std::span<const SubmodeAction> actions, Random& rng) {
    return DrawRoulette(actions, [&](double sum) { return FRand(rng, sum); });
}

// ---- attack goals ----

void AttackGoal::DeclareFields(FieldList<AttackGoal>& f) {
    f.Add("priority", &AttackGoal::priority).Add("submode", &AttackGoal::submode).Add("mode", &AttackGoal::mode);
}

double AttackGoal::Evaluate(CAiBrain& brain) {
    // OnInit clears the brain's request, so from then on `active` alone holds the priority. A goal
    // that is neither running nor asked for by its submode gives 0.
    if (active || (brain._submode && *brain._submode == submode)) return priority;
    return 0;
}

void AttackGoal::OnInit(CAiBrain& brain) {
    // The request is used up before CanStart is asked. When CanStart refuses, both reasons for a
    // priority are gone, so the next Evaluate gives 0 and the refused attack does not hold the
    // brain.
    brain._submode.reset();
    mode = 0;
    active = CanStart(brain);
}

void AttackGoal::OnRelease(CAiBrain&) {
    active = false;
}

// ---- the boss HUD ----

void WriteBossCompass(CGame& game, CompassSlot slot) {
    const auto i = static_cast<std::size_t>(slot);
    // Emptying all the slots first keeps a former boss's text from staying beside the new one.
    game._BossCompassIcon.assign(kCompassTexts.size(), std::string());
    // Slots count from 1 and the array from 0: Spider is slot 5 and writes index 4. A value
    // outside the slots leaves the compass empty.
    if (i >= 1 && i <= kCompassTexts.size()) game._BossCompassIcon[i - 1] = std::string(kCompassTexts[i - 1]);
}

void ClearBossCompass(CGame& game) {
    game._BossCompassIcon.assign(kCompassTexts.size(), std::string());
}

void SetBossBar(CGame& game, double health, double max) {
    // Both numbers are tested before either is written, so the bar never gets a new maximum with
    // an old value.
    if (!std::isfinite(health) || !std::isfinite(max)) return;
    game.MegaBossHealthMax = max;
    game.MegaBossHealth = health;
}

void SetBossBarValue(CGame& game, double health) {
    if (std::isfinite(health)) game.MegaBossHealth = health;
}

void ClearBossBar(CGame& game) {
    game.MegaBossHealth.reset();
    game.MegaBossHealthMax.reset();
}

// ---- the ending ----

std::optional<BossEnding> EndingOf(std::string_view boss) {
    for (const BossEndingRow& row : kBossEndings) {
        if (row.boss == boss) return row.ending;
    }
    return std::nullopt;
}

CObject* AddEndLevelProcess(GameContext& S) {
    // The registry takes ownership of the clone; the pointer returned is only a view of it.
    auto proc = S.Templates.CloneTemplate("EndLevel.CProcess");
    if (!proc) {
        S.E.sys->Log("no EndLevel.CProcess template: the level does not end");
        return nullptr;
    }
    return S.GObjects.Add(S.TempObjName(), std::move(proc));
}

void BossActor::DeclareFields(FieldList<BossActor>& f) {
    f.Add("_timerToDemon", &BossActor::_timerToDemon)
        .Custom("_demonfx", [](const BossActor& b) { return RefName(b._demonfx); })
        .Add("_disableDemonic", &BossActor::_disableDemonic)
        .Add("_damage", &BossActor::_damage)
        .Add("_CANWALK", &BossActor::_CANWALK);
}

void BossActor::OnInitTemplate() {
    SetAIBrain();
    if (AiParams) {
        // The actions are read once and kept in `_actions`. Without AiParams the list stays as it
        // was, and a warning is dropped when there is no context to log it.
        _actions = ReadActions(RawEntry(AiParams->raw, "actions"), [&](const std::string& m) {
            if (HasContext()) Ctx().E.sys->Log("boss '" + (_Name.empty() ? BaseObj : _Name) + "': " + m);
        });
    }
    CheckDeathTimer();
}

void BossActor::CheckDeathTimer() const {
    if (!ending || !ending->bodyTimed || !HasContext()) return;
    // The end process starts once the demon process has run its time less a second; the body
    // must still be there then, so its timer must cover the countdown and the demon time.
    const double needed = ending->countdown + ending->demonTime * 30;
    if (DeathTimer < needed) {
        Ctx().E.sys->Log(
            "boss '" + (_Name.empty() ? BaseObj : _Name) + "': DeathTimer " +
            std::to_string(static_cast<long long>(std::floor(std::isfinite(DeathTimer) ? DeathTimer : 0))) +
            " steps is shorter than its countdown and demon time (" + std::to_string(static_cast<long long>(needed)) +
            " steps): the level would never end");
    }
}

void BossActor::StartEndingCountdown() {
    // Setting the timer is what arms EndingStep; until then its steps find neither a timer nor a
    // demon process and do nothing.
    if (ending) _timerToDemon = ending->countdown;
}

void BossActor::EndingStep() {
    if (!ending || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (_timerToDemon) {
        // The step is taken off before the test: a countdown of 4 starts demon mode on the fourth
        // call, and a countdown of 0 goes to -1 and starts it on the first.
        _timerToDemon = *_timerToDemon - 1;
        if (*_timerToDemon <= 0) {
            DemonOptions opts;
            opts.time = ending->demonTime;
            opts.noBulletTime = false;
            opts.bulletTimeSpeed = ending->bulletTimeSpeed;
            _demonfx = Ref<CObject>(S.Game.EnableDemon(true, opts));
            // With the timer gone, later steps pass on to watching the demon process.
            _timerToDemon.reset();
        }
        // The demon process is not looked at in the step that starts it.
        return;
    }
    auto* fx = dynamic_cast<DemonFX*>(_demonfx.get());
    // An empty reference, or an object that is no DemonFX, fails the cast and ends nothing. With
    // an EffectTime of 10 the process is added once TickCount is above 9.
    if (fx && fx->TickCount > fx->EffectTime - 1.0) {
        // The reference is dropped first, so the next death step finds no demon process and cannot
        // add a second end process.
        _demonfx.reset();
        AddEndLevelProcess(S);
    }
}

bool BossActor::OutOfLevelGuard(int attackType) {
    // Any other damage type answers false and changes nothing, so the caller goes on with its
    // normal handling.
    if (attackType != AttackTypes::OutOfLevel || !HasContext()) return false;
    GameContext& S = GameCtx(*this);
    _died = true;
    Health = 0;
    _disableDemonic = true;
    ClearBossBar(S.Game);
    // The body's removal timer is started here by hand, since the death is set directly by the
    // fields above.
    _deathTimer = DeathTimer;
    AddEndLevelProcess(S);
    S.Game.Print("ERROR: ALASTOR POZA LEVELEM");
    return true;
}

}  // namespace grim

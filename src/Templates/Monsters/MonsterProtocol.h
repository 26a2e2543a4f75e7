// MonsterProtocol: how a monster or boss template module plugs into the actor base, and the
// mechanics that the bosses share (the idle goal's submode draw, attack goals, the boss bar and
// compass, the level's ending through demon mode, the out-of-level guard).
//
// A template module is its data file (LScripts/Templates/NAME.CActor with its model), one class
// under Templates/Monsters/NAME/ and one line in Templates/TemplateClasses.cpp. The class derives
// from CActor (a monster) or from BossActor (a boss), through Derived<NAME, ...>, and:
// - binds the hooks it defines in `DeclareHooks` (CActorHooks: OnInitTemplate, OnCreateEntity,
//   CustomOnDamage answering skip and a new amount, CustomOnDeath answering cancel, OnThrow,
//   GetThrowItemRotation, ...); an unbound hook is never called, a misspelt one does not compile;
// - names the methods that its data's animation events call in `DeclareMethods`; an event name
//   found neither there nor in the actor base is logged when the data loads (with the template and
//   the animation) and skipped in play;
// - gives each object its own goals by putting goal records into `_CustomAiStates` in its
//   constructor: every object is a copy of the template, so each has its own records, and the
//   brain's AddState appends the record itself (a goal of the same name in `AiStates` hides it);
// - replaces a base operation outright only where the actor base makes it virtual (`OnDamage`,
//   `OnDeathUpdate`, `RestoreFromSave`, `StdRagdollOnCollision`), calling `CActor::` explicitly
//   when it wants the base's work too;
// - reads its own tunables from `AiParams` or `s_SubClass` once, in OnInitTemplate (AiNumber).
// Every spawn path runs OnInitTemplate once, so a monster spawned at run time has its brain
// before its Apply.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Ai/CAiBrain.h"
#include "Classes/CActor/CActor.h"

namespace grim {

class CGame;
class GameContext;

// ---- template tunables ----
// A finite number of the data's AiParams (or of its s_SubClass); nothing when absent or no number.
std::optional<double> AiNumber(const CActor& a, std::string_view key);
std::optional<double> SubClassNumber(const CActor& a, std::string_view key);
// A text of the data's AiParams or s_SubClass; nothing when absent or no text.
std::optional<std::string> AiText(const CActor& a, std::string_view key);
std::optional<std::string> SubClassText(const CActor& a, std::string_view key);

// ---- the idle goal's submode draw ----
// One pair of `actions` of AiParams: a submode and its weight.
struct SubmodeAction {
    std::string name;
    double weight = 0;
};

// Reads `actions` ({{"name", weight}, ...}); a pair without a name, and a weight that is no
// finite number or is negative, are told to `warn` and left out (a weight of 0 stays: it is
// never drawn). An absent list reads as empty, silently.
std::vector<SubmodeAction> ReadActions(const Value& actions, const DataWarn& warn);

// First below the draw: walks the pairs in order, draws a fresh real from 0 to 1 for each
// (`draw01`) and chooses the first whose draw is below its weight times `factor`; nothing when no
// pair is chosen (each pair is tried once).
template <class Draw01>
std::optional<std::size_t> DrawFirstBelow(std::span<const SubmodeAction> actions, Draw01&& draw01, double factor = 1) {
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (draw01() < actions[i].weight * factor) return i;
    }
    return std::nullopt;
}

// Weighted roulette: sums the weights, draws a real from 0 to the sum (`drawUpTo(sum)`, the stock
// FRand with one argument) and chooses the first pair at which the running sum reaches the draw.
// A pair of weight 0 is never chosen; nothing, without a draw, when every weight is 0 or the list
// is empty.
template <class DrawUpTo>
std::optional<std::size_t> DrawRoulette(std::span<const SubmodeAction> actions, DrawUpTo&& drawUpTo) {
    double sum = 0;
    for (const SubmodeAction& a : actions) sum += a.weight;
    if (!(sum > 0)) return std::nullopt;
    const double draw = drawUpTo(sum);
    double running = 0;
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (!(actions[i].weight > 0)) continue;
        running += actions[i].weight;
        last = i;
        if (running >= draw) return i;
    }
    return last;  // a draw past the rounded sum still lands on the list
}

// Both draws on the session's generator.
std::optional<std::size_t> DrawFirstBelow(std::span<const SubmodeAction> actions, Random& rng, double factor = 1);
std::optional<std::size_t> DrawRoulette(std::span<const SubmodeAction> actions, Random& rng);

// ---- attack goals ----
// A goal that holds a fixed priority while it runs (`active`) or while the brain's `_submode`
// asks for its submode, and 0 otherwise. Becoming current it clears the request and, when
// `CanStart` agrees, sets `active`; released, it clears `active`. A goal class derives from it
// (Derived<Goal, AttackGoal>), sets `priority` and `submode` in its constructor, binds its own
// OnUpdate, which runs the attack in `mode` steps and clears `active` at the end.
class AttackGoal : public Derived<AttackGoal, AiGoal> {
public:
    static void DeclareFields(FieldList<AttackGoal>& f);
    static void DeclareHooks(HookList<AttackGoal>& h) {
        h.Add(&GoalHooks::Evaluate, &AttackGoal::Evaluate)
            .Add(&GoalHooks::OnInit, &AttackGoal::OnInit)
            .Add(&GoalHooks::OnRelease, &AttackGoal::OnRelease);
    }
    double Evaluate(CAiBrain& brain);
    void OnInit(CAiBrain& brain);
    void OnRelease(CAiBrain& brain);
    // Whether the attack can start now; the goal stays inactive when not.
    virtual bool CanStart(CAiBrain&) { return true; }

    double priority = 0;
    std::string submode;
    int mode = 0;
};

// ---- the boss HUD ----
// The compass slots, counted from 1, and each slot's own text.
enum class CompassSlot : std::size_t { Giant = 1, Swamp, Thor, Alastor, Spider, Alastorking, CurrentBoss };
inline constexpr std::array<std::string_view, 7> kCompassTexts = {"Giant",  "Swamp",       "Thor",       "Alastor",
                                                                  "Spider", "Alastorking", "CurrentBoss"};
// Writes the seven slots whole: the boss's own slot holds its text, the others none.
void WriteBossCompass(CGame& game, CompassSlot slot);
// Seven empty slots.
void ClearBossCompass(CGame& game);
// The bar: its value and maximum (both set shows it); a value that is no finite number leaves
// the bar as it was.
void SetBossBar(CGame& game, double health, double max);
void SetBossBarValue(CGame& game, double health);
void ClearBossBar(CGame& game);

// ---- the level's ending ----
// A boss's ending: the death steps before demon mode, the demon time (seconds), bullet time's
// speed, and whether the actor base's death update (with its body's removal by `DeathTimer`)
// runs the steps.
struct BossEnding {
    int countdown = 0;
    double demonTime = 10;
    double bulletTimeSpeed = 0.25;
    bool bodyTimed = true;
};

// The bosses' endings, by template name.
struct BossEndingRow {
    std::string_view boss;
    BossEnding ending;
};
// clang-format off
inline constexpr BossEndingRow kBossEndings[] = {
    {"Giant",         {4, 12, 1.0, false}},
    {"Swamp",         {4, 10, 0.25, false}},
    {"Thor",          {10, 10, 0.25, true}},
    {"Alastor",       {4, 10, 0.25, true}},
    {"Panzer_Spider", {0, 10, 1.0, true}},
    {"AlastorKing",   {0, 10, 0.25, true}},
};
// clang-format on
// The row of a boss; nothing for one that does not end its level (Vamp).
std::optional<BossEnding> EndingOf(std::string_view boss);

// The base of the boss templates: the shared boss fields, the ending sequence and the
// out-of-level guard. A boss class derives from it (Derived<Boss, BossActor>) and names its row
// of kBossEndings in its constructor (`ending = EndingOf("Thor")`).
// Its hooks: OnInitTemplate gives the brain and checks the ending against `DeathTimer` (a boss
// class that binds its own calls BossActor::OnInitTemplate); CustomOnDeathUpdate runs the ending
// step (a boss whose ending runs elsewhere calls EndingStep from there).
class BossActor : public Derived<BossActor, CActor> {
public:
    BossActor() { IsBoss = true; }
    static void DeclareFields(FieldList<BossActor>& f);
    static void DeclareHooks(HookList<BossActor>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &BossActor::OnInitTemplate)
            .Add(&CActorHooks::CustomOnDeathUpdate, &BossActor::EndingStep);
    }
    void OnInitTemplate();
    // Logs a boss whose body would be removed (after `DeathTimer` steps) before its ending adds
    // the end-of-level process: the level would never end.
    void CheckDeathTimer() const;
    // At the boss's death: the countdown to demon mode starts.
    void StartEndingCountdown();
    // One death step: the countdown, demon mode, then once the demon process is nearly over
    // the end-of-level process (once).
    void EndingStep();
    // The out-of-level guard (Alastor, AlastorKing): for damage of the type OutOfLevel, marks the
    // boss dead, clears the bar, sets the death timer and adds the end-of-level process at once,
    // with no demon mode; true when it did (the hook then answers skip).
    bool OutOfLevelGuard(int attackType);

    std::optional<BossEnding> ending;
    std::optional<double> _timerToDemon;
    Ref<CObject> _demonfx;
    std::optional<bool> _disableDemonic;
    std::optional<bool> _damage;
    std::optional<bool> _CANWALK;
    // `actions` of AiParams, read at OnInitTemplate; a boss that rewrites them writes its own.
    std::vector<SubmodeAction> _actions;
};

// Adds one stock end-of-level process to the registry (a copy of "EndLevel.CProcess" under a
// temporary name); nothing, with a log line, when the template is missing.
CObject* AddEndLevelProcess(GameContext& S);

}  // namespace grim

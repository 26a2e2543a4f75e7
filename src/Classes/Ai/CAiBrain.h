// CAiBrain: the AI brain an actor with AI parameters owns, and AiGoal, one goal of a brain.
// Goals are objects of goal classes compiled into the system and found by name in one
// catalogue; a name from a template or a saved game is checked and looked up, never run.
// The brain senses its enemy, turns the actor's head, and in every step picks and runs one of
// its goals.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stock/CObject.h"

namespace grim {

class AiGoal;
class CActor;
class GameContext;
class CAiBrain;

// The operations a goal's class declares: its priority in a step (a goal without one never
// wins), and the calls when it wins, while it runs and when it loses.
struct GoalHooks : ObjectHooks {
    Hook<double(AiGoal&, CAiBrain& brain)> Evaluate{};
    Hook<void(AiGoal&, CAiBrain& brain)> OnInit{};
    Hook<void(AiGoal&, CAiBrain& brain)> OnUpdate{};
    Hook<void(AiGoal&, CAiBrain& brain)> OnRelease{};
};

class AiGoal : public Derived<AiGoal, CObject> {
public:
    using HookSet = GoalHooks;
    AiGoal() { _Class = "AiGoal"; }
    const GoalHooks& Ops() const { return *static_cast<const GoalHooks*>(Info().hooks); }
    // A new goal of class G.
    template <class G>
    static std::unique_ptr<AiGoal> New() {
        return std::make_unique<G>();
    }

    std::string name;
    bool active = false;
    // No goal class answers for it (a goal restored from a saved game without a class to run
    // it): it keeps its data and is never evaluated or called.
    bool inert = false;
};

// A goal held by a brain's list or by an actor's own goal records. A brain takes an actor's
// record itself (Share), so that both hold the one goal; a copy of the holder (a copied brain or
// actor) copies the goal, as an owned part is copied.
class GoalPtr {
public:
    GoalPtr() = default;
    GoalPtr(std::nullptr_t) {}
    explicit GoalPtr(std::unique_ptr<AiGoal> p) : p_(std::move(p)) {}
    GoalPtr(const GoalPtr& o)
        : p_(o.p_ ? std::shared_ptr<AiGoal>(static_cast<AiGoal*>(o.p_->Clone().release())) : nullptr) {}
    GoalPtr(GoalPtr&&) noexcept = default;
    GoalPtr& operator=(const GoalPtr& o) {
        if (this != &o) *this = GoalPtr(o);
        return *this;
    }
    GoalPtr& operator=(GoalPtr&&) noexcept = default;
    // The same goal, not a copy.
    static GoalPtr Share(const GoalPtr& o) {
        GoalPtr g;
        g.p_ = o.p_;
        return g;
    }

    AiGoal* get() const { return p_.get(); }
    AiGoal* operator->() const { return p_.get(); }
    AiGoal& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(std::unique_ptr<AiGoal> p = nullptr) { p_ = std::move(p); }

private:
    std::shared_ptr<AiGoal> p_;
};

// The goal classes by name.
class GoalCatalogue {
public:
    using Factory = std::function<std::unique_ptr<AiGoal>()>;
    void Add(const std::string& name, Factory make);
    template <class G>
    void Add(const std::string& name) {
        Add(name, [] { return AiGoal::New<G>(); });
    }
    // A new goal of the named class; nothing for an unknown or malformed name.
    std::unique_ptr<AiGoal> Make(std::string_view name) const;
    bool Has(std::string_view name) const;

private:
    std::vector<std::pair<std::string, Factory>> classes_;
};

// The goal classes of the system, the project's own goals ("idle", "hunt", "patrol") among them.
GoalCatalogue& AiGoalClasses();
// A goal name is letters, digits and "_", 1 to 64 of them.
bool IsGoalName(std::string_view name);

class CAiBrain : public Derived<CAiBrain, CObject> {
    // What a brain's step reads comes first, in few cache lines: its actor, the goals, the
    // senses' record and the floor test.
    Ref<CActor> owner_;
    // An owner not registered (a template record) is kept as it is: it is never copied with the
    // brain, since a copy of the brain is bound again.
    Transient<CActor*> unregisteredOwner_;

public:
    CAiBrain() { _Class = "CAiBrain"; }
    static void DeclareFields(FieldList<CAiBrain>& f);

    // The brain's protocol with its actor (the actor calls these).
    virtual void OnInit(CActor& actor);
    virtual void OnApply();
    // Adds a goal by name, searched in `AiStates`, the actor's own records (`_CustomAiStates`)
    // and the goal files, in this order: 1 a copy of a goal file's prototype was added, 2 the
    // actor's own record itself, 3 the name was ignored for an actor that never moves, nothing
    // when no goal of that name exists (a message box says so).
    virtual std::optional<int> AddState(const std::string& name);
    // The falling test, then the sensors.
    virtual void PreUpdate();
    virtual void UpdateSensors();
    // One brain step: the clock, the choice of the goal and its run.
    virtual void OnUpdate();
    // The position of the first goal with the highest value above -1; nothing when none.
    std::optional<int> EvaluateGoals();
    // Turns the actor's head toward the seen enemy by at most the frame's step.
    virtual void RotateHead(double delta);
    // Links the goals of a loaded game to their classes again, from the sources of AddState in
    // its order, keeping each goal's data; a goal found nowhere shows `owner` and the name in a
    // message box and stays inert.
    void RestoreGoals(const std::string& owner);

    // The actor that owns the brain (`_Objactor`), by its reference: the actor binds its own brain
    // when it is made and applied, so that the copy of a template's brain answers to the copy;
    // nothing once the actor is gone.
    CActor* Objactor() const;
    void BindOwner(CActor& actor);

    std::vector<GoalPtr> _goals;
    std::optional<int> _currentGoal;
    // The brain clock in seconds.
    double _currentTime = 0;
    Ref<CObject> r_closestEnemy;  // the player or a monster; an attack test may set any target
    // Whether the enemy was seen at the last visibility refresh.
    std::optional<bool> _seeEnemy;
    std::optional<bool> _forceUpdateVisibility;
    std::optional<bool> _hunted;
    std::optional<bool> _onFloor;
    double _distToNearestEnemy = -100;
    double _velocityx = 0, _velocityy = 0, _velocityz = 0, _velocity = 0;
    std::optional<double> _floorNormalX, _floorNormalY, _floorNormalZ;
    double timeToIdle = 5;
    Ref<CActor> _confuseEnemy;
    std::optional<double> _confuseEnemyTimer;
    Ref<CActor> _lockedEnemy;
    Ref<CObject> Objhostage;
    std::optional<std::string> _animNameFalling;
    double _diffInangleAttackX = 0, _diffInangleAttackY = 0;
    double _enemyLastSeenTime = -100;
    Vec3 _enemyLastSeenPoint, _enemyLastSeenVelocity;
    double _enemyLastSeenVelocitySpeed = 0, _enemyLastSeenOrientation = 0;
    std::optional<Vec3> _GuardPos;
    std::optional<double> _GuardAng;
    Ref<CObject> _walkArea;
    int _walkAreaNo = 1;
    std::optional<double> _walkStepLocal;
    double _lastMissedTime = -100, _lastHitTime = -101, _lastHitFriendTime = -100;
    std::optional<int> _lastHitByEnemyType;
    double _lastHitByEnemyTime = -100;
    // The attacker whose position the last hit remembers, and that position as it was at the
    // hit: the attacker's own position while it lives, the copy once it is gone.
    Ref<CObject> _lastHitByEnemy;
    std::optional<Vec3> _lastHitByEnemyPosAtHit;
    std::optional<double> _lastHitAmount;
    double _lastDamageTime = -100;
    Ref<CObject> r_lastDamageWho;
    std::optional<bool> _rotate180AfterEndWalking;
    double FarAttack_Prio = 0.51;
    // What goals and templates hand each other through the brain, which reads neither: the
    // attack a boss's idle goal asks for, and a point for the next goal to go to.
    std::optional<std::string> _submode;
    std::optional<Vec3> _point;

    // The remembered attacker's position (`_lastHitByEnemyPos`): where it stands now while it
    // lives, where it stood at the hit once it is gone; nothing without a hit.
    std::optional<Vec3> LastHitByEnemyPos() const;

    // ---- attacks (BrainAttacks.cpp) ----
    // One hitscan shot of the actor's gun: `yDest` raises the aim point, `lrSrcZ` and `lrSrcY`
    // move the muzzle offset. A template without a usable gun record shoots nothing.
    void WeaponFire(std::optional<double> yDest = {}, std::optional<double> lrSrcZ = {},
                    std::optional<double> lrSrcY = {});
    // The point to shoot at that the goals set (absent until they do); the enemy and its
    // last-seen record are the senses' (above).
    std::optional<Vec3> _enemyLastSeenShootTarget;
    bool _useSecondWeapon = false;
    std::optional<int> _JointH;
    // Seconds of escape that a throw asks of the goals.
    std::optional<double> escape;

private:
    // The senses of UpdateSensors for the brain's actor, resolved by the caller; `velocityRead`:
    // the step's falling test has read the entity's velocity already.
    void Sense(CActor* actor, GameContext& S, bool velocityRead);
    // Drops a confusion or infighting target found dead.
    void LoseTarget();
    // The goal at a position, when there is one and it runs.
    AiGoal* GoalAt(std::optional<int> pos) const;
    // Runs `call` on the goal at a position, keeping the goal alive through the call.
    template <class F>
    auto CallGoal(std::size_t pos, F&& call);
    // The candidates of the confusion draw, kept so that a draw allocates nothing.
    Transient<std::vector<CActor*>> candidates_;
};

// A random step forward of the actor: a step of `_walkStepLocal` to twice it, turned up to 12
// degrees, turned away from what the traces ahead hit.
void Patrol(CActor& actor, CAiBrain& brain, bool run = false, bool useOnlyWP = false,
            std::optional<double> maxDist = {}, std::optional<std::string> anim = {});

}  // namespace grim

// CAiBrain: the AI brain an actor with AI parameters owns, and AiGoal, one goal of a brain.
// Goals are objects of goal classes compiled into the system and found by name in one
// catalogue; a name from a template or a saved game is checked and looked up, never run.
// Here: the brain's protocol with its actor and its goal list; sensing and the choice of goals
// come with the brain's own code.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stock/CObject.h"

namespace grim {

class CActor;
class CAiBrain;

class AiGoal : public Derived<AiGoal, CObject> {
public:
    AiGoal() { _Class = "AiGoal"; }
    // The goal's priority in this step; a goal restored from a saved game without a class to
    // run it is inert and never wins.
    virtual double Evaluate(CAiBrain& brain) { return -1; }
    virtual void OnInit(CAiBrain& brain) {}
    virtual void OnUpdate(CAiBrain& brain) {}
    virtual void OnRelease(CAiBrain& brain) {}

    std::string name;
    bool active = false;
    // No goal class answers for it: it keeps its data and is never evaluated or called.
    bool inert = false;
};

// The goal classes by name.
class GoalCatalogue {
public:
    using Factory = std::function<std::unique_ptr<AiGoal>()>;
    void Add(const std::string& name, Factory make);
    // A new goal of the named class; nothing for an unknown or malformed name.
    std::unique_ptr<AiGoal> Make(std::string_view name) const;
    bool Has(std::string_view name) const;

private:
    std::vector<std::pair<std::string, Factory>> classes_;
};

// The goal classes of the system.
GoalCatalogue& AiGoalClasses();
// A goal name is letters, digits and "_", 1 to 64 of them.
bool IsGoalName(std::string_view name);

class CAiBrain : public Derived<CAiBrain, CObject> {
public:
    CAiBrain() { _Class = "CAiBrain"; }

    // The brain's protocol with its actor (the actor calls these).
    virtual void OnInit(CActor& actor);
    virtual void OnApply() {}
    // Adds a goal by name: 1 a goal of the catalogue was added, 3 the name was ignored for an
    // actor that never moves, nothing when no goal of that name exists.
    virtual std::optional<int> AddState(const std::string& name);
    virtual void PreUpdate() {}
    // One brain step: the brain clock moves on by a step.
    virtual void OnUpdate() { _currentTime += 1.0 / 30; }
    virtual void RotateHead(double delta) {}
    // Links the goals of a loaded game to their classes again; a goal whose class is not found
    // shows `owner` and the name in a message box and stays inert.
    void RestoreGoals(const std::string& owner);

    // The actor that owns the brain (`_Objactor`); the actor binds itself before every call, so
    // that the brain of a copied actor answers to the copy.
    CActor* Objactor() const { return owner_; }
    void BindOwner(CActor* actor) { owner_ = actor; }

    std::vector<Owned<AiGoal>> _goals;
    std::optional<int> _currentGoal;
    // The brain clock in seconds.
    double _currentTime = 0;
    // Whether the enemy was seen at the last sensor pass.
    std::optional<bool> _seeEnemy;
    std::optional<double> _GuardAng;
    std::optional<bool> _forceUpdateVisibility;

    // ---- attacks (BrainAttacks.cpp) ----
    // One hitscan shot of the actor's gun: `yDest` raises the aim point, `lrSrcZ` and `lrSrcY`
    // move the muzzle offset. A template without a usable gun record shoots nothing.
    void WeaponFire(std::optional<double> yDest = {}, std::optional<double> lrSrcZ = {},
                    std::optional<double> lrSrcY = {});
    // The enemy seen, absent when none; the ground point where it was last seen; the point to
    // shoot at that the goals set (absent until they do).
    Ref<CObject> r_closestEnemy;
    Vec3 _enemyLastSeenPoint;
    std::optional<Vec3> _enemyLastSeenShootTarget;
    double _distToNearestEnemy = 0;
    bool _useSecondWeapon = false;
    std::optional<int> _JointH;
    // Brain times of the last hit, the last shot or miss and the last hit on another monster.
    double _lastHitTime = -100, _lastMissedTime = -100, _lastHitFriendTime = -100;
    // Seconds of escape that a throw asks of the goals.
    std::optional<double> escape;

private:
    CActor* owner_ = nullptr;
};

}  // namespace grim

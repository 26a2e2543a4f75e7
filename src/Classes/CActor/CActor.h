// CActor: the actor class from which every monster, boss and the player are made: a skinned
// model entity with an optional physics pawn, an animation state with timed events, an optional
// AI brain, walking, turning, damage and death, and the effect and sound helpers.
// Its state is a record per concern (ActorState.h). Every member that is a field of the actor in
// the data model is declared in its field list, so that the host, saves and the console see it.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "Classes/Ai/CAiBrain.h"
#include "Classes/CActor/ActorData.h"
#include "Classes/CActor/ActorState.h"
#include "stock/CObject.h"
#include "stock/Kit.h"

namespace grim {

class CActor;

// What `CustomOnDamage` may answer: skip the damage, or go on with a replacement amount.
struct DamageOverride {
    bool skip = false;
    std::optional<double> damage;
};

// The hooks the actor class calls when an actor's template class declares them.
struct CActorHooks : ObjectHooks {
    Hook<void(CActor&)> OnPrecache{};
    Hook<void(CActor&)> OnCreateEntity{};
    Hook<void(CActor&)> OnApply{};
    Hook<void(CActor&)> _Synchronize{};
    Hook<void(CActor&, const std::string& anim)> OnSetAnim{};
    Hook<void(CActor&, const std::string& previous)> OnStartAnim{};
    Hook<void(CActor&, const std::string& anim)> OnFinishAnim{};
    Hook<void(CActor&)> EndTrailSword2{};
    Hook<void(CActor&, double delta)> OnTick{};
    Hook<void(CActor&)> CustomUpdate{};
    Hook<void(CActor&)> CustomDelete{};
    // (physics body, x, y, z, attacker, damage, attack type, nx, ny, nz): the answer skips the
    // damage or goes on with a replacement amount.
    Hook<DamageOverride(CActor&, int body, Vec3 at, CObject* attacker, double damage, int attackType, Vec3 normal)>
        CustomOnDamage{};
    Hook<bool(CActor&, CObject* attacker)> CustomOnDeath{};
    Hook<void(CActor&)> CustomOnDeathAfterRagdoll{};
    Hook<void(CActor&, double damage)> CustomOnHit{};
    Hook<void(CActor&, CActor& who)> SomeoneDied{};
    Hook<void(CActor&)> CustomOnDeathUpdate{};
    Hook<void(CActor&)> CustomOnGib{};
    Hook<void(CActor&)> CustomOnFreeze{};
    Hook<std::optional<Quat>(CActor&)> GetThrowItemRotation{};
    // (vx, vy, vz, angle, pitch): a ballistic throw has no pitch.
    Hook<void(CActor&, Vec3 velocity, double yaw, std::optional<double> pitch)> OnThrow{};
    // The brain dropped its confusion or infighting target.
    Hook<void(CActor&)> OnConfuseEnemyLost{};
    // (point, normal, joint, own speed, other's speed) of a bone collision of the ragdoll or gib.
    Hook<void(CActor&, Vec3 at, Vec3 normal, int joint, double velocityMe, double velocityOther)>
        CustomOnRagdollCollision{};
};

class CActor : public Derived<CActor, CObject>,
               public ActorPlacement,
               public ActorLife,
               public ActorWalking,
               public ActorTurning,
               public ActorAnimation,
               public ActorDamage,
               public ActorRagdoll,
               public ActorEffects,
               public ActorThrowing,
               public ActorFrame {
public:
    using HookSet = CActorHooks;
    CActor() { _Class = "CActor"; }
    bool IsActor() const override { return true; }
    static void DeclareFields(FieldList<CActor>& f);
    static void DeclareDamageFields(FieldList<CActor>& f);
    static void DeclareMethods(MethodList<CActor>& m);
    const CActorHooks& ActorHooks() const { return *static_cast<const CActorHooks*>(Info().hooks); }
    // The actor's brain; nothing without one. The brain reaches the actor by its reference.
    CAiBrain* Brain() const { return _AIBrain.get(); }
    // Frame and step calls only while the actor has something to do: an actor with nothing to
    // do leaves them until it is woken (see Idle).
    unsigned WorkMask() const override;
    // Nothing to do in a frame or step: no animation, walk, turn or countdown, no tick or update
    // hook, and with AiParams its AI off. Whatever starts one of those wakes the actor.
    bool Idle() const;

    // ---- life cycle ----
    // Gives the actor a brain of its own and, once per actor, draws its speeds.
    void SetAIBrain();
    // Makes or keeps the entity and pawn and sets the actor up; `old` is the previous copy (the
    // editor's), or nothing.
    void Apply(const CActor* old);
    void Apply() override { Apply(nullptr); }
    // Makes the physics pawn when the entity has none; absent arguments come from s_Physics.
    void PO_Create(std::optional<int> bodyType = {}, std::optional<double> bodyScale = {},
                   std::optional<int> collisionGroup = {});
    // Writes the actor's place to the entity without a pawn, reads it from the pawn with one.
    void Synchronize(double delta = 0) override;
    void Tick(double delta) override;
    void PreUpdate() override;
    void Update() override;
    virtual void RestoreFromSave();
    void Delete() override;
    // The editor's copy: `old` is the object copied, or nothing for the class record itself.
    void OnClone(const CActor* old);

    // ---- walking (Locomotion.cpp) ----
    // Starts a walk to a point, along the path finder's waypoints when it has a route, else
    // straight; false when refused (a destination nearer than 0.04 or not finite, a straight leg
    // that onlyWPmove or the floor test forbids). With flyingMode the walk becomes a flight.
    bool WalkTo(double destx, double desty, double destz, bool run = false, std::optional<double> maxDist = {},
                std::optional<std::string> animName = {}, bool useOnlyWP = false, bool walkWithAngle = false,
                bool moveBackward = false);
    // A walk over `dist` along the requested heading `_angleDest`, turned by `ang` degrees.
    bool WalkForward(double dist, bool run = false, std::optional<double> ang = {}, std::optional<double> maxDist = {},
                     std::optional<std::string> animName = {}, bool useOnlyWP = false, bool walkWithAngle = false,
                     bool moveBackward = false);
    // Takes the next leg of a walk; false when the walk cannot go on.
    bool NextPoint();
    // Whether level geometry lies within 1.5 sphere sizes above or below the point.
    bool CheckYLevel(double x, double y, double z);
    // The per-frame movement of a walk, of a flight, and by an animation's own motion.
    virtual void UpdateWalking(double delta);
    virtual void UpdateFlying(double delta);
    virtual void MoveWithAnimation(double delta);
    void Stop();
    void FullStop();
    bool SetIdle(std::optional<bool> once = {});
    Vec3 GetJointPos(const std::string& name) const;

    // ---- flying (Flying.cpp) ----
    // Starts a flight straight to a point; false for a destination nearer than 0.04 or not finite.
    bool FlyTo(double destx, double desty, double destz, bool run = false, std::optional<std::string> animName = {},
               bool disableInitialRotate = false, std::optional<double> maxDist = {});
    // A flight over |dist| along `_angleDest` turned by `ang` degrees (backward when dist < 0),
    // raised by `up`.
    bool FlyForward(double dist, std::optional<double> ang = {}, std::optional<double> up = {},
                    std::optional<std::string> animName = {}, bool disableInitialRotate = false,
                    std::optional<double> maxDist = {});
    // Animation events: launch the pawn in flying physics at `_vdest`, and end that flight.
    void SetVel();
    void StopFlying();

    // ---- damage, death and the dead body (Damage.cpp, Ragdoll.cpp) ----
    unsigned Answers() const override;
    // The damage entry: the card, frozen and cheat rules, the template's hooks, the hit reaction
    // or the death; a dead body loses `_HealthAfterDeath` and may turn into gibs. A damage that
    // is not finite is ignored.
    void OnDamage(const DamageCall& hit) override;
    // Routed to StdRagdollOnCollision once a ragdoll with registered bones is on.
    void OnCollision(const CollisionReport& report) override;
    void InDeathZone(Vec3 at, const std::string& zone) override;
    // One logic step of a dead actor, until its body ends.
    virtual void OnDeathUpdate();
    // The steps left of the death timer (`_deathTimer` by name), also while the body sleeps it out.
    std::optional<double> DeathTimerLeft() const;
    // A body sleeping out its death timer takes its count back and returns to the step calls.
    void WakeCorpse();
    // The body is off the frame and step calls until its death timer runs out.
    bool CorpseAsleep() const;
    void ThrowHeart();
    void ExplodeBody();
    void Freeze();
    // Switches the body to a ragdoll, or to its gib model when the gib rules say so.
    void EnableRagdoll(bool enable, bool disablePO);
    // Replaces the body by its gib model: the gib entity, Refused when gibs are switched off for
    // the actor, NoGib when the engine makes none.
    enum class GibResult { Made, Refused, NoGib };
    GibResult CreateGib(const std::optional<std::string>& newModel = {});
    // A template may replace it outright (calling CActor::StdRagdollOnCollision for the base's work).
    virtual void StdRagdollOnCollision(const CollisionReport& report);
    // Starts, or restarts once it has ended, the electric shaking of a dead ragdoll.
    void Electrize();
    // The dead actor's per-step shaking and delayed gib burst.
    void ShakeStep();
    void GibBurstStep();
    // Spawns one of the rings under a body gibbed in the air.
    void RingDrop();
    // Steps of OnDamage: the death sequence (false when a hook cancelled it), infighting, the
    // hit reaction and blood; and the release of the bound process's entity.
    bool Die(const DamageCall& hit);
    void Infighting(CObject* attacker);
    void HitReaction(const DamageCall& hit, double damage);
    void Bleed(const DamageCall& hit);
    void ReleaseProcBind(bool kill);
    // Lets the engine report the set's bones and installs StdRagdollOnCollision.
    void RegisterBones(const RagdollCollisionSet& set);

    // ---- attacks (Attacks.cpp, Throwing.cpp) ----
    // A hitscan shot, carried out by the brain (nothing without one).
    void WeaponFire(std::optional<double> yDest = {}, std::optional<double> lrSrcZ = {},
                    std::optional<double> lrSrcY = {});
    // A melee blow at the brain's enemy: `par3`, `par4` the knock-back speeds of a struck player
    // (both or none), `damageSound` a sample of the actor's sound folder.
    void damage(std::optional<double> par3 = {}, std::optional<double> par4 = {},
                std::optional<std::string> damageSound = {});
    // Spawns the throwable and carries it at its joint.
    void TakeToThrow();
    // Spawns the throwable at a joint and throws it at once.
    void ThrowImmid(std::optional<double> angle = {}, bool straight = false, std::optional<std::string> joint = {},
                    std::optional<double> angleDiff = {}, std::optional<double> jointOffsetX = {},
                    std::optional<double> jointOffsetY = {}, std::optional<double> jointOffsetZ = {});
    // Throws the carried object; the throw's angle (the actor's `angle` when nothing is carried).
    double ThrowTaken(std::optional<double> forceYaw = {}, bool straight = false, std::optional<double> angleDiff = {});
    // ---- animation (Animation.cpp) ----
    bool SetAnim(const std::string& anim, std::optional<bool> loop = {}, std::optional<double> speed = {},
                 std::optional<double> blend = {});
    bool ForceAnim(const std::string& anim, std::optional<bool> loop = {}, std::optional<double> speed = {},
                   std::optional<double> blend = {});
    void SetAnimSpeed(double speed);
    void ZeroEventsTime() { _lastEventCheck = 1; }
    void SortEvents();
    void LaunchFullAnimEvent(const std::string& anim);
    // The per-frame clock and end of the animation, the per-step event walk, and the per-frame
    // walk-animation speed ramp.
    void UpdateAnimClock();
    void WalkAnimEvents();
    void UpdateWalkAnimRamp(double delta);
    // Builds `_AnimEVENTS` from the template's animations and sound bindings.
    void BuildAnimEvents();

    // ---- effects and sounds (Effects.cpp) ----
    void PlayRandomSound2D(const Value& keyOrList, bool noRandomize = false);
    EntityHandle BindRandomSound(const Value& keyOrList, std::optional<double> dist1 = {},
                                 std::optional<double> dist2 = {}, const Value& joint = {},
                                 bool doNotAutodelete = false, bool loop = false, bool disablePitch = false);
    SoundHandle PlaySoundAndStopLast(const std::string& name, std::optional<double> dist1 = {},
                                     std::optional<double> dist2 = {}, bool noRandomize = false);
    SoundHandle PlaySoundHit(const std::string& name, std::optional<double> dist1 = {},
                             std::optional<double> dist2 = {});
    SoundHandle PlaySoundHitIfNotPlayingLast(const std::string& name, std::optional<double> dist1 = {},
                                             std::optional<double> dist2 = {});
    bool IsPlayingLastSound() const;
    bool StopLastSound(std::optional<SoundHandle> handle = {});
    EntityHandle PlaySoundHitBinded(const Value& nameOrList, std::optional<double> dist1 = {},
                                    std::optional<double> dist2 = {}, const Value& joint = {}, bool loop = false);
    void StopSoundHitBinded();
    EntityHandle AddPFX(const std::string& effect, std::optional<double> scale = {}, std::optional<Vec3> pos = {},
                        std::optional<Quat> rot = {}, std::optional<Vec3> normal = {});
    EntityHandle BindFX(const std::string& name, std::optional<double> scale = {}, const Value& joint = {},
                        Vec3 offset = {}, const Value& rotateWithJoint = {}, std::optional<Vec3> rotation = {});
    EntityHandle BindTrail(const std::string& name, const std::vector<std::string>& joints);
    void BindTrailSword(const std::string& name, const std::vector<std::string>& joints);
    void EndTrailSword();
    void BloodFX(Vec3 at, std::optional<Vec3> normal = {});
    virtual void FootFX(const std::string& joint, std::optional<double> size = {});
    void ApplySpecular(const std::map<std::string, std::array<double, 4>, std::less<>>* map = nullptr);
    void ApplyFresnel(const std::map<std::string, FresnelDefinition, std::less<>>* map = nullptr);
    struct TraceResult {
        bool hit = false;
        std::optional<double> distance;
        EntityHandle entity = NoEntity;
    };
    TraceResult Trace(double length, double angDegrees = 0, bool fixed = false);
    double GetNearestActorDist(Vec3 p) const;
    struct ClosestJoint {
        int index = -1;
        Vec3 pos;
    };
    ClosestJoint GetClosestJoint(Vec3 p, EntityHandle target) const;
    int GetAnyJoint() const;
    void StopMovement();
    void StartMovement();
    // The sample's name as played: "$/" names a path of its own, anything else lies in the
    // actor's sound folder. The name is built in a buffer of the actor, so that playing a sound
    // allocates nothing once the buffer has grown; it holds until the next call.
    const std::string& SampleName(const std::string& sample) const;
    // The firing event's names when `key` is the text of its first argument, made anew when
    // the template, entity or sound folder changed; nothing for any other call.
    EventNames* FiringNames(std::string_view key);
    // A sound definition's sample `index` as played, taken from the event's names when given.
    const std::string& PlayedSample(const EventNames* names, const SoundDefinition& d, std::size_t index) const;

    // ---- turning (Turning.cpp) ----
    void RotateTo(double angDegrees);
    void Rotate(double angDegrees);
    void RotateToVector(Vec3 target);
    bool IsRotating();
    void UpdateRotate(double delta);
    bool RotateWithAnim(double angDegrees);
    bool RotateToWithAnim(double angDegrees);
    bool RotateToVectorWithAnim(Vec3 target);
    void UpdateRotateWithAnim(double delta);

    // The current animation's event list, found once per start.
    const std::vector<ActorAnimEvent>* AnimationEvents();

private:
    // A body with nothing to do but wait out its death timer sleeps: `_deathTimer` keeps the count
    // of the step it fell asleep in (`slept`, of the registry's Update walks), and the registry
    // wakes it at step `wake` (0: awake), the step at which the count has run out.
    struct CorpseSleep {
        std::uint64_t slept = 0, wake = 0;
    };
    Transient<CorpseSleep> corpseSleep_;
    bool CorpseCanSleep() const;
    void SleepOutDeathTimer();
    // The current list, found once per start (a copy of the actor finds its own).
    Transient<const std::vector<ActorAnimEvent>*> eventsCache_;
    // The time of the event at the cursor of a list (infinite past its end), so that a step with
    // no event due reads nothing outside the actor; it holds while list and cursor are the same,
    // and SortEvents drops it, so that a list changed and sorted again is read anew.
    // While WalkAnimEvents runs an event of the list, `firing` is its place in it plus one (0:
    // none), so that the event's call can take the event's names (FiringNames).
    struct NextEvent {
        const std::vector<ActorAnimEvent>* list = nullptr;
        int cursor = 0;
        int firing = 0;
        double time = 0;
    };
    Transient<NextEvent> nextEvent_;
    EntityHandle AddPFXOf(const ParticleDefinition* def, const std::string& effect, std::optional<double> scale,
                          std::optional<Vec3> pos, std::optional<Quat> rot, std::optional<Vec3> normal);
    // Counts the starts of animations, so that an event walk sees a start made by an event.
    std::uint64_t animStarts_ = 0;
    mutable Transient<std::string> sampleName_;
    void BindLightOnce();
    void AddWaterImpact();
    void TrackHead(double delta);
    void RunWatchdogs();
    // Walking and flying: the floor at the destination or a little beyond it (with `both`, at
    // the two), the sideways offset of a waypoint, the end of a walk or flight, a frame's move
    // handed to the pawn, and the brain clock.
    bool FloorAtDestination(bool both);
    void DisplaceWaypoint(Vec3& waypoint);
    void EndWalk();
    void ApplyMove(Vec3 move, double delta, bool flight);
    std::optional<double> BrainClock() const;
    // Closes the obstacle window once per brain step, and stops the actor when it was held up
    // in consecutive windows.
    void ObstacleTest(double factor, bool flight);
    // Shared by walks and flights: the request's running (NeverRun, then NeverWalk), the reset of
    // the movement sums, and the play speed of a walk or flight animation.
    bool RunningWalk(bool run) const;
    void ResetWalkSums();
    double WalkAnimSpeed(const std::string& anim);
    // An entry of the template's model data as the data gave it; nil when absent.
    const Value& SubClassEntry(std::string_view key) const;
};

}  // namespace grim

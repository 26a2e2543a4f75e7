// The slot-1 weapon's head ("GrimHead.CItem"), an object only on the game-logic machine. Every
// frame it sweeps a trace along the stretch it travelled (from the owner's eye at first), hurts
// what it strikes, sticks in fixed level geometry or turns back from anything else, and on its way
// back flies straight to its owner, where it removes itself; the weapon then takes it back. The
// plain head knocks actors back and makes dead bodies in a single game give out items; the
// spinning head passes through actors. Clients see it through its synchro string.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/CItem/CItem.h"
#include "platform/WORLD.h"

namespace grim {

class CPlayer;

// `v` turned by the unit quaternion `q`.
Vec3 TurnByQuat(const Quat& q, Vec3 v);

class GrimHead : public Derived<GrimHead, CItem> {
public:
    static constexpr std::string_view kKey = "GrimHead.CItem";
    // The plain head's particle effect.
    static constexpr std::string_view kGlow = "FX_grim_2";
    // Within this distance of the owner's target point the head is caught.
    static constexpr double kCatchDistance = 1.5;
    // The owner's target point stands this high above the owner's position.
    static constexpr double kTargetHeight = 1.62;
    // Within this distance the return is heard.
    static constexpr double kBackSoundDistance = 20;
    // The most actors a spinning head passes through in one frame.
    static constexpr std::size_t kMaxPierced = 16;

    GrimHead();
    static void DeclareFields(FieldList<GrimHead>& f);
    static void DeclareHooks(HookList<GrimHead>& h) {
        h.Add(&ObjectHooks::OnInitTemplate, &GrimHead::OnInitTemplate)
            .Add(&ObjectHooks::Client_OnCreateEntity, &GrimHead::Client_OnCreateEntity)
            .Add(&CItemHooks::OnCreateEntity, &GrimHead::OnCreateEntity)
            .Add(&CItemHooks::OnPrecache, &GrimHead::OnPrecache);
    }
    // The plain head's glow.
    void OnPrecache();
    // The template's data checked once: counts below their least are raised to it, with a log line.
    void OnInitTemplate();
    // Synchronisation, the synchro string, a non-colliding body outside the tracer, the start point.
    void OnCreateEntity();
    // The effect by the letter: "s" the rotor's loop bound to the entity, else the head's glow.
    void Client_OnCreateEntity(EntityHandle e, std::optional<std::string_view> letter);
    // The flight, the stuck wait or the return, every frame.
    void HeadTick(double delta);
    // A line trace between two points with the owner kept out; the struck body comes with it.
    WORLD::TraceHit Trace(Vec3 from, Vec3 to, int& body) const;
    static void CL_HitWallSFX(GameContext& S, std::span<const Value> args);

    // What this head struck on its flight: objects hurt (the last by name), and whether it stuck
    // in the level.
    int ObjectsHit = 0;
    bool StuckInLevel = false;
    std::string LastStruck;

    Vec3 _lastTraceStartPoint;
    bool _spinning = false;
    double Damage = 0, BackSpeed = 30, BackImpulse = 0, MonstersBackVelocity = 1, Range = 40;
    Vec3 StartPos;
    bool _back = false, _bsnd = false;
    // Template data: the items a dead body gives (names without ".CItem"), the hits per item and
    // the most items one body gives.
    std::vector<std::string> ThrowItemFromBody;
    double ThrowItemFromBodyHitCount = 3, ThrowItemFromBodyMaxCount = 3;

private:
    CPlayer* OwnerPlayer() const;
    void Fly(CPlayer& owner);
    // One trace of this frame's stretch and what it strikes; true when a spinning head passed
    // through the entity `through` and the stretch is to be traced again without it.
    bool StrikeAlong(CPlayer& owner, Vec3 from, Vec3 sweep, Vec3 p, Vec3 d, Vec3 v, EntityHandle& through);
    void Return(double delta, CPlayer& owner);
    // A plain head's strike of an entity after the damage: it stops, pushes and drops items.
    void Strike(CPlayer& owner, const WORLD::TraceHit& hit, int body, CObject* obj, Vec3 at, Vec3 d, bool fixedMesh);
    void DropItem(CObject& body, Vec3 from);
};

}  // namespace grim

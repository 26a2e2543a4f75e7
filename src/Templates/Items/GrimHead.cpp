// The slot-1 weapon's head: see GrimHead.h. A hit of the level's own geometry (a trace that
// strikes no entity) is a strike of the fixed level mesh: the head sticks there.
#include "Templates/Items/GrimHead.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"
#include "Templates/Weapons/GrimVane/GrimVane.h"
#include "Templates/Weapons/WeaponFX.h"

namespace grim {

// Carries a thrown head from its creation to its return. HeadTick is the driver: it removes the
// head when its owner is lost, and otherwise flies it or brings it back, as _back decides. Fly
// traces the stretch covered since the last tick, StrikeAlong judges what was hit, and Strike
// applies pushes and drops for a head that is not spinning. A strike either sets _back or leaves
// the head stuck in fixed mesh. Entities and bodies taken out of the intersection solver for a
// trace must go back in before the tick ends.
Vec3 TurnByQuat(const Quat& q, Vec3 v) {
    // t = 2 (q.xyz x v); v' = v + w t + q.xyz x t
    const Vec3 u{q.x, q.y, q.z};
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    // Needs a unit quaternion. For a quarter turn about y (w = y = 0.707) and v = (0, 0, -0.5), t
    // is (-0.707, 0, 0) and the result (-0.5, 0, 0).
    const Vec3 t = grim::Scale(cross(u, v), 2);
    const Vec3 c = cross(u, t);
    return {v.x + q.w * t.x + c.x, v.y + q.w * t.y + c.y, v.z + q.w * t.z + c.z};
}

GrimHead::GrimHead() {
    // No pick-up test, and synchronised only when the item base itself asks.
    UpdateSlot = nullptr;
    // The base's handler must be saved before the slot is cleared on the next line, or null would
    // be saved.
    _SynchronizeSlot = SynchronizeSlot;
    SynchronizeSlot = nullptr;
    TickSlot = TickHook::Member<GrimHead>(&GrimHead::HeadTick);
}

void GrimHead::DeclareFields(FieldList<GrimHead>& f) {
    f.Add("_lastTraceStartPoint", &GrimHead::_lastTraceStartPoint)
        .Add("_spinning", &GrimHead::_spinning)
        .Add("Damage", &GrimHead::Damage)
        .Add("BackSpeed", &GrimHead::BackSpeed)
        .Add("BackImpulse", &GrimHead::BackImpulse)
        .Add("MonstersBackVelocity", &GrimHead::MonstersBackVelocity)
        .Add("Range", &GrimHead::Range)
        .Add("StartPos", &GrimHead::StartPos)
        .Add("_back", &GrimHead::_back)
        .Add("_bsnd", &GrimHead::_bsnd)
        .Add("ThrowItemFromBody", &GrimHead::ThrowItemFromBody)
        .Add("ThrowItemFromBodyHitCount", &GrimHead::ThrowItemFromBodyHitCount)
        .Add("ThrowItemFromBodyMaxCount", &GrimHead::ThrowItemFromBodyMaxCount)
        .Add("ObjectsHit", &GrimHead::ObjectsHit)
        .Add("StuckInLevel", &GrimHead::StuckInLevel)
        .Add("LastStruck", &GrimHead::LastStruck);
}

void GrimHead::OnInitTemplate() {
    StdOnInitTemplate();
    SYSTEM* log = HasContext() ? S().E.sys : nullptr;
    // NaN and infinity are refused along with values out of range. A ThrowItemFromBodyHitCount of
    // 0 becomes 3, and a ThrowItemFromBodyMaxCount of -1 becomes 0, which means no drops at all.
    auto check = [&](const char* name, double& v, double least, double fallback) {
        if (std::isfinite(v) && v >= least && v <= 1e6) return;
        if (log)
            log->Log(std::string("GrimHead.CItem ") + name + " = " + FormatNumber(v) +
                     " refused (it must be a number from " + FormatNumber(least) + " to 1000000); " +
                     FormatNumber(fallback) + " is used");
        v = fallback;
    };
    check("ThrowItemFromBodyHitCount", ThrowItemFromBodyHitCount, 1, 3);
    check("ThrowItemFromBodyMaxCount", ThrowItemFromBodyMaxCount, 0, 0);
    // Bad names are removed once here, on the template; the log shows at most 64 characters of
    // each.
    std::erase_if(ThrowItemFromBody, [&](const std::string& n) {
        if (IsTemplateName(n)) return false;
        if (log)
            log->Log("GrimHead.CItem ThrowItemFromBody: \"" + n.substr(0, 64) + "\" is no template name; left out");
        return true;
    });
}

void GrimHead::OnCreateEntity() {
    GameContext& s = S();
    const EntityHandle e = _Entity;
    // The same letter goes into the synchro string and to Client_OnCreateEntity, so both describe
    // the same kind of head.
    const std::string_view letter = _spinning ? "s" : "n";
    s.E.entity->EnableNetworkSynchronization(e, true);
    s.E.entity->SetSynchroString(e, std::string(kKey) + ":" + std::string(letter));
    PO_Create(BodyTypes::Simple, 0.01, ECollisionGroups::Noncolliding);
    // Out of the solver, the head cannot be found by its own traces.
    s.E.entity->RemoveFromIntersectionSolver(e);
    // Both the Range test and the strength of the push are measured from this point.
    StartPos = Pos;
    s.E.entity->PO_SetMovedByExplosions(e, false);
    Client_OnCreateEntity(e, letter);
    if (s.E.rigid) s.E.rigid->PO_SetMissile(e, MPProjectileTypes::GrimHead);
}

void GrimHead::OnPrecache() {
    if (HasContext()) S().GetPrecache().PrecacheParticleFX(std::string(kGlow));
}

void GrimHead::Client_OnCreateEntity(EntityHandle e, std::optional<std::string_view> letter) {
    if (!HasContext() || e == NoEntity) return;
    GameContext& s = S();
    // A spinning head gets the rotor loop and no glow; any other letter, or none, gets the glow.
    if (letter && *letter == "s") {
        s.E.sound->BindSound(e, "weapons/GrimVane/rotor_loop", 10, 40, true, -1, false, false);
        return;
    }
    const EntityHandle fx = s.E.entity->Create(ETypes::ParticleFX, std::string(kGlow), "", 0.5);
    // If the effect could not be created, the head simply flies without a glow.
    if (!s.E.entity->Exists(fx)) return;
    // Registered as a child, the glow is tied to the head's entity and needs no handle kept here.
    s.E.entity->RegisterChild(e, fx, true, -1);
    if (s.E.particle) s.E.particle->SetParentOffset(fx, {0, 0, -0.1}, JointId{}, std::nullopt);
    s.E.world->AddEntity(fx);
}

namespace {

GrimVane* SlotOneWeapon(CPlayer& p) {
    // Null when slot 1 is empty or holds another kind of weapon; the callers then skip their
    // counters.
    auto it = p.Weapons.find(1);
    return it == p.Weapons.end() ? nullptr : dynamic_cast<GrimVane*>(it->second.get());
}

}  // namespace

CPlayer* GrimHead::OwnerPlayer() const {
    return dynamic_cast<CPlayer*>(ObjOwner.get());
}

WORLD::TraceHit GrimHead::Trace(Vec3 from, Vec3 to, int& body) const {
    // The owner's entity is skipped, so a trace starting close to the thrower does not hit them.
    // The struck physics body comes back through the reference.
    const CPlayer* owner = OwnerPlayer();
    return TraceSkipping(S(), from, to, owner ? owner->_Entity : NoEntity, &body);
}

void GrimHead::HeadTick(double delta) {
    if (!HasContext() || Killed()) return;
    GameContext& s = S();
    CPlayer* owner = OwnerPlayer();
    // An owner that died or went takes the head with it; so does a head without its entity.
    if (!owner || owner->_died || owner->Killed() || _Entity == NoEntity || !s.E.entity->Exists(_Entity)) {
        s.GObjects.ToKill(this);
        return;
    }
    // A negative step would move a returning head away from its owner.
    if (!std::isfinite(delta) || delta < 0) return;
    if (_back) {
        Return(delta, *owner);
    } else if (s.E.entity->PO_IsEnabled(_Entity)) {
        // A head that is neither returning nor has an enabled body stays where it is, until its
        // owner is lost.
        Fly(*owner);
    }
}

void GrimHead::Fly(CPlayer& owner) {
    GameContext& s = S();
    const Vec3 p = s.E.entity->GetPosition(_Entity);
    const Vec3 v = s.E.entity->GetVelocity(_Entity);
    const double speed = Length(v);
    // A head that no longer moves, or left the finite numbers, cannot fly on: it turns back.
    if (!Finite(p) || !std::isfinite(speed) || speed < 1e-9) {
        _back = true;
        return;
    }
    const Vec3 d = grim::Scale(v, 1 / speed);
    // The straight distance from StartPos is tested, and the negation makes a NaN Range turn the
    // head back too.
    if (!(Length(Sub(p, StartPos)) < Range)) {
        _back = true;
        return;
    }
    // The traced point lies half a unit ahead of the centre, along the head's own negative z axis.
    const Vec3 sweep = Add(p, TurnByQuat(s.E.entity->GetQuaternion(_Entity), {0, 0, -0.5}));
    // Tracing from the last tick's point to this one leaves no gap between ticks, however fast the
    // head flies.
    const Vec3 from = _lastTraceStartPoint;
    _lastTraceStartPoint = sweep;
    // The spinning head hurts every actor its stretch crosses: each one it passes is out of the
    // tracer while the stretch is traced again, and back in afterwards.
    std::array<EntityHandle, kMaxPierced> passed{};
    std::size_t n = 0;
    EntityHandle through = NoEntity;
    // StrikeAlong returns true just when a spinning head passed through an entity. Taking that
    // entity out lets the next trace reach what is behind it instead of hitting it again.
    while (StrikeAlong(owner, from, sweep, p, d, v, through) && n < passed.size()) {
        s.E.entity->RemoveFromIntersectionSolver(through);
        passed[n++] = through;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // The damage may have removed an entity in the meantime, so each is checked before it goes
        // back.
        if (s.E.entity->Exists(passed[i])) s.E.entity->AddToIntersectionSolver(passed[i]);
    }
}

bool GrimHead::StrikeAlong(CPlayer& owner, Vec3 from, Vec3 sweep, Vec3 p, Vec3 d, Vec3 v, EntityHandle& through) {
    GameContext& s = S();
    int body = 0;
    WORLD::TraceHit hit = Trace(from, sweep, body);
    if (!hit.hit) return false;
    RIGID* rigid = s.E.rigid;
    if (hit.entity != NoEntity) {
        // Glass that the head breaks does not stop it.
        if (s.E.impact->CheckStartGlass(hit.entity, hit.point, 0.3, v)) return false;
        const auto group = rigid ? rigid->PO_GetCollisionGroup(hit.entity) : std::nullopt;
        // Effects and bodies that do not collide are flown through without a strike.
        if (group == ECollisionGroups::Noncolliding || group == ECollisionGroups::Particles) return false;
        if (s.E.impact->IsWater(hit.entity)) {
            WeaponSnd3D(s, GrimVane::kName, "head_hit_water", hit.point);
            _back = true;
            return false;
        }
    }
    // A hit without an entity is the level itself and counts as fixed mesh, to which a head can
    // stick.
    bool fixedMesh = hit.entity == NoEntity || (rigid && rigid->IsFixedMesh(hit.entity));
    // Mesh that is not held fixed by physics turns the head back with no damage and no push.
    if (hit.entity != NoEntity && fixedMesh && !(rigid && rigid->PO_IsFixed(hit.entity))) {
        _back = true;
        return false;
    }
    CObject* obj = hit.entity != NoEntity ? s.EntityToObject.Find(hit.entity) : nullptr;
    // Only actors whose _Class is exactly CActor get the loose-part test, and only when the trace
    // named a body.
    if (auto* actor = dynamic_cast<CActor*>(obj);
        actor && obj->_Class == "CActor" && !actor->stakeCanHitNotLinkedJoint && rigid && body) {
        const int j = s.E.body->GetJointFromHavokBody(hit.entity, body);
        const int root = s.E.mdl->GetJointIndex(hit.entity, "root");
        const int sub = s.E.mdl->GetJointIndex(hit.entity, "k_sub_root");
        // A joint belongs to the actor's main body if it is linked to either of the two root
        // joints; a model lacking both skips the test.
        const bool linked = (root >= 0 && rigid->JointsLinked(hit.entity, root, j)) ||
                            (sub >= 0 && rigid->JointsLinked(hit.entity, sub, j));
        if (j >= 0 && (root >= 0 || sub >= 0) && !linked && !actor->DontTestRootLink) {
            // A loose part (a dropped weapon): the head strikes what lies behind it.
            rigid->RemoveBodyFromIntersectionSolver(body);
            int body2 = 0;
            const WORLD::TraceHit again = Trace(from, sweep, body2);
            // The body goes back right after the single trace, before any return can leave it out.
            rigid->AddBodyToIntersectionSolver(body);
            CObject* obj2 = again.hit && again.entity != NoEntity ? s.EntityToObject.Find(again.entity) : nullptr;
            // With no object behind the loose part the strike is dropped and the head flies on.
            if (!obj2) return false;
            hit = again;
            body = body2;
            obj = obj2;
            fixedMesh = rigid->IsFixedMesh(hit.entity);
        }
    }
    // OnDamage may remove the struck object, and it is still used below.
    const Ref<CObject> struck(obj);
    if (obj && obj->TakesDamage()) {
        ++ObjectsHit;
        LastStruck = obj->_Name;
        if (GrimVane* w = SlotOneWeapon(owner)) {
            ++w->HeadHits;
            w->LastHeadStruck = obj->_Name;
        }
        obj->OnDamage({.damage = Damage,
                       .attacker = &owner,
                       .attackType = AttackTypes::Grimvane,
                       .at = hit.point,
                       .normal = hit.normal,
                       .body = body});
        // The damage can take the struck body out of the world; 0 then keeps the later pushes from
        // using it.
        if (body && rigid && !rigid->IsHavokBodyInWorld(body)) body = 0;
    }
    // The damage may also have ended this head, so its entity is checked again before use.
    if (Killed() || _Entity == NoEntity || !s.E.entity->Exists(_Entity)) return false;
    obj = struck.get();
    if (_spinning) {
        const bool actor = obj && obj->_Class == "CActor";
        const auto* item = dynamic_cast<const CItem*>(obj);
        // A spinning head cuts through actors and through items with a DestroyPack. Anything else
        // stops it: its body is removed, it turns back and plays its closing animation.
        if (!actor && !(item && item->DestroyPack)) {
            if (body && rigid) rigid->HitPhysicObject(body, hit.point, grim::Scale(d, 250));
            if (rigid) rigid->PO_Remove(_Entity);
            _back = true;
            s.E.mdl->SetAnim(_Entity, "close", false, 1, 0.2, {}, {});
            return false;
        }
        through = hit.entity;
        return through != NoEntity;
    }
    Strike(owner, hit, body, obj, p, d, fixedMesh);
    return false;
}

void GrimHead::Strike(CPlayer& owner, const WORLD::TraceHit& hit, int body, CObject* obj, Vec3 from, Vec3 d,
                      bool fixedMesh) {
    GameContext& s = S();
    RIGID* rigid = s.E.rigid;
    s.E.entity->SetPosition(_Entity, hit.point);
    if (rigid) rigid->PO_Remove(_Entity);
    const bool single = s.Game.GMode == GModes::SingleGame;
    const bool living = obj && (obj->_Class == "CActor" || obj->_Class == "CPlayer");
    if (living && rigid && rigid->GetEntityType(hit.entity) == ETypes::Model) {
        // The push grows with the distance flown. After 10 units with MonstersBackVelocity at 1, a
        // is 6.5: the joints get 0.65 along the flight plus 5 upwards, and the struck body 6.5
        // along it plus 20 upwards.
        const double a = Length(Sub(StartPos, hit.point)) * 0.65 * MonstersBackVelocity;
        const int j = body ? s.E.body->GetJointFromHavokBody(hit.entity, body) : -1;
        const Ref<CObject> keep(obj);
        // The drop appears where the head was at this tick, not at the hit point on the body.
        if (single) DropItem(*obj, from);
        obj = keep.get();
        const CPlayer::GroundHit ground = owner.IsOnGround();
        const CObject* under = ground.hit ? s.EntityToObject.Find(ground.entity) : nullptr;
        // What the owner is standing on is not pushed, so a throw at one's own feet does not
        // launch it.
        if (obj && under != obj && std::isfinite(a)) {
            if (!single) {
                // Outside a single game the push is fixed: upwards and back against the flight,
                // whatever the distance.
                s.E.entity->SetVelocity(hit.entity, {-5 * d.x, 12, -5 * d.z});
            } else if ((body && rigid->IsHavokBodyPinned(body)) || s.E.body->IsPinned(hit.entity)) {
                // A pinned body gets only an impulse, not the velocities that would fling it off.
                if (body) rigid->HitPhysicObject(body, hit.point, grim::Scale(d, BackImpulse));
            } else {
                const Vec3 push = Add(grim::Scale(d, a / 10), {0, 5, 0});
                if (j >= 0) {
                    s.E.impact->ApplyVelocitiesToJointLinked(hit.entity, j, push, {});
                } else {
                    s.E.body->ApplyVelocitiesToAllJoints(hit.entity, push);
                }
                // Set after the joint velocities, so the struck body ends with its own stronger
                // push.
                if (body) rigid->SetHavokBodyVelocity(body, Add(grim::Scale(d, a), {0, 20, 0}));
            }
        }
        WeaponSnd3D(s, GrimVane::kName, "head_hit_enemy", hit.point);
    } else {
        if (body && rigid) rigid->HitPhysicObject(body, hit.point, grim::Scale(d, BackImpulse));
        const Value args[] = {static_cast<double>(_Entity)};
        SendWeaponFX(s, "GrimHead.CL_HitWallSFX", args);
    }
    if (!fixedMesh) {
        _back = true;
    } else {
        // _back stays false here, so HeadTick does not bring a stuck head home by itself.
        StuckInLevel = true;
        if (GrimVane* w = SlotOneWeapon(owner)) ++w->HeadsStuck;
    }
}

void GrimHead::DropItem(CObject& struck, Vec3 from) {
    auto* a = dynamic_cast<CActor*>(&struck);
    if (!a || a->_gibbed.value_or(false) || !a->_enabledRD || a->disableFreeze) return;
    GameContext& s = S();
    // The first counted hit only starts the count. It starts at 0 if a Grimvane attack killed the
    // actor, so the killing blow does not count.
    if (!a->_hitByGrimCount) {
        a->_hitByGrimCount = a->_diedByAttackType == AttackTypes::Grimvane ? 0 : 1;
        return;
    }
    *a->_hitByGrimCount += 1;
    // With a hit count of 3 and a start at 1, the second hit makes 2 and the third makes 3, which
    // passes; the count then restarts at 0.
    if (*a->_hitByGrimCount < ThrowItemFromBodyHitCount) return;
    a->_hitByGrimCount = 0;
    // Counted before the limit is tested: with a maximum of 2 the first two rounds may drop an
    // item and the third is refused.
    a->_treasuresGained += 1;
    if (a->_treasuresGained > ThrowItemFromBodyMaxCount || s.GObjects.Find("Lucifer_001")) return;
    if (ThrowItemFromBody.empty()) return;
    // The draw runs from 1 to n and is shifted to a zero-based index; names past the first 1000
    // are not drawn.
    const int n = static_cast<int>(std::min<std::size_t>(ThrowItemFromBody.size(), 1000));
    const std::string& name = ThrowItemFromBody[static_cast<std::size_t>(DrawWhole(s.Rng, 1, n) - 1)];
    // The name becomes a template key that the templates may look up in the data folder.
    if (!IsTemplateName(name)) return;
    const std::string key = name + ".CItem";
    auto made = s.Templates.CloneTemplate(key);
    auto* item = dynamic_cast<CItem*>(made.get());
    // A missing template and one that is no item end up here alike, and the hit goes on without a
    // drop.
    if (!item) {
        s.E.sys->Log("GrimHead: no item " + key + " to drop; skipped");
        return;
    }
    const Vec3 at{from.x + s.FRand(-0.2, 0.2), from.y, from.z + s.FRand(-0.2, 0.2)};
    const Vec3 rot{s.FRand(-3.14, 3.14), s.FRand(-3.14, 3.14), s.FRand(-3.14, 3.14)};
    if (CObject* added = s.AddObject(std::move(made), item->Scale, at, rot, true)) added->Synchronize(0);
}

void GrimHead::Return(double delta, CPlayer& owner) {
    GameContext& s = S();
    // The way back is set position by position, so the physics body must not move the head as
    // well.
    if (s.E.rigid) s.E.rigid->PO_Remove(_Entity);
    // An owner without an entity gives a NaN target, which the finite test below turns into
    // removal.
    const Vec3 o = owner._Entity != NoEntity ? s.E.entity->GetPosition(owner._Entity) : Vec3{NAN, NAN, NAN};
    const Vec3 target{o.x, o.y + kTargetHeight, o.z};
    const Vec3 p = s.E.entity->GetPosition(_Entity);
    const double dist = Length(Sub(target, p));
    // Without a way back (no owner's body, no finite point or speed) the head is taken away.
    if (!Finite(target) || !Finite(p) || !std::isfinite(dist) || !std::isfinite(BackSpeed) || BackSpeed <= 0) {
        s.GObjects.ToKill(this);
        return;
    }
    // _bsnd lets the sound play once, though the head may spend several ticks within this
    // distance.
    if (dist <= kBackSoundDistance && !_bsnd) {
        _bsnd = true;
        WeaponSnd2D(s, GrimVane::kName, "head_back");
    }
    if (dist < kCatchDistance) {
        s.GObjects.ToKill(this);
        return;
    }
    // Each step ends at the target at most, so the head never swings to and fro about it.
    const double step = std::min(delta * BackSpeed, dist);
    // The fraction step / dist scales the whole way to the target. With delta 0.1 and BackSpeed 30
    // the step is 3: from 10 away the head covers 0.3 of the way, and from 2 away it lands on the
    // target.
    s.E.entity->SetPosition(_Entity, Add(p, grim::Scale(Sub(target, p), step / dist)));
}

void GrimHead::CL_HitWallSFX(GameContext& S, std::span<const Value> args) {
    if (args.empty()) return;
    // The first argument is the head's entity, as Strike sends it. A value that is no whole number
    // is ignored, since the effect may arrive with other arguments.
    const auto e = WholeNumber<EntityHandle>(args[0].AsNumber(0));
    if (!e || *e == NoEntity) return;
    WeaponSndEnt(S, GrimVane::kName, "head_hit_wall", *e);
}

}  // namespace grim

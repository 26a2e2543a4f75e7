// The shuriken and the electro disk: see ElectroItems.h.
#include "Templates/Items/ElectroItems.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Classes/CWeapon/CWeapon.h"
#include "Main/GameContext.h"
#include "Templates/Weapons/Lightning.h"
#include "stock/Explosion.h"

namespace grim {

namespace {

// The world reports the attacker as an entity in a single game, as a client id elsewhere.
std::optional<double> Attacker(GameContext& s, const CObject* owner) {
    // Players are tested first because outside a single game they are named by ClientID, which
    // other objects lack.
    if (const auto* p = dynamic_cast<const CPlayer*>(owner))
        return s.Game.GMode == GModes::SingleGame ? static_cast<double>(p->_Entity) : static_cast<double>(p->ClientID);
    // In the other modes an owner that is no player yields no attacker, as does a missing owner in
    // any mode.
    if (owner && s.Game.GMode == GModes::SingleGame) return static_cast<double>(owner->_Entity);
    return std::nullopt;
}

// The struck object takes the charge's damage, then the charge's explosion bursts where it stands.
void Strike(GameContext& s, CItem& self, const ThrownCharge& c, CObject* struck, int type) {
    CObject* owner = self.ObjOwner.get();
    // The finite test stops an infinite Damage, which would pass the comparison with 0.
    if (struck && struck->TakesDamage() && std::isfinite(c.Damage) && c.Damage > 0)
        struck->OnDamage({.damage = c.Damage, .attacker = owner, .attackType = type});
    // The burst is centred on the thrown item's own entity, not on the struck object. Either a
    // positive damage or a positive strength is enough for an explosion, so a charge can push
    // without hurting.
    const Vec3 at = s.E.entity->GetPosition(self._Entity);
    if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z) &&
        (c.ExplosionDamage > 0 || c.ExplosionStrength > 0))
        Explosion2(s, at, c.ExplosionStrength, c.ExplosionRange, Attacker(s, owner), type, c.ExplosionDamage);
    s.E.entity->SetVelocity(self._Entity, {});
    s.GObjects.ToKill(&self);
}

// The other entity of a contact, unless it is the thrower's own.
bool FromOwner(const CItem& self, const CollisionReport& r) {
    // The owner may be gone, and both handles could be NoEntity; without these tests a contact
    // with no entity could pass for the owner.
    const CObject* owner = self.ObjOwner.get();
    return owner && r.other != NoEntity && r.other == owner->_Entity;
}

}  // namespace

void ShurikenW::DeclareFields(FieldList<ShurikenW>& f) {
    f.Add("ExplosionStrength", &ShurikenW::ExplosionStrength)
        .Add("ExplosionRange", &ShurikenW::ExplosionRange)
        .Add("ExplosionDamage", &ShurikenW::ExplosionDamage)
        .Add("Damage", &ShurikenW::Damage)
        .Add("_ExplodeTimer", &ShurikenW::_ExplodeTimer)
        .Add("_burst", &ShurikenW::_burst);
}

void ShurikenW::OnApply(const CItem*) {
    // The body and gravity calls below need an entity, so applying the item without one sets up
    // nothing.
    if (!HasContext() || _Entity == NoEntity) return;
    PO_Create(BodyTypes::Sphere, Scale, ECollisionGroups::Missile);
    S().E.entity->PO_EnableGravity(_Entity, false);
    OnCollisionSlot = CollisionHook::Member<CItem>(&CItem::StdOnCollision);
    WorkMaskChanged();
}

bool ShurikenW::OnContact(const CollisionReport& r) {
    // Contacts with the owner are swallowed without bursting, so the shuriken can leave the
    // thrower's body.
    if (_burst || !HasContext() || FromOwner(*this, r)) return true;
    // A contact that maps to no object bursts with null: no direct hit, only the explosion.
    Burst(r.other != NoEntity ? S().EntityToObject.Find(r.other) : nullptr);
    return true;
}

void ShurikenW::OnUpdate() {
    // An unset timer, or one at 0 or below, means there is no fuse and only a contact bursts the
    // shuriken.
    if (_burst || !_ExplodeTimer || !(*_ExplodeTimer > 0)) return;
    *_ExplodeTimer -= 1.0 / 30;
    // With 0.05 s the first step leaves about 0.017 and the second about -0.017, so it bursts on
    // the second step.
    if (*_ExplodeTimer <= 0) Burst(nullptr);
}

void ShurikenW::Burst(CObject* struck) {
    if (_burst || !HasContext() || _Entity == NoEntity) return;
    // Set before Strike, so that a contact or update arriving during the damage or explosion
    // cannot burst it again.
    _burst = true;
    Strike(S(), *this, Charge(), struck, AttackTypes::Shuriken);
}

void ElectroDisk::DeclareFields(FieldList<ElectroDisk>& f) {
    f.Add("ExplosionStrength", &ElectroDisk::ExplosionStrength)
        .Add("ExplosionRange", &ElectroDisk::ExplosionRange)
        .Add("ExplosionDamage", &ElectroDisk::ExplosionDamage)
        .Add("Damage", &ElectroDisk::Damage)
        .Add("Timeout", &ElectroDisk::Timeout)
        .Add("ElectroDiskPinnedLifeTime", &ElectroDisk::ElectroDiskPinnedLifeTime)
        .Add("ChainRange", &ElectroDisk::ChainRange)
        .Add("ChainDamage", &ElectroDisk::ChainDamage)
        .Add("_pinned", &ElectroDisk::_pinned);
}

void ElectroDisk::OnApply(const CItem*) {
    if (!HasContext() || _Entity == NoEntity) return;
    PO_Create(BodyTypes::Sphere, Scale, ECollisionGroups::Missile);
    S().E.entity->PO_EnableGravity(_Entity, false);
    OnCollisionSlot = CollisionHook::Member<CItem>(&CItem::StdOnCollision);
    WorkMaskChanged();
}

bool ElectroDisk::OnContact(const CollisionReport& r) {
    if (!HasContext() || Killed() || FromOwner(*this, r)) return true;
    CObject* struck = r.other != NoEntity ? S().EntityToObject.Find(r.other) : nullptr;
    // This comes before the _pinned test, so a disk already stuck in a wall still strikes a target
    // that touches it.
    if (struck && struck->TakesDamage()) {
        Strike(S(), *this, Charge(), struck, AttackTypes::Electro);
    } else if (!_pinned) {
        // Stuck in the wall, it lives on for its pinned life.
        _pinned = true;
        S().E.entity->SetVelocity(_Entity, {});
        // Seconds become steps at 30 a second. A value that is not finite gives 0, which ends the
        // disk at its next update.
        const double pinned = std::isfinite(ElectroDiskPinnedLifeTime) ? ElectroDiskPinnedLifeTime * 30 : 0;
        // Pinning can shorten the life but not extend it: with the default 3 s, 150 steps left
        // become 90, while 40 left stay 40.
        Timeout = std::min(Timeout, std::max(pinned, 0.0));
    }
    return true;
}

void ElectroDisk::OnUpdate() {
    if (!HasContext() || Killed()) return;
    Timeout -= 1;
    // Written as a negation so that a NaN Timeout also removes the disk.
    if (!(Timeout > 0)) S().GObjects.ToKill(this);
}

CObject* ElectroDisk::FindAndDamageEnemy(GameContext& S, const CWeapon& weapon, Vec3 at, const CObject* hit) {
    // The chain's range and damage come from the template record, so no disk has to be in flight.
    const auto* tmpl = dynamic_cast<const ElectroDisk*>(S.Templates.Find(kKey));
    if (!tmpl) return nullptr;
    const double range = std::isfinite(tmpl->ChainRange) ? std::clamp(tmpl->ChainRange, 0.0, 1000.0) : 0;
    const double damage = std::isfinite(tmpl->ChainDamage) ? std::max(tmpl->ChainDamage, 0.0) : 0;
    const CObject* owner = weapon.ObjOwner.get();
    CActor* best = nullptr;
    // The squared range is the first bound, so one comparison handles both range and nearness.
    // With range 8 the bound is 64: an actor 10 away (100) fails, one 5 away (25) lowers the bound
    // to 25, and one 6 away (36) then fails.
    double bestD2 = range * range;
    S.GObjects.Actors([&](const CObject& o) {
        if (&o == hit || &o == owner || o._Entity == NoEntity) return;
        auto* a = dynamic_cast<CActor*>(const_cast<CObject*>(&o));
        if (!a || a->_died || a->Immortal || !(a->Health > 0) || !a->TakesDamage()) return;
        const Vec3 p = S.E.entity->GetPosition(a->_Entity);
        const double d2 = (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y) + (p.z - at.z) * (p.z - at.z);
        // An actor exactly at the range still counts, and of two equally near the later visited
        // wins. A NaN position fails the test.
        if (d2 <= bestD2) {
            bestD2 = d2;
            best = a;
        }
    });
    if (!best) return nullptr;
    // Holds the target while OnDamage runs, since the damage may remove it.
    const Ref<CObject> keep(best);
    // With no damage set the target is still returned, so a caller can tell that one was found.
    if (damage > 0)
        best->OnDamage({.damage = damage,
                        .attacker = const_cast<CObject*>(owner),
                        .attackType = AttackTypes::Electro,
                        .at = S.E.entity->GetPosition(best->_Entity)});
    return keep.get();
}

void ElectroDisk::RenderFX(GameContext& S, Vec3 from, const CObject& to) {
    if (to._Entity == NoEntity) return;
    const Vec3 points[2] = {from, S.E.entity->GetPosition(to._Entity)};
    // The size and the mostly blue colour are drawn afresh on each call, so the chain flickers
    // when it is drawn repeatedly.
    DrawBezierLine(S, points, 8, 11, S.FRand(0.04, 0.06),
                   PackRGB(DrawWhole(S.Rng, 65, 90), DrawWhole(S.Rng, 75, 115), DrawWhole(S.Rng, 200, 250)));
}

}  // namespace grim

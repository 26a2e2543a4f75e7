// What the vampire boss makes: its blood drops ("VampBlood.CItem"), the stone it throws
// ("VampStone.CItem") and the process of its earthquake ("TEarthquake.CProcess").
#pragma once

#include "Classes/CItem/CItem.h"

namespace grim {

class CActor;

// A drop of blood: a small body thrown by the boss that falls and lies for its `TimeToLive`.
class VampBlood : public Derived<VampBlood, CItem> {
public:
    static void DeclareHooks(HookList<VampBlood>& h) { h.Add(&CItemHooks::OnApply, &VampBlood::OnApply); }
    void OnApply(const CItem* old);
};

// The thrown stone: at its first contact with anything but its thrower it deals `Damage` (type
// Stone, the thrower named as the attacker) to what it struck, and breaks.
class VampStone : public Derived<VampStone, CItem> {
public:
    static void DeclareFields(FieldList<VampStone>& f);
    static void DeclareHooks(HookList<VampStone>& h) {
        h.Add(&CItemHooks::OnApply, &VampStone::OnApply).Add(&CItemHooks::CustomOnCollision, &VampStone::OnContact);
    }
    void OnApply(const CItem* old);
    bool OnContact(const CollisionReport& r);
    double Damage = 0;
    bool _hit = false;
};

// The earthquake that the boss runs from its walk area while its "earthquake" animation plays.
// The boss alone drives it (it has no step of its own in the registry, which holds it only so
// that the boss's `_proc` can refer to it and end it). `Init` (ground point, boss, stones) starts
// it; each `Update` shakes the camera every `ShakeEvery` calls; an `Update` with `TimeOut` below 0
// is its last and ends it.
class TEarthquake : public Derived<TEarthquake, CObject> {
public:
    TEarthquake() { _Class = "CProcess"; }
    static void DeclareFields(FieldList<TEarthquake>& f);
    static void DeclareMethods(MethodList<TEarthquake>& m) {
        m.Add("Update", [](TEarthquake& q, std::span<const Value>) { q.UpdateQuake(); });
    }
    void Init(Vec3 at, CActor* boss, CObject* stonesObj, const Value& stonesGiven);
    void UpdateQuake();

    double TimeOut = 0;
    double ShakeEvery = 10, ShakeRange = 40, ShakeTime = 20;
    Vec3 at_;
    Ref<CObject> boss_;
    // The stones as the boss handed them: its level object's name, or the value as given.
    Value stones;
    int _updates = 0;
    bool _inited = false, _ended = false;
};

}  // namespace grim

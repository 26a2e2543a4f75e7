// Test fixture for the slot-5 and slot-6 weapons: a started game (single by default) with the hero
// holding DriverElectro or RifleFlameThrower (their templates and their items' made here, with
// tunables of the fixture's own), a recording target that notes the damage calls it takes, and
// helpers that count the network calls sent and read the strips of the frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Classes/ActorWorld.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Templates/Items/ElectroItems.h"
#include "Templates/Weapons/DriverElectro/DriverElectro.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "Templates/Weapons/RifleFlameThrower/RifleFlameThrower.h"

namespace grim::test {

// An actor that keeps every damage call it takes, then takes it as an actor does.
class DamageLog : public Derived<DamageLog, CActor> {
public:
    void OnDamage(const DamageCall& hit) override {
        calls.push_back({hit.damage, hit.attackType, hit.at, hit.normal, hit.body});
        CActor::OnDamage(hit);
    }
    struct Call {
        double damage;
        std::optional<int> type;
        std::optional<Vec3> at, normal;
        std::optional<int> body;
    };
    std::vector<Call> calls;
};

struct ElectroWorld : ActorWorld {
    // The fixture's tunables, as the templates' data give them.
    static constexpr double kFireTimeout = 6, kAltFireTimeout = 3, kMinBurst = 3, kLength = 20, kDamage = 8;
    static constexpr double kDiskCost = 20, kDiskLife = 4, kShurikenDamage = 25, kShurikenBlast = 9;
    static constexpr double kRifleTimeout = 4, kBurst = 3, kReload = 12, kRifleDamage = 10, kFlameDamage = 7;
    static constexpr double kFlameTimeout = 2, kGasLife = 60;

    // `electro` and `rifle` add entries to both tables of tunables of each weapon; `mode` is the
    // game mode the machine then plays.
    explicit ElectroWorld(const std::string& electro = "", const std::string& rifle = "",
                          int mode = GModes::SingleGame);
    CPlayer& P() { return *s->Player.get(); }
    // The hero's weapon of slot 5 or 6, current, facing +z.
    DriverElectro& Electro();
    RifleFlameThrower& Rifle();
    // An actor of the class T standing `ahead` units in front of the hero's head, at its height.
    template <class T = CActor>
    T& Target(double ahead, const std::string& lines = "") {
        T& a = Spawn<T>("Target" + std::to_string(s->GObjects.LiveCount()), GhoulData("o.CreatePO = true\n" + lines));
        Stand(a, ahead);
        return a;
    }
    void Stand(CActor& a, double ahead);
    // A wall across the view `ahead` units before the head.
    void Wall(double ahead);
    void Hold(std::uint32_t mask) { eng.Player().PO_SetAction(P()._Entity, mask); }
    int Sent(std::string_view method) const;
    // The names of the calls sent, in order, of the methods whose name starts with `prefix`.
    std::vector<std::string> SentNames(std::string_view prefix) const;
    Vec3 Head() const;
    void SetAmmo(std::string_view kind, double n) { SetAmmoCount(P(), kind, n); }
    double Ammo(std::string_view kind) { return AmmoCount(P(), kind); }
    bool Logged(std::string_view part) const;
    // Live registered objects of a class.
    template <class T>
    std::vector<const T*> Live() const {
        std::vector<const T*> out;
        s->GObjects.Elements([&](const CObject& o) {
            if (auto* t = dynamic_cast<const T*>(&o)) out.push_back(t);
        });
        return out;
    }
    std::vector<const CObject*> LiveOf(std::string_view baseObj) const;
};

}  // namespace grim::test

// The slot-5 and slot-6 weapons' fixture: see ElectroWorld.h.
#include "Templates/Weapons/Electro/ElectroWorld.h"

#include "stock/AssignmentReader.h"

namespace grim::test {

namespace {

// Builds a game around a hero who owns the slot-5 and slot-6 weapons, and reads back what that
// game did. The constructor pastes tunables into assignment text, turns the text into template
// objects through AddTemplate, and registers them before it creates the player and fills the two
// slots. Electro and Rifle then hand out a current weapon that faces +z, the direction along which
// Stand and Wall measure `ahead`. Sent, SentNames, Logged and LiveOf change nothing: they search
// the recorded calls, the log and the object registry.
std::string ElectroTables(const std::string& extra) {
    return "{FireTimeout = 6, AltFireTimeout = 3, MinBurst = 3, ElectroLength = 20, ElectroDamage = 8, "
           "ElectroAutoLockTolerance = 0.9, EnemyThrowBack = 5, EnemyThrowUp = 2, ElectroCenterSpeed = 4, "
           "ElectroDiskCost = 20, ElectroDiskLifeTime = 4, ElectroDiskPinnedLifeTime = 2, ElectroDiskDamage = 30, "
           "ElectroDiskExplosionDamage = 40, ElectroDiskExplosionStrength = 500, ElectroDiskExplosionRange = 3, "
           "ShurikenSpeed = 30, ShurikenDamage = 25, ShurikenExplosionDamage = 9, ShurikenExplosionStrength = 100, "
           "ShurikenExplosionRange = 2, ShurikenExplodeAfterTime = 0, " +
           extra + "}";
}

// `extra` is pasted in front of the closing brace, so it must be a list of entries such as
// "ReloadTimeout = 5". When it is empty the text ends in ", }", and the reader has to accept that.
std::string RifleTables(const std::string& extra) {
    return "{FireTimeout = 4, RifleBurst = 3, ReloadTimeout = 12, RifleRange = 60, RifleDamage = 10, "
           "EnemyThrowBack = 6, EnemyThrowUp = 2, AltFireTimeout = 2, FlameDamage = 7, "
           "FlameRangePoints = {{0, 0, 4}, {0.5, 0, 3.5}}, " +
           extra + "}";
}

template <class T>
void AddTemplate(Session& s, const std::string& key, const std::string& lines) {
    auto t = std::make_unique<T>();
    t->SetContext(&s);
    t->BaseObj = key;
    // The callback passed to the reader drops its text, so whatever the reader reports through it
    // neither shows nor fails a test.
    for (const Assignment& a : ReadAssignments(lines, "fixture", [](const std::string&) {}))
        t->SetField(a.field, a.value);
    s.Templates.Add(key, std::move(t));
}

}  // namespace

ElectroWorld::ElectroWorld(const std::string& electro, const std::string& rifle, int mode) {
    AddTemplate<DriverElectro>(*s, "DriverElectro.CWeapon",
                               "o.Model = \"electro\"\no.s_SubClass = " + ElectroTables(electro) +
                                   "\no.s_MPSubClass = " + ElectroTables(electro) + "\n");
    AddTemplate<RifleFlameThrower>(*s, "RifleFlameThrower.CWeapon",
                                   "o.Model = \"rifle\"\no.s_SubClass = " + RifleTables(rifle) +
                                       "\no.s_MPSubClass = " + RifleTables(rifle) + "\n");
    AddTemplate<ShurikenW>(*s, "ShurikenW.CItem", "o.Model = \"shuriken\"\no.Immortal = true\n");
    AddTemplate<ElectroDisk>(*s, "ElectroDisk.CItem",
                             "o.Model = \"disk\"\no.Immortal = true\no.ChainRange = 6\no.ChainDamage = 5\n");
    AddTemplate<CItem>(*s, "FlameThrowerGas.CItem", "o.Model = \"gas\"\no.Immortal = true\no.TimeToLive = 60\n");
    AddTemplate<CItem>(*s, "RFTGasContainer.CItem", "o.Model = \"can\"\no.Immortal = true\no.TimeToLive = 90\n");
    AddTemplate<CItem>(*s, "Kamyk.CItem", "o.Model = \"kamyk\"\n");
    // The player is created before GMode takes the asked mode, so a multiplayer fixture also gets
    // its hero by the single-player path.
    s->Game.CreatePlayerSP();
    P().EnabledWeapons[5] = "DriverElectro";
    P().EnabledWeapons[6] = "RifleFlameThrower";
    // A multiplayer fixture is the same hero on a machine that plays the other mode.
    s->Game.GMode = mode;
}

DriverElectro& ElectroWorld::Electro() {
    auto* w = dynamic_cast<DriverElectro*>(P().AddWeapon(5));
    P()._CurWeaponIndex = 5;
    P().ForwardVector = {0, 0, 1};
    return *w;
}

RifleFlameThrower& ElectroWorld::Rifle() {
    auto* w = dynamic_cast<RifleFlameThrower*>(P().AddWeapon(6));
    P()._CurWeaponIndex = 6;
    P().ForwardVector = {0, 0, 1};
    return *w;
}

Vec3 ElectroWorld::Head() const {
    // Goes through s->Player because P() is not const and this method is.
    return s->E.entity->PO_GetPawnHeadPos(s->Player.get()->_Entity);
}

void ElectroWorld::Stand(CActor& a, double ahead) {
    const Vec3 p = s->E.entity->GetPosition(P()._Entity);
    const double y = p.y + s->E.entity->PO_GetMaxSphereRay(P()._Entity);
    const double ray = s->E.entity->PO_GetMaxSphereRay(a._Entity);
    // The floor lies one actor radius under the actor's centre, so the actor rests on it: with the
    // hero at height 0 and sphere radii of 1 for the hero and 0.5 for the actor, y is 1 and the
    // floor is at 0.5.
    Write("Maps/targets.map", "floor " + FormatNumber(y - ray) + "\n");
    eng.World().LoadMap("../Data/Maps/targets.map");
    s->E.entity->SetPosition(a._Entity, {p.x, y, Head().z + ahead});
}

void ElectroWorld::Wall(double ahead) {
    const Vec3 h = Head();
    // The box starts 2 to the side of the head and 2 below it and is 4 wide and high, which
    // centres it on the view. With the head at z = 0 and `ahead` 5 it fills z 5 to 6.
    Write("Maps/wall.map",
          "box " + FormatNumber(h.x - 2) + " " + FormatNumber(h.y - 2) + " " + FormatNumber(h.z + ahead) + " 4 4 1\n");
    eng.World().LoadMap("../Data/Maps/wall.map");
}

int ElectroWorld::Sent(std::string_view method) const {
    int n = 0;
    for (const NetCall& c : s->Net.Sent()) n += c.name == method;
    return n;
}

std::vector<std::string> ElectroWorld::SentNames(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const NetCall& c : s->Net.Sent()) {
        if (c.name.starts_with(prefix)) out.push_back(c.name);
    }
    return out;
}

bool ElectroWorld::Logged(std::string_view part) const {
    for (const std::string& l : eng.LogLines()) {
        if (l.find(part) != std::string::npos) return true;
    }
    return false;
}

std::vector<const CObject*> ElectroWorld::LiveOf(std::string_view baseObj) const {
    std::vector<const CObject*> out;
    s->GObjects.Elements([&](const CObject& o) {
        if (o.BaseObj == baseObj) out.push_back(&o);
    });
    return out;
}

}  // namespace grim::test

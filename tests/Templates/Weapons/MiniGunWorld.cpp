// The slot-4 weapon's fixture: see MiniGunWorld.h.
#include "Templates/Weapons/MiniGunWorld.h"

#include "stock/AssignmentReader.h"

namespace grim::test {

namespace {

// Builds the game that the slot-4 tests run in and reads their results back from its records. The
// constructor turns this text into fields of the weapon's template and registers it with the
// rocket's; Gun then arms the player, and Target places a monster in the line of fire. The numbers
// here repeat constants of the header that tests compare against, so the two must change together.
// The extra entries come last, after the fixture's own entry for the same name.
std::string Tunables(const std::string& extra) {
    return "{"
           "FireTimeout = 10, RocketSpeed = 20, RocketExplosionStrength = 1000, RocketExplosionRange = 3, "
           "RocketDamage = 30, AltFireTimeout = 2, MinBurst = 4, AltFireRange = 50, AltFireDamage = 7, "
           "EnemyThrowBack = 10, EnemyThrowUp = 3, ShotCamMove = 0.1, ShotCamRotate = 0.1, " +
           extra + "}";
}

}  // namespace

// The order matters: the templates are registered before the player is created, and slot 4 is
// given its weapon's name before Gun asks for that slot.
MiniGunWorld::MiniGunWorld(const std::string& extra) {
    auto gun = std::make_unique<MiniGunRL>();
    gun->SetContext(s.get());
    gun->BaseObj = "MiniGunRL.CWeapon";
    // Both tables get the same text, so a test sees the same values whichever of them the weapon
    // reads.
    const std::string lines =
        "o.Model = \"minigun\"\no.s_SubClass = " + Tunables(extra) + "\no.s_MPSubClass = " + Tunables(extra) + "\n";
    for (const Assignment& a : ReadAssignments(lines, "fixture", [](const std::string&) {}))
        gun->SetField(a.field, a.value);
    s->Templates.Add("MiniGunRL.CWeapon", std::move(gun));
    auto rocket = std::make_unique<Rocket>();
    rocket->BaseObj = "Rocket.CItem";
    rocket->Model = "rocket";
    rocket->TimeToLive = 300;
    rocket->Immortal = true;
    s->Templates.Add("Rocket.CItem", std::move(rocket));
    s->Game.CreatePlayerSP();
    P().EnabledWeapons[4] = "MiniGunRL";
}

// Call it before using the weapon. The reference relies on slot 4 yielding a MiniGunRL, as the
// constructor arranged.
MiniGunRL& MiniGunWorld::Gun() {
    auto* w = dynamic_cast<MiniGunRL*>(P().AddWeapon(4));
    P()._CurWeaponIndex = 4;
    P().ForwardVector = {0, 0, 1};
    return *w;
}

Vec3 MiniGunWorld::Head() const {
    return s->E.entity->PO_GetPawnHeadPos(s->Player.get()->_Entity);
}

CActor& MiniGunWorld::Target(double ahead, const std::string& lines) {
    // The live count in the name keeps a second target's name apart from the first's while both
    // live.
    CActor& a = Spawn("Target" + std::to_string(s->GObjects.LiveCount()), GhoulData("o.CreatePO = true\n" + lines));
    // Its centre at the height of the hero's bullets, on a floor that holds it there.
    const Vec3 p = s->E.entity->GetPosition(P()._Entity);
    // With the hero at 0, a hero's ray of 1 and a monster's of 0.8, the centre goes to 1 and the
    // floor to 0.2, so the monster rests just where it is placed.
    const double y = p.y + s->E.entity->PO_GetMaxSphereRay(P()._Entity);
    const double ray = s->E.entity->PO_GetMaxSphereRay(a._Entity);
    Write("Maps/targets.map", "floor " + FormatNumber(y - ray) + "\n");
    eng.World().LoadMap("../Data/Maps/targets.map");
    // The distance ahead is measured from the head, where shots begin, while x comes from the
    // hero's own position.
    s->E.entity->SetPosition(a._Entity, {p.x, y, Head().z + ahead});
    return a;
}

int MiniGunWorld::Sent(std::string_view method) const {
    int n = 0;
    for (const NetCall& c : s->Net.Sent()) n += c.name == method;
    return n;
}

int MiniGunWorld::Heard(std::string_view sound) {
    int n = 0;
    // Names match by their ending, so "rocket_launch" and "MiniGunRL/rocket_launch" count the same
    // sound; Sent wants the whole name.
    for (const auto& b : eng.Sound().BoundSounds()) n += b.name.ends_with(sound);
    return n;
}

int MiniGunWorld::Rockets() const {
    int n = 0;
    // A killed rocket may still be in the registry, so it is left out here.
    s->GObjects.Elements([&](const CObject& o) { n += dynamic_cast<const Rocket*>(&o) && !o.Killed(); });
    return n;
}

bool MiniGunWorld::Logged(std::string_view part) const {
    for (const std::string& l : eng.LogLines()) {
        if (l.find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace grim::test

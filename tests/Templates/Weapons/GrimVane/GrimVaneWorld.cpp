// The slot-1 weapon's fixture: see GrimVaneWorld.h.
#include "Templates/Weapons/GrimVane/GrimVaneWorld.h"

#include "stock/AssignmentReader.h"

namespace grim::test {

namespace {

// The result is one table literal in the template data's own syntax. `extra` goes in just before
// the closing brace, after an entry that already ends in a comma, so an empty `extra` leaves only
// a trailing comma. The numbers repeat the constants in GrimVaneWorld.h and have to change
// together with them.
std::string Tunables(const std::string& extra) {
    return "{GrimHeadDamage = 40, GrimHeadSpinningDamage = 15, GrimHeadSpeed = 30, GrimHeadSpinningSpeed = 15, "
           "GrimHeadBackSpeed = 30, GrimHeadBackImpulse = 50, GrimHeadMonstersBackVelocity = 1, GrimHeadRange = 25, "
           "GrimRayDamage = 5, GrimRayTolerance = 1, GrimKnifeDamage = 10, GrimKnifeImpulse = 20, " +
           extra + "}";
}

// Builds a T from data lines and registers it under `key`. The context and BaseObj are set before
// the first field is assigned, and the callback handed to ReadAssignments drops whatever text it
// receives.
template <class T>
void AddTemplate(Session& s, const std::string& key, const std::string& lines) {
    auto t = std::make_unique<T>();
    t->SetContext(&s);
    t->BaseObj = key;
    for (const Assignment& a : ReadAssignments(lines, "fixture", [](const std::string&) {}))
        t->SetField(a.field, a.value);
    // The hook runs after the fields are set, so it sees the fixture's data, and before the move
    // below, which leaves `t` empty.
    if (auto hook = t->Hooks().OnInitTemplate) hook(*t);
    s.Templates.Add(key, std::move(t));
}

}  // namespace

GrimVaneWorld::GrimVaneWorld(const std::string& extra, const std::string& head) {
    Write("Models/grimvane_view.model",
          "m.Joints = {{\"root\", {0, 0, 0}}, {\"joint5\", {0, 0, 1}}}\n"
          "m.Animations = {idle = {length = 1}, rozkrecenie = {length = 0.2}, obrot = {length = 0.3}, "
          "zwolnienie = {length = 0.2}, shot = {length = 0.2}, back = {length = 0.2}}\n");
    Write("Models/grimhead.model",
          "m.Joints = {{\"root\", {0, 0, 0}}}\n"
          "m.Animations = {idle = {length = 1}, opened = {length = 1}, close = {length = 1}}\n");
    AddTemplate<GrimVane>(*s, "GrimVane.CWeapon",
                          "o.Model = \"grimvane_view\"\no.s_SubClass = " + Tunables(extra) +
                              "\no.s_MPSubClass = " + Tunables(extra) + "\n");
    // `head` is appended last, so a test's lines come after the fixture's own values for the head.
    AddTemplate<GrimHead>(*s, "GrimHead.CItem",
                          "o.Model = \"grimhead\"\no.Immortal = true\no.ThrowItemFromBody = {\"Coin\"}\n"
                          "o.ThrowItemFromBodyHitCount = 3\no.ThrowItemFromBodyMaxCount = 2\n" +
                              head);
    AddTemplate<CItem>(*s, "Coin.CItem", "o.Model = \"coin\"\n");
    AddTemplate<CWeapon>(*s, "Shotgun.CWeapon", "o.Model = \"shotgun\"\n");
    // P() dereferences s->Player, so the lines below that use it have to come after the player is
    // created.
    s->Game.CreatePlayerSP();
    // The hero stands on the ground, so that its eye stays where the tests look from.
    MapLine("floor 0");
    // The view looks down +z: the camera turned half round.
    eng.Camera().SetAng(180, 0, 0);
    eng.SetForwardVector({0, 0, 1});
    s->E.entity->SetPosition(P()._Entity, {0, 0, 0});
    P().EnabledWeapons[1] = "GrimVane";
    P().EnabledWeapons[5] = "Shotgun";
    P().ForwardVector = {0, 0, 1};
}

void GrimVaneWorld::PickupTemplate(const std::string& lines) {
    AddTemplate<IGrimVane>(*s, "IGrimVane.CItem", "o.Model = \"grimhead\"\no.takeDistance = 2\n" + lines);
}

// The cast relies on the constructor having put "GrimVane" in slot 1 of EnabledWeapons. The index
// is set by hand so that the weapon counts as current at once.
GrimVane& GrimVaneWorld::Gun() {
    auto* w = dynamic_cast<GrimVane*>(P().AddWeapon(1));
    P()._CurWeaponIndex = 1;
    P().ForwardVector = {0, 0, 1};
    return *w;
}

// The monster is spawned first because its sphere radius decides the floor's height: with a radius
// of 0.5 and the eye at 1.7, the floor goes in at 1.2. It is moved into place only after the map
// has been loaded again.
CActor& GrimVaneWorld::Target(double ahead, double side, const std::string& lines) {
    CActor& a = Spawn("Target" + std::to_string(s->GObjects.LiveCount()), GhoulData("o.CreatePO = true\n" + lines));
    // Its centre at the hero's eye height, on a floor that holds it there.
    const double ray = s->E.entity->PO_GetMaxSphereRay(a._Entity);
    MapLine("floor " + FormatNumber(Eye().y - ray));
    s->E.entity->SetPosition(a._Entity, {side, Eye().y, ahead});
    return a;
}

void GrimVaneWorld::Wall(double ahead) {
    MapLine("box -5 -5 " + FormatNumber(ahead) + " 10 10 1");
}

// The map text accumulates and the whole file is written anew, so earlier lines survive: after the
// constructor's "floor 0", Wall(6) leaves a map of two lines.
void GrimVaneWorld::MapLine(const std::string& line) {
    map_ += line + "\n";
    Write("Maps/fixture.map", map_);
    eng.World().LoadMap("../Data/Maps/fixture.map");
}

// Each live match overwrites the one before, so the last in the order of Elements wins. Killed
// heads are skipped.
GrimHead* GrimVaneWorld::FlyingHead() const {
    GrimHead* h = nullptr;
    s->GObjects.Elements([&](CObject& o) {
        if (auto* x = dynamic_cast<GrimHead*>(&o); x && !o.Killed()) h = x;
    });
    return h;
}

int GrimVaneWorld::Heads() const {
    int n = 0;
    s->GObjects.Elements([&](const CObject& o) { n += dynamic_cast<const GrimHead*>(&o) && !o.Killed(); });
    return n;
}

// The whole name must match here, whereas Heard compares only the end of a sample's name.
int GrimVaneWorld::Sent(std::string_view method) const {
    int n = 0;
    for (const NetCall& c : s->Net.Sent()) n += c.name == method;
    return n;
}

int GrimVaneWorld::Heard(std::string_view sound) {
    int n = 0;
    for (const auto& b : eng.Sound().BoundSounds()) n += b.name.ends_with(sound);
    for (const auto& p : eng.Sound().Played()) n += p.name.ends_with(sound);
    return n;
}

bool GrimVaneWorld::Logged(std::string_view part) const {
    for (const std::string& l : eng.LogLines()) {
        if (l.find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace grim::test

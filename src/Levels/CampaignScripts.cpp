// The 34 campaign level scripts and their registration by level folder. Levels without effects
// are the shared campaign script alone; the others add their hooks below, one struct each.
#include "Levels/CampaignScripts.h"

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/CPlayer/CPlayer.h"
#include "Levels/BossLevels.h"
#include "Levels/LevelEffects.h"
#include "Levels/LevelScripts.h"
#include "Main/GameContext.h"
#include "stock/Explosion.h"

namespace grim {

namespace {

// Rows of the campaign table (LevelKit.cpp), in campaign order.
enum Row : std::size_t {
    // The values index CampaignLevels() in AddRows, so their order has to match the table row for
    // row. Cemetery is 0 and Catacombs is 2; a name inserted or moved here ties the rows after it
    // to other folders.
    Cemetery,
    Atrium,
    Catacombs,
    Cathedral,
    Enclave,
    Prison,
    Opera,
    Asylum,
    Bridge,
    Town,
    Swamp,
    Train,
    Factory,
    Military,
    Ruins,
    Castle,
    Oriental,
    Babel,
    Forest,
    Alastor,
    CityOnWater,
    Docks,
    Monastery,
    Hell,
    Orphanage,
    LoonyPark,
    Lab,
    Pentagon,
    City,
    Leningrad,
    Colloseum,
    Mines,
    Mine,
    Shadowland,
    // Stays last, so its value is the number of names above it.
    kRows
};

using MeshSounds = std::map<std::string, std::string, std::less<>>;

// Adds `stem` followed by each number (0 stands for the stem alone) to the map.
void AddMeshes(MeshSounds& m, const std::string& stem, std::initializer_list<int> numbers, const char* set) {
    // emplace keeps the first entry for a name that is already in the map, so a later call cannot
    // change its set. The stem "phys_klapashape" with {1, 2} adds "phys_klapashape1" and
    // "phys_klapashape2".
    for (int n : numbers) m.emplace(n == 0 ? stem : stem + std::to_string(n), set);
}
// Both ends are included: Range(1, 3) gives 1, 2, 3. With `from` above `to` the result is empty.
std::vector<int> Range(int from, int to) {
    std::vector<int> r;
    for (int i = from; i <= to; ++i) r.push_back(i);
    return r;
}
// The same for lists built at run time. A braced list such as {1, 2} still picks the overload
// above, since it needs no conversion to a vector.
void AddMeshes(MeshSounds& m, const std::string& stem, const std::vector<int>& numbers, const char* set) {
    for (int n : numbers) m.emplace(n == 0 ? stem : stem + std::to_string(n), set);
}

// The map is built on the first call and lives until the program ends. Attach stores its address
// in the level, so it must stay a static and never become a local or a returned copy; the other
// mesh maps below follow the same rule.
const MeshSounds& CatacombsMeshes() {
    static const MeshSounds m = [] {
        MeshSounds r;
        // The 0 adds the bare stem, the other five numbers are appended to it, so six names share
        // one sound set.
        AddMeshes(r, "pinned_phys_wejsciowy_kamienshape", {0, 2, 4, 20, 22, 32}, "catacombs_stones");
        return r;
    }();
    return m;
}
const MeshSounds& OperaMeshes() {
    static const MeshSounds m = [] {
        MeshSounds r;
        AddMeshes(r, "phys_smietnikashape", Range(1, 9), "opera_trashcancover");
        AddMeshes(r, "phys_smietnikbshape", Range(1, 9), "opera_trashcan");
        AddMeshes(r, "phys_klapashape", {1, 2}, "opera_trashcan");
        return r;
    }();
    return m;
}
// Full names are written out because the number does not sit at the end of each one: the first has
// its 2 before "shape".
const MeshSounds& TrainMeshes() {
    static const MeshSounds m = {{"phys_stoliczekmalenki2shape", "asylum_chair"},
                                 {"phys_stoliczekmalenkishape3", "asylum_chair"},
                                 {"phys_stolik2", "asylum_chair"}};
    return m;
}
const MeshSounds& MilitaryMeshes() {
    static const MeshSounds m = [] {
        MeshSounds r;
        // The numbering has gaps, so the numbers are listed: the bare stem, then 2, 3, 4, 6, 7, 21
        // and 23.
        AddMeshes(r, "obj_phys_krzesloshape", {0, 2, 3, 4, 6, 7, 21, 23}, "asylum_chair");
        AddMeshes(r, "phys_footelshape", {1, 2}, "asylum_chair");
        // Starting at 0 brings in the bare stem as well, which makes 14 names: the stem alone and
        // 1 to 13.
        std::vector<int> fotelt = Range(0, 13);
        AddMeshes(r, "phys_foteltshape", fotelt, "asylum_chair");
        AddMeshes(r, "phys_barelgshape", Range(1, 7), "opera_trashcan");
        // These names differ by letters inside the stem, which the number helper cannot form, so
        // they are added whole.
        for (const char* n : {"phys_barrel1bshape", "phys_barrel1cshape", "phys_barrel1cshape1", "phys_barrel1dshape",
                              "phys_kratkashape", "phys_kratkashape2"})
            r.emplace(n, "opera_trashcan");
        // The range gives 2 to 8 and the added 0 gives the bare stem; there is no entry for number
        // 1.
        std::vector<int> barreld = Range(2, 8);
        barreld.push_back(0);
        AddMeshes(r, "phys_barreldshape", barreld, "opera_trashcan");
        // Built in three parts to leave out 9, 12 and 15: 1 to 8, then 10, 11, 13 and 14, then 16
        // to 23, 20 names in all.
        std::vector<int> barrelf = Range(1, 8);
        for (int n : {10, 11, 13, 14}) barrelf.push_back(n);
        for (int n = 16; n <= 23; ++n) barrelf.push_back(n);
        AddMeshes(r, "phys_barrelfshape", barrelf, "opera_trashcan");
        AddMeshes(r, "phys_barrelshape", Range(1, 5), "opera_trashcan");
        // Number 4 is left out: 1 to 3, then 5 to 20.
        std::vector<int> tanks = Range(1, 3);
        for (int n = 5; n <= 20; ++n) tanks.push_back(n);
        AddMeshes(r, "phys_zbiornikishape", tanks, "militaryb_tank");
        return r;
    }();
    return m;
}

// The collision parameters that the stock level class reads, by level.
CollisionParams ColParams(const char* particles, double size, double strength, double amount, double minMass,
                          double frequency, double maxMass) {
    // The effect name is followed by six doubles in a row, so the compiler cannot catch two
    // swapped arguments. Note that the largest mass comes last, apart from the smallest. Fields
    // not set here keep their defaults.
    CollisionParams p;
    p.particlesOnCollision = particles;
    p.particlesOnCollisionSize = size;
    p.collisionMinimumStrength = strength;
    p.amountReportingCollisions = amount;
    p.miminalMassReportingCollision = minMass;
    p.collisionMinimumFrequency = frequency;
    p.maximalMassReportingCollision = maxMass;
    return p;
}

// Assigned to _ColParamsGroup0 by the Bridge and Docks scripts, for Group70 to play from.
const std::vector<std::string> kListA = {"impacts/trashcan-impact1", "impacts/trashcan-impact2",
                                         "impacts/trashcan-impact3", "impacts/devastation-huge",
                                         "impacts/silos-explode"};
// The stone samples of the Babel script.
const std::vector<std::string> kListB = {"impacts/stonebig-impact1", "impacts/stonebig-impact2",
                                         "impacts/stonebig-impact3", "impacts/stonebig-impact4"};
// The list of the City script: the three trashcan samples of kListA with a different last one.
const std::vector<std::string> kListC = {"impacts/trashcan-impact1", "impacts/trashcan-impact2",
                                         "impacts/trashcan-impact3", "impacts/hook-ground"};

// Group-70 feedback: a sound from the level's list and a dust effect.
void Group70(CLevel& lev, Vec3 at, double dist1, double dist2, const std::string& dust, double scale) {
    // The sounds come from what Attach stored in _ColParamsGroup0, so a script that calls this has
    // to fill that list when it binds. The dust does not depend on the list and is requested even
    // when the list is empty.
    PlayFromList(lev, lev._ColParamsGroup0, at, dist1, dist2);
    DustAt(lev, dust, scale, at);
}

// ---- chapter 1 ----

struct C1L4_Cemetery : CampaignScript<Cemetery> {
    static void Attach(CLevel& lev) {
        // This struct's Attach hides the one of its base, so the shared binding runs only because
        // it is called here by name. It goes first so that the values set below it are the ones
        // that remain.
        CampaignScript::Attach(lev);
        // Maps a mesh group to the sound set it plays when it breaks; OnExplodeMesh below looks
        // groups up here.
        lev._ExplodeMeshSounds = {{24, "catacombs_stones"}};
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        // Later starts of play leave the light and the quake time as they are.
        if (!first) return;
        SwitchPlayerLightOn(lev);
        lev._lastTimeQuake = 0;
    }
    static void OnExplodeMesh(CLevel& lev, int group, Vec3 at) {
        // A group with no entry gets neither quake nor sound. To give another group the effect,
        // add it to the map in Attach.
        auto it = lev._ExplodeMeshSounds.find(group);
        if (it == lev._ExplodeMeshSounds.end()) return;
        ThrottledQuake(lev, at, {10, 15, 0.15, 0.15});
        // The result of the quake call is not looked at, so the sound is requested even when the
        // throttle holds the quake back.
        PlayFromSet(lev, it->second, at);
    }
    static void DeclareHooks(HookList<C1L4_Cemetery, LevelHooks>& h) {
        // This list hides the one of the base, so the shared hooks must be named again. Attach and
        // OnPlay mean this struct's own functions; GetCardStatus is not redefined and so means the
        // base's. A function written above but not added here is not bound as a hook. The other
        // scripts below work the same way.
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::OnExplodeMesh, &OnExplodeMesh);
    }
};

struct C1L3_Catacombs : CampaignScript<Catacombs> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        lev._ColParams = ColParams("butk", 0.4, 2.5, 1.0, 50, 0.8, 50000);
        // Only the address is kept; the map itself is the static in CatacombsMeshes.
        lev._MeshesCollisions = &CatacombsMeshes();
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        if (first) lev._lastTimeQuake = 0;
    }
    static void CustomOnCollision(CLevel& lev, int group, Vec3 at) {
        // Only group 24 shakes the ground, and it does so without an extra sound or dust from this
        // script.
        if (group == 24) ThrottledQuake(lev, at, {30, 30, 0.25, 0.25});
    }
    static void RestoreFromSave(CLevel& lev) {
        if (!lev.HasContext()) return;
        // Looked up by name on each restore rather than kept as a handle. The entity's drawing is
        // then set to the level's current _VolumetricEnabled, on or off; a map without the entity
        // is passed over silently.
        const EntityHandle e = lev.Ctx().E.world->FindEntityByName("vollight_koncowyshape");
        if (e != NoEntity) lev.Ctx().E.entity->EnableDraw(e, lev._VolumetricEnabled);
    }
    static void DeclareHooks(HookList<C1L3_Catacombs, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::CustomOnCollision, &CustomOnCollision)
            .Add(&LevelHooks::RestoreFromSave, &RestoreFromSave);
    }
};

// The stones' parameters are read from the level file once, when the script binds.
struct C1L5_Enclave : CampaignScript<Enclave> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        // The result can be empty, which is why both hooks below test _ColParams before they use
        // it.
        lev._ColParams = lev.ReadCollisionParams("StoneParams");
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        // Without the stones' record nothing is reported and group 2 is not activated, so the rest
        // of the level plays on without this effect.
        if (!first || !lev._ColParams) return;
        EnableCollisionReports(lev, *lev._ColParams);
        ActivateMeshGroup(lev, 2, *lev._ColParams);
    }
    static void OnCollision(CLevel& lev, Vec3 at, EntityHandle, int, EntityHandle) {
        if (!lev._ColParams) return;
        const CollisionParams& p = *lev._ColParams;
        // The scale is drawn afresh between 0.2 and 0.3 for each collision; the record supplies
        // the effect's name but its size is not used here.
        DustAt(lev, p.particlesOnCollision, LevelFRand(lev, 0.2, 0.3), at);
        // The drawn number completes the sample name, for example "impacts/stonebig-impact3".
        // Raising the 6 needs a sample for each new number.
        PlayAt(lev, "impacts/stonebig-impact" + std::to_string(DrawFrom1(lev, 6)), at, 40, 260);
    }
    static void DeclareHooks(HookList<C1L5_Enclave, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::OnCollision, &OnCollision);
    }
};

// ---- chapter 2 ----

constexpr SoundZone kWindZone{"CorridorWindSound", "CorridorWindSoundCheck", "actor/alastor/alastor_fly-loop"};
// Each zone is one constant that serves both the binding of its check method in Attach and its
// start in OnPlay, so the names used in the two places cannot drift apart.
constexpr SoundZone kBeltZone{"ConveyorBeltSound", "ConveyorBeltSoundCheck", "misc/tasmiociag-loop"};

struct C2L1_Bridge : CampaignScript<Bridge> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        lev._ColParams = ColParams("or_t", 1.0, 3.0, 1.0, 10, 1.4, 500000);
        lev._ColParamsGroup0 = kListA;
        // The check is bound under the zone's method name, so it can be called by that name. The
        // lambda captures nothing: kWindZone is a namespace constant, and the object it receives
        // is the level it was bound on, which is what makes the cast valid.
        lev.ReplaceFunction(kWindZone.method, [](CObject& o, std::span<const Value>) {
            CheckSoundZone(static_cast<CLevel&>(o), kWindZone);
        });
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        if (!first) return;
        lev._lastTimeQuake = 0;
        // Started on the first play only; CustomDelete below is its counterpart and releases it.
        StartSoundZone(lev, kWindZone);
    }
    static void CustomOnCollision(CLevel& lev, int group, Vec3 at) {
        if (group == 28) {
            // The explosion hangs on the quake's result: it goes off only when the throttle lets
            // the quake through. A burst of group-28 collisions therefore does not set off one
            // explosion each.
            if (ThrottledQuake(lev, at, {30, 200, 0.3, 0.3}))
                Explosion2(lev.Ctx(), at, 14000, 24, std::nullopt, AttackTypes::Rocket, 120);
        } else if (group == 70) {
            // Attach sets the size to 1.0, so the dust is drawn at 1.0 * 0.3 = 0.3. The fallbacks,
            // size 1 and an empty name, only matter if the record has been cleared.
            const double size = lev._ColParams ? lev._ColParams->particlesOnCollisionSize : 1;
            Group70(lev, at, 25, 125, lev._ColParams ? lev._ColParams->particlesOnCollision : "", size * 0.3);
        }
    }
    static void CustomDelete(CLevel& lev) { ReleaseSoundZone(lev); }
    static void DeclareHooks(HookList<C2L1_Bridge, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::CustomOnCollision, &CustomOnCollision)
            .Add(&LevelHooks::CustomDelete, &CustomDelete);
    }
};

struct C2L3_Opera : CampaignScript<Opera> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        lev._ColParams = ColParams("butk", 0.4, 3.0, 1.0, 50, 1.0, 50000);
        lev._MeshesCollisions = &OperaMeshes();
        lev._ExplodeMeshSounds = {{24, "catacombs_stones"}};
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        if (first) lev._lastTimeQuake = 0;
    }
    static void OnExplodeMesh(CLevel& lev, int group, Vec3 at) {
        auto it = lev._ExplodeMeshSounds.find(group);
        if (it == lev._ExplodeMeshSounds.end()) return;
        // The same pattern as in the cemetery, with this level's own quake values; the sound again
        // follows whether or not the quake was let through.
        ThrottledQuake(lev, at, {30, 20, 0.16, 0.16});
        PlayFromSet(lev, it->second, at);
    }
    static void DeclareHooks(HookList<C2L3_Opera, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::OnExplodeMesh, &OnExplodeMesh);
    }
};

struct C2L4_Asylum : CampaignScript<Asylum> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        lev._ColParams = ColParams("butk", 0.1, 1.5, 1.0, 40, 0.8, 50000);
        // Set while binding, so that the template is already in place when OnPlay switches the
        // light on.
        lev.PlayerLightTemplate = "PlayerLight_Asylum.CLight";
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        if (first) SwitchPlayerLightOn(lev);
    }
    static void DeclareHooks(HookList<C2L4_Asylum, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus);
    }
};

struct C2L5_Town : CampaignScript<Town> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        lev._ColParams = lev.ReadCollisionParams("CollisionParams", "particlesOnCollisionScale");
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        // Reports are enabled once, and only when the level file gave a record; OnCollision
        // repeats the test because the record may be empty there too.
        if (first && lev._ColParams) EnableCollisionReports(lev, *lev._ColParams);
    }
    static void OnCollision(CLevel& lev, Vec3 at, EntityHandle, int, EntityHandle) {
        if (!lev._ColParams) return;
        const CollisionParams& p = *lev._ColParams;
        // The record's size is varied by up to a fifth either way: a size of 0.5 gives a scale
        // between 0.4 and 0.6.
        DustAt(lev, p.particlesOnCollision, p.particlesOnCollisionSize * LevelFRand(lev, 0.8, 1.2), at);
        const std::string sample = "impacts/wood-fallsdown" + std::to_string(DrawFrom1(lev, 4));
        // The second distance varies by a tenth, from 108 to 132, while the first stays at 24.
        PlayAt(lev, sample, at, 24, 120 * LevelFRand(lev, 0.9, 1.1));
    }
    static void DeclareHooks(HookList<C2L5_Town, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::OnCollision, &OnCollision);
    }
};

// The swamp's ground: below height 60 or farther than 35 from the world's vertical axis; slowed
// beyond 32 by 1 / (d - 31).
HazardAnswer SwampGround(const CLevel&, Vec3 g) {
    // Distance on the ground plane from the world's origin; height plays no part in it.
    const double d = std::sqrt(g.x * g.x + g.z * g.z);
    HazardAnswer a;
    a.inside = g.y < 60.0 || d > 35;
    // The factor starts from 1 at the edge, so there is no jump: d = 33 gives 1/2, d = 35 gives
    // 1/4, d = 41 gives 1/10. Inside this branch the divisor is above 1, so it cannot reach zero.
    // Between 32 and 35, at height 60 or more, the answer carries a slowdown without being
    // `inside`.
    if (d > 32) a.slowDown = 1 / (d - 31);
    return a;
}

struct C2L6_Swamp : CampaignScript<Swamp> {
    // Finds the six map objects named by the stem and a three-digit number, such as
    // "SwampFlame_001", hides them and returns their names, handles and positions. It uses the
    // level's context without a test, so the caller has to check HasContext first.
    static std::vector<LevelMapObject> Hide(CLevel& lev, const char* stem) {
        std::vector<LevelMapObject> out;
        for (int i = 1; i <= 6; ++i) {
            char name[40];
            std::snprintf(name, sizeof name, "%s%03d", stem, i);
            LevelMapObject o{name, lev.Ctx().E.world->FindEntityByName(name), {}};
            if (o.entity == NoEntity) {
                // A missing object is logged and left out, so the result may hold fewer than six
                // entries and an index in it need not match the number in the name.
                lev.DataWarning(std::string("the map has no ") + name);
                continue;
            }
            o.Pos = lev.Ctx().E.entity->GetPosition(o.entity);
            lev.Ctx().E.entity->EnableDraw(o.entity, false);
            out.push_back(std::move(o));
        }
        return out;
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        // Guards the calls to Hide below, which need the context. Without one the damage values
        // are not set either.
        if (!first || !lev.HasContext()) return;
        lev.swampDamage = 2;
        lev._lastTimeDamage = 0;
        lev._flames = Hide(lev, "SwampFlame_");
        lev._coronas = Hide(lev, "Corona_Fog_");
        const EntityHandle lights = lev.Ctx().E.world->FindEntityByName("swamp_lights_001");
        // Unlike the flames and coronas, a map without this object is not logged, and the handle
        // is not kept.
        if (lights != NoEntity) lev.Ctx().E.entity->EnableDraw(lights, false);
    }
    static void Update(CLevel& lev) {
        // The hook runs the stock update itself; leaving this call out would reduce the level's
        // step to the hazard test. The hazard comes second, so it works on the state the stock
        // step leaves.
        lev.StockUpdate();
        HazardStep(lev, &SwampGround);
    }
    static void DeclareHooks(HookList<C2L6_Swamp, LevelHooks>& h) {
        // Attach is not redefined in this struct, so the name here means the shared one of the
        // base.
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::Update, &Update);
    }
};

// ---- chapters 3 to 5 ----

struct C3L1_Train_Station : CampaignScript<Train> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        lev._MeshesCollisions = &TrainMeshes();
    }
    static void DeclareHooks(HookList<C3L1_Train_Station, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus);
    }
};

struct C3L2_Factory : CampaignScript<Factory> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        // The same binding as the bridge's wind, for the conveyor belt; the zone is started on
        // first play and released in CustomDelete.
        lev.ReplaceFunction(kBeltZone.method, [](CObject& o, std::span<const Value>) {
            CheckSoundZone(static_cast<CLevel&>(o), kBeltZone);
        });
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        if (first) StartSoundZone(lev, kBeltZone);
    }
    static void CustomDelete(CLevel& lev) { ReleaseSoundZone(lev); }
    static void DeclareHooks(HookList<C3L2_Factory, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::CustomDelete, &CustomDelete);
    }
};

struct C3L3_Military_Base : CampaignScript<Military> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        lev._MeshesCollisions = &MilitaryMeshes();
    }
    static void DeclareHooks(HookList<C3L3_Military_Base, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus);
    }
};

struct C3L4_Castle : CampaignScript<Castle> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        lev._ColParams = ColParams("butk", 0.12, 2.0, 1.0, 30, 1.0, 5000);
    }
    static void DeclareHooks(HookList<C3L4_Castle, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus);
    }
};

// The storm of the boss's level, and the stones his fight throws about.
struct C3L5_Ruins : CampaignScript<Ruins> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        StormAttach(lev);
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        if (!first || !lev.HasContext()) return;
        // The player may be missing or have no entity yet; then only this setting is skipped and
        // the storm below still starts.
        if (CPlayer* p = GameCtx(lev).Player.get(); p && p->_Entity != NoEntity)
            lev.Ctx().E.entity->PO_SetMovedByExplosions(p->_Entity, false);
        StormFirstPlay(lev, StormKind::Ruins);
    }
    static void OnCollision(CLevel& lev, Vec3 at, EntityHandle other, int, EntityHandle) {
        RuinsStoneCollision(lev, at, other);
    }
    // The hook's flag is ignored. The storm kind is fixed here and must agree with the one given
    // to StormFirstPlay, since both act on the same storm.
    static void Flash(CLevel& lev, bool) { StormFlash(lev, StormKind::Ruins); }
    static void Tick(CLevel& lev, double delta) { StormTick(lev, delta); }
    static void DeclareHooks(HookList<C3L5_Ruins, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::OnCollision, &OnCollision)
            .Add(&LevelHooks::Flash, &Flash)
            .Add(&LevelHooks::Tick, &Tick);
    }
};

// The tower of the boss: its floors, and the stones his collisions report.
struct C4L4_Alastor : CampaignScript<Alastor> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        AlastorTowerAttach(lev);
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        if (first) AlastorTowerFirstPlay(lev);
    }
    static void Tick(CLevel& lev, double delta) { AlastorTowerTick(lev, delta); }
    // Only the point is passed on; what was hit and the other arguments of the hook are not used.
    static void OnCollision(CLevel& lev, Vec3 at, EntityHandle, int, EntityHandle) { AlastorTowerCollision(lev, at); }
    static void DeclareHooks(HookList<C4L4_Alastor, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::Tick, &Tick)
            .Add(&LevelHooks::OnCollision, &OnCollision);
    }
};

struct C3L6_Forest : CampaignScript<Forest> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        lev._ColParams = ColParams("butk", 0.3, 4.0, 1.0, 50, 1.4, 5000);
    }
    static void CustomOnCollision(CLevel& lev, int group, Vec3 at) {
        if (group != 70) return;
        // The sound comes from a named set, not from _ColParamsGroup0, and plays even without
        // collision parameters; only the dust needs the record.
        PlayFromSet(lev, "woodfalls", at, 30, 150);
        if (lev._ColParams)
            DustAt(lev, lev._ColParams->particlesOnCollision, lev._ColParams->particlesOnCollisionSize, at);
    }
    static void DeclareHooks(HookList<C3L6_Forest, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::CustomOnCollision, &CustomOnCollision);
    }
};

// The tower (mesh group 33) and the columns (66, 67) break apart under fire; they are armed at
// every start of play.
struct C4L1_Oriental_Castle : CampaignScript<Oriental> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        CastleAttach(lev);
    }
    static void OnPrecache(CLevel& lev, Precache& cache) { CastlePrecache(lev, cache); }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        // Both calls stand outside any test of `first`, and the tower and the columns are armed
        // independently: a bad record for one does not keep the other from being armed.
        CastleActivateTower(lev);
        CastleActivateColumns(lev);
    }
    static void OnCollision(CLevel& lev, Vec3 at, EntityHandle other, int, EntityHandle) {
        CastleCollision(lev, at, other);
    }
    static void DeclareHooks(HookList<C4L1_Oriental_Castle, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::OnPrecache, &OnPrecache)
            .Add(&LevelHooks::OnCollision, &OnCollision);
    }
};

struct C4L2_Babel : CampaignScript<Babel> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        lev._ColParamsGroup0 = kListB;
    }
    static void CustomOnCollision(CLevel& lev, int group, Vec3 at) {
        // The dust is given directly because this script sets no _ColParams of its own.
        if (group == 70) Group70(lev, at, 30, 125, "butk", 0.5);
    }
    static void DeclareHooks(HookList<C4L2_Babel, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::CustomOnCollision, &CustomOnCollision);
    }
};

struct C5L2_Docks : CampaignScript<Docks> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        lev._ColParams = ColParams("butk", 0.1, 2.5, 1.0, 30, 0.8, 50000);
        lev._ColParamsGroup0 = kListA;
    }
    static void CustomOnCollision(CLevel& lev, int group, Vec3 at) {
        // Group 70 has its own dust here, "or_t_black" at 0.8; the "butk" record set in Attach is
        // not used for it.
        if (group == 70) Group70(lev, at, 40, 160, "or_t_black", 0.8);
    }
    static void DeclareHooks(HookList<C5L2_Docks, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::CustomOnCollision, &CustomOnCollision);
    }
};

// ---- the expansion ----

// The orphanage's pool: below height -27 within 400 of (x -900, z 100), at half speed.
HazardAnswer OrphanageWater(const CLevel& lev, Vec3 g) {
    HazardAnswer a;
    // Both limits are strict: a point at height -27 exactly, or 400 away exactly, is outside. At
    // (-900, -30, 100) the distance is 0 and the height is below the limit, so the point is
    // inside.
    a.inside = g.y < -27.0 && Dist2D(g.x, g.z, -900, 100) < 400;
    a.slowDown = lev.playerSlowDown;
    return a;
}

struct C6L1_Orphanage : CampaignScript<Orphanage> {
    // Offsets along the camera's own axes; the minus signs turn right into left and up into down.
    // kSize is the scale of both effects.
    static constexpr double kForward = 0.7, kRight = -0.6, kUp = -0.9, kSize = 0.07;
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        if (!first || !lev.HasContext()) return;
        lev.swampDamage = 3;
        // OrphanageWater reads this value on each step, so changing it here changes the pool's
        // slowdown.
        lev.playerSlowDown = 0.5;
        lev._lastTimeDamage = 0;
        // The effects are created at the camera itself; the next Tick moves them to their offset.
        const Vec3 cam = lev.Ctx().E.cam->GetPos();
        lev._pfx = lev.Ctx().AddPFX("orphanagetorch", kSize, cam);
        lev._pfx2 = lev.Ctx().AddPFX("orphanagecandle", kSize, cam);
    }
    static void Update(CLevel& lev) {
        lev.StockUpdate();
        HazardStep(lev, &OrphanageWater);
    }
    // Both flames follow the camera: ahead of it, to its left and below it. Handles that a
    // restored game no longer has are passed over.
    static void Tick(CLevel& lev, double) {
        if (!lev.HasContext()) return;
        const CAM& cam = *lev.Ctx().E.cam;
        // With the camera at the origin, looking along z with x to its right and y up, this gives
        // (-0.6, -0.9, 0.7). Since the camera's own vectors are used, the flames turn and tilt
        // with the view.
        const Vec3 at =
            Add(Add(Add(cam.GetPos(), Scale(cam.GetForwardVector(), kForward)), Scale(cam.GetRightVector(), kRight)),
                Scale(cam.GetUpVector(), kUp));
        ENTITY& ent = *lev.Ctx().E.entity;
        for (EntityHandle e : {lev._pfx, lev._pfx2}) {
            if (e != NoEntity && ent.Exists(e)) ent.SetPosition(e, at);
        }
    }
    static void DeclareHooks(HookList<C6L1_Orphanage, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::Update, &Update)
            .Add(&LevelHooks::Tick, &Tick);
    }
};

// The city's storm lights the map's point light in place of the world's light.
struct C6L4_City : CampaignScript<City> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        lev._ColParamsGroup0 = kListC;
        // StormFirstPlay also zeroes this, but only on the first play; setting it here covers a
        // binding that no first play follows.
        lev._fps = 0;
        StormAttach(lev);
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        if (first) StormFirstPlay(lev, StormKind::City);
    }
    static void CustomOnCollision(CLevel& lev, int group, Vec3 at) {
        if (group == 70) Group70(lev, at, 40, 160, "butk", 0.8);
    }
    // The counterpart of the kind given in OnPlay; the two have to stay the same.
    static void Flash(CLevel& lev, bool) { StormFlash(lev, StormKind::City); }
    static void Tick(CLevel& lev, double delta) { StormTick(lev, delta); }
    static void DeclareHooks(HookList<C6L4_City, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::CustomOnCollision, &CustomOnCollision)
            .Add(&LevelHooks::Flash, &Flash)
            .Add(&LevelHooks::Tick, &Tick);
    }
};

struct C6L5_Leningrad : CampaignScript<Leningrad> {
    // The level's data supplies the group-70 list; without one (or with an empty one) the
    // collision plays nothing.
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        lev._ColParamsGroup0 = lev.ReadTexts("ColParamsGroup0");
    }
    static void CustomOnCollision(CLevel& lev, int group, Vec3 at) {
        if (group == 70) Group70(lev, at, 50, 160, "butk", 0.6);
    }
    static void OnPrecache(CLevel&, Precache& cache) {
        // The dust that this level's group-70 collisions use; a change of the name there needs the
        // same change here.
        cache.PrecacheParticleFX("butk");
        cache.PrecacheActor("RifleFlameThrower.CWeapon");
    }
    static void DeclareHooks(HookList<C6L5_Leningrad, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::CustomOnCollision, &CustomOnCollision)
            .Add(&LevelHooks::OnPrecache, &OnPrecache);
    }
};

struct C6L6_Colloseum : CampaignScript<Colloseum> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        // Gives the level a method that can be called by name; each call adds one to LiczOgien,
        // whatever its arguments.
        lev.ReplaceFunction("AddFireNum",
                            [](CObject& o, std::span<const Value>) { ++static_cast<CLevel&>(o).LiczOgien; });
    }
    static void OnPlay(CLevel& lev, bool first) {
        CampaignScript::OnPlay(lev, first);
        // Reset on the first play only, so a later start of play keeps the count reached.
        if (first) lev.LiczOgien = 0;
    }
    static void DeclareHooks(HookList<C6L6_Colloseum, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus);
    }
};

// The last level gives its kit at every start of play.
struct C6L10_Shadowland : CampaignScript<Shadowland> {
    static void Attach(CLevel& lev) {
        CampaignScript::Attach(lev);
        ShadowlandAttach(lev);
    }
    static void OnPlay(CLevel& lev, bool first) {
        // The shared OnPlay is not called here. The platforms are set up once, while the kit below
        // is given each time. Row() is the base's function for this level's table row; inside the
        // struct it hides the enum of the same name.
        if (first) ShadowlandFirstPlay(lev);
        GiveKit(lev, Row().kit);
    }
    static void Update(CLevel& lev) {
        lev.StockUpdate();
        // Runs after the stock update, so the platforms are tested against the state which that
        // step leaves.
        ShadowlandStep(lev);
    }
    static void DeclareHooks(HookList<C6L10_Shadowland, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &Attach)
            .Add(&LevelHooks::OnPlay, &OnPlay)
            .Add(&LevelHooks::GetCardStatus, &GetCardStatus)
            .Add(&LevelHooks::Update, &Update);
    }
};

template <class Script>
const LevelHooks& HooksFor() {
    // One hook set per script type, built on first use and kept until the program ends, so the
    // returned reference stays valid.
    static const LevelHooks hooks = HooksOf<Script, LevelHooks>();
    return hooks;
}

// The hook set of each row, in the table's order.
template <std::size_t I>
const LevelHooks& RowHooks() {
    // The branch is chosen at compile time from the row number. A row not named here falls to the
    // last branch: Atrium, row 1, gets the plain CampaignScript<1>, as do ten others. A new script
    // struct needs its own branch, or its row goes on using the shared script without any error.
    if constexpr (I == Cemetery)
        return HooksFor<C1L4_Cemetery>();
    else if constexpr (I == Catacombs)
        return HooksFor<C1L3_Catacombs>();
    else if constexpr (I == Enclave)
        return HooksFor<C1L5_Enclave>();
    else if constexpr (I == Bridge)
        return HooksFor<C2L1_Bridge>();
    else if constexpr (I == Opera)
        return HooksFor<C2L3_Opera>();
    else if constexpr (I == Asylum)
        return HooksFor<C2L4_Asylum>();
    else if constexpr (I == Town)
        return HooksFor<C2L5_Town>();
    else if constexpr (I == Swamp)
        return HooksFor<C2L6_Swamp>();
    else if constexpr (I == Train)
        return HooksFor<C3L1_Train_Station>();
    else if constexpr (I == Factory)
        return HooksFor<C3L2_Factory>();
    else if constexpr (I == Military)
        return HooksFor<C3L3_Military_Base>();
    else if constexpr (I == Castle)
        return HooksFor<C3L4_Castle>();
    else if constexpr (I == Ruins)
        return HooksFor<C3L5_Ruins>();
    else if constexpr (I == Forest)
        return HooksFor<C3L6_Forest>();
    else if constexpr (I == Oriental)
        return HooksFor<C4L1_Oriental_Castle>();
    else if constexpr (I == Babel)
        return HooksFor<C4L2_Babel>();
    else if constexpr (I == Alastor)
        return HooksFor<C4L4_Alastor>();
    else if constexpr (I == Docks)
        return HooksFor<C5L2_Docks>();
    else if constexpr (I == Orphanage)
        return HooksFor<C6L1_Orphanage>();
    else if constexpr (I == City)
        return HooksFor<C6L4_City>();
    else if constexpr (I == Leningrad)
        return HooksFor<C6L5_Leningrad>();
    else if constexpr (I == Colloseum)
        return HooksFor<C6L6_Colloseum>();
    else if constexpr (I == Shadowland)
        return HooksFor<C6L10_Shadowland>();
    else
        return HooksFor<CampaignScript<I>>();
}

// Expands into one Add per index, run from left to right. The folder comes from the table and the
// hooks from RowHooks for the same index, which is where the enum's order and the table's order
// must agree.
template <std::size_t... I>
void AddRows(LevelScriptRegistry& r, std::index_sequence<I...>) {
    (r.Add(std::string(CampaignLevels()[I].folder), RowHooks<I>()), ...);
}

}  // namespace

void AddCampaignScripts(LevelScriptRegistry& registry) {
    // Stops the build when a row is added or removed without updating the count. It does not
    // notice two rows that have changed places.
    static_assert(kRows == 34);
    AddRows(registry, std::make_index_sequence<kRows>{});
}

}  // namespace grim

// CLevel: the stock level class. A level object carries the level file's settings (its map, the
// start position, the campaign flags, its action lists) and the optional hooks that its level
// script gives it; its map's named entities are set up from the level's map-entity files.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"
#include "stock/CObject.h"
#include "stock/Fields.h"

namespace grim {

class CLevel;

// The hooks a level script may define. A script is a class of the level's functions that binds
// them in `static void DeclareHooks(HookList<Script, LevelHooks>& h)`, and `HooksOf<Script,
// LevelHooks>()` gives its set; an absent hook (empty) is one the level does not have, which its
// callers tell apart from one that does nothing.
struct LevelHooks {
    // When the level loads, right after its level file: the script sets the level's fields.
    Hook<void(CLevel&)> Attach{};
    // (first time) at every start of play on the level.
    Hook<void(CLevel&, bool firstTime)> OnPlay{};
    // (x, y, z, other entity, the reporting entity's physics body, the reporting entity).
    Hook<void(CLevel&, Vec3 at, EntityHandle other, int body, EntityHandle reporter)> OnCollision{};
    // (mesh group number, x, y, z) when a static mesh group breaks.
    Hook<void(CLevel&, int meshGroup, Vec3 at)> OnExplodeMesh{};
    // When the local player dies in single game.
    Hook<void(CLevel&)> CustomOnPlayerDeath{};
};

// The hooks of a level without a script.
const LevelHooks& NoLevelHooks();

class CLevel : public Derived<CLevel, CObject> {
public:
    CLevel();
    // `New` of the stock class: a level on a map and waypoint map, at a scale.
    static std::unique_ptr<CLevel> New(std::string map, std::string wpm, double scale);
    static void DeclareFields(FieldList<CLevel>& f);

    // Puts the level's map into the world (an empty map empties it).
    void Apply() override;
    // Starts the level's music, when it names one and it does not play yet.
    void StartMusic();
    // Every field that the level file can hold, its own and the bag's, as a data file lists them.
    std::vector<std::pair<std::string, Value>> DataFields() const;

    std::string Map;  // map file under "../Data/Maps/"
    std::string Wpm;  // waypoint map
    double Scale = 1;
    Vec3 Pos;  // where the player starts
    bool AddOn = false;
    DeepValue Actions;  // the level's action lists by name ("OnPlay")
    std::optional<std::string> PlayerLightTemplate;
    std::optional<std::string> Music;
    std::optional<double> AI_walkUp;  // the actors' climb factor on this level

    Ref<CObject> _r_FlashLight;  // the player's flashlight
    const LevelHooks* Hooks = &NoLevelHooks();
    // The objects of the map's named entities, made by SetupMapEntities; their entities are the
    // world's, not theirs. A copy of the level shares none of them.
    struct MapEntityList : std::vector<std::unique_ptr<CObject>> {
        MapEntityList() = default;
        MapEntityList(const MapEntityList&) : std::vector<std::unique_ptr<CObject>>() {}
        MapEntityList& operator=(const MapEntityList&) = delete;
    };
    MapEntityList MapEntities;

private:
    bool musicPlaying_ = false;
};

}  // namespace grim

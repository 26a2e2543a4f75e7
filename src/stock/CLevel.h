// CLevel: the stock level class. A level object carries the level file's settings (its map, the
// start position, the campaign flags, its action lists) and the optional hooks that its level
// script gives it; its map's named entities are set up from the level's map-entity files.
#pragma once

#include <functional>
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

// The hooks a level script may define; an empty one is a hook the level does not have, which
// its callers tell apart from one that does nothing.
struct LevelHooks {
    // (first time) at every start of play on the level.
    std::function<void(CLevel&, bool firstTime)> OnPlay;
    // (x, y, z, other entity, the reporting entity's physics body, the reporting entity).
    std::function<void(CLevel&, Vec3 at, EntityHandle other, int body, EntityHandle reporter)> OnCollision;
    // (mesh group number, x, y, z) when a static mesh group breaks.
    std::function<void(CLevel&, int meshGroup, Vec3 at)> OnExplodeMesh;
    // When the local player dies in single game.
    std::function<void(CLevel&)> CustomOnPlayerDeath;
};

class CLevel : public CObject {
public:
    CLevel();
    CLevel(const CLevel& other);
    // `New` of the stock class: a level on a map and waypoint map, at a scale.
    static std::unique_ptr<CLevel> New(std::string map, std::string wpm, double scale);
    std::unique_ptr<CObject> Clone() const override { return CloneAs(*this); }

    // Puts the level's map into the world (an empty map empties it).
    void Apply() override;
    // Starts the level's music, when it names one and it does not play yet.
    void StartMusic();
    // The stock class's start of play: the level music.
    void OnPlay(bool firstTime);

    Value GetField(std::string_view name) const override;
    void SetField(std::string_view name, const Value& v) override;
    // Every field that the level file can hold, its own and the bag's, as a data file lists them.
    std::vector<std::pair<std::string, Value>> DataFields() const;
    static const FieldTable<CLevel>& Fields();

    std::string Map;  // map file under "../Data/Maps/"
    std::string Wpm;  // waypoint map
    double Scale = 1;
    Vec3 Pos;  // where the player starts
    bool AddOn = false;
    Value Actions;  // the level's action lists by name ("OnPlay")
    std::optional<std::string> PlayerLightTemplate;
    std::optional<std::string> Music;

    CObject* _r_FlashLight = nullptr;  // the player's flashlight, a registry object
    LevelHooks Hooks;
    // The objects of the map's named entities, made by SetupMapEntities; their entities are the
    // world's, not theirs.
    std::vector<std::unique_ptr<CObject>> MapEntities;

private:
    bool musicPlaying_ = false;
};

}  // namespace grim

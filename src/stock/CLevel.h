// CLevel: the stock level class. A level object carries the level file's settings (its map, the
// start position, the campaign flags, its action lists) and the optional hooks that its level
// script gives it; its map's named entities are set up from the level's map-entity files.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Types.h"
#include "stock/CObject.h"
#include "stock/Cache.h"
#include "stock/Fields.h"

namespace grim {

class CLevel;

// The hooks a level script may define, one bit each in the set's mask: callers test the bit,
// since a hook's mere presence changes what they do.
enum LevelHookBit : unsigned {
    LevelHook_OnPlay = 1u << 0,
    LevelHook_GetCardStatus = 1u << 1,
    LevelHook_Tick = 1u << 2,
    LevelHook_Update = 1u << 3,
    LevelHook_OnCollision = 1u << 4,
    LevelHook_CustomOnCollision = 1u << 5,
    LevelHook_OnExplodeMesh = 1u << 6,
    LevelHook_OnPrecache = 1u << 7,
    LevelHook_RestoreFromSave = 1u << 8,
    LevelHook_CustomDelete = 1u << 9,
    LevelHook_CustomOnPlayerDeath = 1u << 10,
    LevelHook_Flash = 1u << 11,
};

// The hooks a level script may define. A script is a class of the level's functions that binds
// them in `static void DeclareHooks(HookList<Script, LevelHooks>& h)`, and `HooksOf<Script,
// LevelHooks>()` gives its set; an absent hook (empty) is one the level does not have, which its
// callers tell apart from one that does nothing.
struct LevelHooks {
    // When the level loads, right after its level file: the script sets the level's fields.
    Hook<void(CLevel&)> Attach{};
    // (first time) at every start of play on the level.
    Hook<void(CLevel&, bool firstTime)> OnPlay{};
    // The card status: 1 won, 0 failed, -1 open.
    Hook<int(CLevel&)> GetCardStatus{};
    // Once a frame while the level is active (the frame time in seconds).
    Hook<void(CLevel&, double delta)> Tick{};
    // Once per logic step; it replaces the class's own update and calls `StockUpdate` first.
    Hook<void(CLevel&)> Update{};
    // (x, y, z, other entity, the reporting entity's physics body, the reporting entity).
    Hook<void(CLevel&, Vec3 at, EntityHandle other, int body, EntityHandle reporter)> OnCollision{};
    // (active mesh group, x, y, z) when a mesh of an active mesh group collides.
    Hook<void(CLevel&, int meshGroup, Vec3 at)> CustomOnCollision{};
    // (mesh group number, x, y, z) when a static mesh group breaks.
    Hook<void(CLevel&, int meshGroup, Vec3 at)> OnExplodeMesh{};
    // While the level loads, from the stock precache, which it may ask for more.
    Hook<void(CLevel&, Precache& cache)> OnPrecache{};
    // After a saved game has been restored.
    Hook<void(CLevel&)> RestoreFromSave{};
    // When the stock library deletes the level object.
    Hook<void(CLevel&)> CustomDelete{};
    // When the local player dies in single game.
    Hook<void(CLevel&)> CustomOnPlayerDeath{};
    // A flash of the level's sky (the flag is not read).
    Hook<void(CLevel&, bool on)> Flash{};

    // The bits of the hooks that the set defines (Attach has none: it is no hook of callers).
    unsigned Mask() const;
};

// The hooks of a level without a script.
const LevelHooks& NoLevelHooks();

// Collision-report parameters of a level: the dust of a collision and the thresholds the engine
// reports collisions above.
struct CollisionParams {
    std::string particlesOnCollision;
    double particlesOnCollisionSize = 1;
    double collisionMinimumStrength = 0, collisionMinimumFrequency = 0;
    double miminalMassReportingCollision = 0, maximalMassReportingCollision = 0;
    double amountReportingCollisions = 1;  // a share, 0 to 1
    double timeToLive = 0, timeToLiveRandomize = 0;
};

// A map object that a level keeps by name: its world entity (NoEntity when the map has none)
// and where it stands.
struct LevelMapObject {
    std::string name;
    EntityHandle entity = NoEntity;
    Vec3 Pos;
};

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
    // The stock class's reloads of the level's sky and detail maps after a video setting changed;
    // the headless renderer keeps neither, so each is recorded in the engine's log.
    void ReloadSky();
    void ReloadDetailMaps();
    // Every field that the level file can hold, its own and the bag's, as a data file lists them.
    std::vector<std::pair<std::string, Value>> DataFields() const;

    // ---- the script's hooks ----
    // Binds a script's hooks (or none) and runs its attach work.
    void BindScript(const LevelHooks* hooks);
    bool Defines(LevelHookBit hook) const { return (hookMask_ & hook) != 0; }
    // The card status, or nothing for a level whose script does not judge its card.
    std::optional<int> CardStatus();
    // The stock level update; a script's Update replaces `Update` and calls this first.
    void StockUpdate() {}
    // One logic step: the script's Update when it has one, else the stock update; then the
    // level's timers.
    void Update() override;
    // One frame of play: the script's Tick.
    void Tick(double delta) override;
    // The stock class's own handling of a collision of a mesh of an active mesh group: the
    // script's CustomOnCollision, for a finite point.
    void OnMeshGroupCollision(int meshGroup, Vec3 at);
    // The stock deletion: the script's CustomDelete once, then the timers go.
    void Delete() override;
    // A field of the level file's own records read as collision parameters; a missing record
    // or wrong-kind entry gives a log line naming the level file and the default.
    CollisionParams ReadCollisionParams(std::string_view record,
                                        std::string_view sizeName = "particlesOnCollisionSize");
    // A list of texts of the level file (bad entries logged and left out).
    std::vector<std::string> ReadTexts(std::string_view record);
    // Logs a problem with the level's data, naming its file.
    void DataWarning(const std::string& what);

    std::string Map;  // map file under "../Data/Maps/"
    std::string Wpm;  // waypoint map
    double Scale = 1;
    Vec3 Pos;  // where the player starts
    bool AddOn = false;
    DeepValue Actions;  // the level's action lists by name ("OnPlay")
    std::optional<std::string> PlayerLightTemplate;
    std::optional<std::string> Music;
    // The level file this level was read from ("" for a level made in code).
    std::string _DataFile;

    // ---- the card ----
    int _MagicCardIndex = 0;  // the card index 1 to 34 of the level's card (0: none)
    std::string _CardTask;    // the text of its condition
    bool AmbushesDisabled = false;

    // ---- what bosses and effects share with the level ----
    Ref<CObject> ObjBoss;
    std::optional<int> _floorNo;
    // The level's ambient colour (R, G, B) and its multiplier for the weapon models, from its data;
    // `_fade` is set while the first music stream fades out.
    Vec3 Ambient{};
    double GunAmbientMultiplier = 1;
    std::optional<bool> _fade;
    // Boss arenas: the tower's axis (x, z) of C4L4_Alastor and whether its outer floor is shown;
    // the platforms of C6L10_Shadowland, each lit again at its step (0: lit) with its effect.
    std::optional<Vec3> TowerAxis;
    int _outerFloorShown = 0;  // the floor whose outer groups are shown; 0: none
    // C4L4_Alastor's music of the fight's two phases (stream names, from the level's data).
    std::optional<std::string> Music1stPhase, Music2ndPhase;
    // The lightning storm of C3L5_Ruins: a flash is lit; the sky's frame (0 to 3) and its second
    // set of frames (4 to 7); the seconds since the sky's frame last moved on.
    bool flash = false;
    int _skyTex = 0;
    bool _skyTwo = false;
    double _fps = 0;
    std::vector<Vec3> _platformPoints;
    std::vector<std::int64_t> _platformDarkUntil;
    std::vector<EntityHandle> _platformFX;
    double _lastTimeQuake = 0;
    std::optional<CollisionParams> _ColParams;
    std::vector<std::string> _ColParamsGroup0;
    // Exploding mesh groups by number, to the name of their sound set.
    std::map<int, std::string> _ExplodeMeshSounds;
    // Physical meshes of the level by name, to the name of their impact sound set.
    const std::map<std::string, std::string, std::less<>>* _MeshesCollisions = nullptr;
    // Sound zone.
    SoundHandle _beltSound = NoSound;
    bool _beltSoundFadeOut = false;
    // Hazard ground.
    double swampDamage = 0, playerSlowDown = 1, _lastTimeDamage = 0;
    // The hand-held flame.
    EntityHandle _pfx = NoEntity, _pfx2 = NoEntity;
    // The swamp's flames and fog coronas, and a counter that the level's data raises.
    std::vector<LevelMapObject> _flames, _coronas;
    int LiczOgien = 0;
    bool _VolumetricEnabled = false;
    std::optional<double> AI_walkUp;  // the actors' climb factor on this level

    // ---- C5L4_Hell: the spawner and the Lucifer phases (Levels/FinalLevel.h) ----
    // Its constants, set when the script binds; the first of `SpawnRange` is carried, not used.
    std::array<double, 2> SpawnRange{7, 23};
    int HowManyMonsters = 6, HowManyTemplates = 11, killsToDemon = 66;
    double demonTimer = 60, startTime = 12;
    // The third music stream, played at the end of the game when the level's data names it.
    std::optional<std::string> Music3rdPhase;
    // 0 hell phase, 1 Lucifer phase, 2 finished; the body count at which the current count of
    // kills began; the start delay's seconds left (unset once run out); the running demon effect.
    std::optional<int> _mode;
    int _kills = 0;
    std::optional<double> _timer;
    Ref<CObject> _demonfx;
    // The live spawn points the spawner made, in the order made; the template base and the spawn
    // points made since it last rose.
    std::vector<Ref<CObject>> _monsters;
    int _mstart = 0, _mcounter = 0;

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
    bool musicPlaying_ = false, deleted_ = false;
    unsigned hookMask_ = 0;
};

}  // namespace grim

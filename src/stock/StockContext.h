// StockContext: what the stock script library keeps per session (the object registry, templates,
// random generator, network registry, save games, multiplayer records, tunables) and the engine
// it runs on. The game's session extends it; every object reaches it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/EVENTS.h"
#include "platform/Engine.h"
#include "stock/Editor.h"
#include "stock/EntityToObject.h"
#include "stock/GObjects.h"
#include "stock/Multiplayer.h"
#include "stock/Network.h"
#include "stock/Random.h"
#include "stock/SaveGame.h"
#include "stock/Templates.h"

namespace grim {

class StockContext {
public:
    explicit StockContext(Engine& engine, std::uint64_t seed = 1);
    virtual ~StockContext();
    StockContext(const StockContext&) = delete;
    StockContext& operator=(const StockContext&) = delete;

    // True on a multiplayer server and in single game: bodies of server methods run here.
    virtual bool IsServerOrSingle() const { return true; }
    virtual std::uint8_t LocalClientID() const { return 255; }
    // The game's side of a save game: the data version that a save must match; its own records
    // and level for a save; whether a read save can be taken (false with the reason, and nothing
    // changes); and the restoration before the registry's objects take their fields back (the
    // level) and after it (its records, the objects' own restoration).
    virtual std::string SaveVersion() const { return {}; }
    virtual void SaveRecords(SaveData& save) const {}
    virtual bool CanRestore(const SaveData& save, std::string& why) const { return true; }
    virtual void BeforeRestore(const SaveData& save) {}
    virtual void AfterRestore(const SaveData& save) {}
    // An engine event that a stock call reports at once, as the engine would (an explosion's):
    // handed to the game's event door; nothing without a game.
    virtual void ReportEngineEvent(std::string_view kind, std::span<const EventArg> args) {}
    // A fresh explosion id of the session.
    double NextExplosionId() { return static_cast<double>(++explosionIds_); }

    Engine& E;
    EntityMap EntityToObject;
    TemplateRegistry Templates;
    Random Rng;
    Network Net;
    SaveGame Saves;
    MPCfgT MPCfg;
    Value Tweak = Value::NewTable();
    std::optional<SaveRequestT> SaveRequest;
    std::optional<LoadRequestT> LoadRequest;
    std::unique_ptr<Editor> EditorHooks = std::make_unique<Editor>();
    // Declared last: its objects are deleted first, while the rest of the context still stands.
    GObjectsRegistry GObjects;

    // ---- helpers of the stock library ----
    // A fresh registry name.
    std::string TempObjName();
    // A uniform real in [a, b), from the session's generator.
    double FRand(double a, double b);
    // Clones a template (or takes the object), registers it and applies it; nothing for an unknown key.
    CObject* AddObject(const std::string& templateKey, double scale, Vec3 pos, Vec3 rot, bool flag);
    CObject* AddObject(std::unique_ptr<CObject> obj, double scale, Vec3 pos, Vec3 rot, bool flag);
    // A particle effect entity in the world at a point, turned by `rot` (or facing along
    // `normal`); the caller owns it.
    EntityHandle AddPFX(const std::string& effect, double scale, Vec3 pos, std::optional<Quat> rot = {},
                        std::optional<Vec3> normal = {});
    // A one-shot positional sound at a point with its near and far distances.
    SoundHandle PlaySound3D(const std::string& sample, Vec3 at, double dist1, double dist2);

private:
    std::uint64_t tempNames_ = 0;
    std::uint64_t explosionIds_ = 0;
};

double Dist2D(double x1, double z1, double x2, double z2);
double Dist3D(double x1, double y1, double z1, double x2, double y2, double z2);
// The signed shortest turn from angle a to angle b, at most π in size.
double AngDist(double a, double b);
// A vector turned about x, then y, then z (radians).
Vec3 VectorRotate(Vec3 v, double ax, double ay, double az);
// The orientation that turns +z onto the normal; the identity for a zero or non-finite normal.
Quat QuatFromNormal(Vec3 n);

}  // namespace grim

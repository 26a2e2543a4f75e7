// The stock context and the stock library's helper functions.
#include "stock/StockContext.h"

#include <cmath>
#include <numbers>

namespace grim {

StockContext::StockContext(Engine& engine, std::uint64_t seed)
    : E(engine), Rng(seed), Net(*this), Saves(*this), GObjects(*this) {}

StockContext::~StockContext() {
    // Clearing in the body lets the objects go while every member still exists. A derived
    // session's part is already destroyed here, so virtual calls on the context reach
    // StockContext's own versions.
    GObjects.Clear();
}

std::string StockContext::TempObjName() {
    return "TempObj" + std::to_string(++tempNames_);
}

double StockContext::FRand(double a, double b) {
    return a + (b - a) * Rng.Uniform01();
}

CObject* StockContext::AddObject(const std::string& templateKey, double scale, Vec3 pos, Vec3 rot, bool flag) {
    return AddObject(Templates.CloneTemplate(templateKey), scale, pos, rot, flag);
}

CObject* StockContext::AddObject(std::unique_ptr<CObject> obj, double scale, Vec3 pos, Vec3 rot, bool flag) {
    if (!obj) return nullptr;
    obj->SetField("Pos", ToValue(pos));
    obj->SetField("Rot", ToValue(rot));
    obj->SetField("Scale", scale);
    (void)flag;
    CObject* o = GObjects.Add(TempObjName(), std::move(obj));
    // Apply runs last because it may read Pos and reach the registry: MonsterSpawnAction plays its
    // effect at Pos and marks itself for deletion in this very call.
    o->Apply();
    return o;
}

EntityHandle StockContext::AddPFX(const std::string& effect, double scale, Vec3 pos, std::optional<Quat> rot,
                                  std::optional<Vec3> normal) {
    if (E.log) E.log->Record("AddPFX", {std::string_view(effect), scale, pos.x, pos.y, pos.z});
    if (effect.empty() || !std::isfinite(scale)) return NoEntity;
    const EntityHandle e = E.entity->Create(ETypes::ParticleFX, effect, "", scale);
    if (!E.entity->Exists(e)) return NoEntity;
    E.entity->SetPosition(e, pos);
    if (rot) {
        E.entity->SetQuaternion(e, *rot);
    } else if (normal) {
        E.entity->SetQuaternion(e, QuatFromNormal(*normal));
    }
    E.world->AddEntity(e);
    return e;
}

SoundHandle StockContext::PlaySound3D(const std::string& sample, Vec3 at, double dist1, double dist2) {
    if (E.log) E.log->Record("PlaySound3D", {std::string_view(sample), at.x, at.y, at.z, dist1, dist2});
    if (sample.empty()) return NoSound;
    return E.sound->Play3D(sample, at, dist1, dist2);
}

double Dist2D(double x1, double z1, double x2, double z2) {
    return std::hypot(x2 - x1, z2 - z1);
}

double Dist3D(double x1, double y1, double z1, double x2, double y2, double z2) {
    const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double AngDist(double a, double b) {
    constexpr double pi = std::numbers::pi, twoPi = 2 * std::numbers::pi;
    // fmod keeps the sign of b - a and leaves a size below 2π, so one correction is enough: from
    // 0.1 to 6.2 gives 6.1, then about -0.18.
    double d = std::fmod(b - a, twoPi);
    if (d > pi) d -= twoPi;
    if (d < -pi) d += twoPi;
    return d;
}

Quat QuatFromNormal(Vec3 n) {
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Written as a negated test so that a NaN length fails it as well.
    if (!(len > 1e-12) || !std::isfinite(len)) return {};
    n = {n.x / len, n.y / len, n.z / len};
    // The half-way rotation from +z to n: axis z × n, angle acos(n.z).
    const double w = 1 + n.z;
    // Near w = 0 the norm below also nears zero, and the axis is no longer defined.
    if (w < 1e-12) return {0, 1, 0, 0};  // opposite: half a turn about x
    const double norm = std::sqrt(w * w + n.y * n.y + n.x * n.x);
    // For n = (1, 0, 0), w is 1 and norm is √2, giving about (0.71, 0, 0.71, 0): a quarter turn
    // about y.
    return {w / norm, -n.y / norm, n.x / norm, 0};
}

Vec3 VectorRotate(Vec3 v, double ax, double ay, double az) {
    // About x.
    double y = v.y * std::cos(ax) - v.z * std::sin(ax);
    double z = v.y * std::sin(ax) + v.z * std::cos(ax);
    // y and z are stored only once both are computed, since each needs the old pair. With ax = ay
    // = π/2 and az = 0, (0, 1, 0) becomes (0, 0, 1) and then (1, 0, 0).
    v.y = y, v.z = z;
    // About y.
    double x = v.x * std::cos(ay) + v.z * std::sin(ay);
    z = -v.x * std::sin(ay) + v.z * std::cos(ay);
    v.x = x, v.z = z;
    // About z.
    x = v.x * std::cos(az) - v.y * std::sin(az);
    y = v.x * std::sin(az) + v.y * std::cos(az);
    v.x = x, v.y = y;
    return v;
}

}  // namespace grim

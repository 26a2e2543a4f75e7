// GrimVane: its fields, its tunables, the shared traces and its network methods with those of its
// head and pick-up. The rotor is in Rotor.cpp, the head in Head.cpp, the shooter's view in View.cpp.
#include "Templates/Weapons/GrimVane/GrimVane.h"

#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Templates/Items/GrimHead.h"
#include "Templates/Items/IGrimVane.h"
#include "stock/Fields.h"

namespace grim {

namespace {

using T = GrimVaneTunables;
// clang-format off
constexpr TunableBound<GrimVaneTunables> kBounds[] = {
    {"GrimHeadDamage",               &T::GrimHeadDamage,               0,    1e6},
    {"GrimHeadSpinningDamage",       &T::GrimHeadSpinningDamage,       0,    1e6},
    {"GrimHeadSpeed",                &T::GrimHeadSpeed,                0.1,  1000},
    {"GrimHeadSpinningSpeed",        &T::GrimHeadSpinningSpeed,        0.1,  1000},
    {"GrimHeadBackSpeed",            &T::GrimHeadBackSpeed,            0.1,  1000},
    {"GrimHeadBackImpulse",          &T::GrimHeadBackImpulse,          0,    1e5},
    {"GrimHeadMonstersBackVelocity", &T::GrimHeadMonstersBackVelocity, 0,    1e3},
    {"GrimHeadRange",                &T::GrimHeadRange,                1,    1000},
    {"GrimRayDamage",                &T::GrimRayDamage,                0,    1e6},
    {"GrimRayTolerance",             &T::GrimRayTolerance,             0,    100},
    {"GrimKnifeDamage",              &T::GrimKnifeDamage,              0,    1e6},
    {"GrimKnifeImpulse",             &T::GrimKnifeImpulse,             0,    1e5},
};
// clang-format on

}  // namespace

// The result starts from the defaults in the struct, and the table overwrites the entries that
// pass their bounds. GrimHeadSpeed, for instance, accepts 0.1 to 1000, so a configured 0 leaves it
// at 30. A new tunable needs a row in kBounds as well as its field, or its configured value is
// never read here.
GrimVaneTunables GrimVaneTunables::Read(const WeaponTunables& t, SYSTEM* log, const std::string& where) {
    GrimVaneTunables r;
    ReadBoundedTunables<GrimVaneTunables>(t, kBounds, r, log, where);
    return r;
}

// The strings are the names the fields are declared under. The handle and the reference of the
// head that is out are not among them.
void GrimVane::DeclareFields(FieldList<GrimVane>& f) {
    f.Add("_spinning", &GrimVane::_spinning)
        .Add("_ComboDelay", &GrimVane::_ComboDelay)
        .Add("_changed", &GrimVane::_changed)
        .Add("HeadsLaunched", &GrimVane::HeadsLaunched)
        .Add("HeadsRecalled", &GrimVane::HeadsRecalled)
        .Add("RotorHits", &GrimVane::RotorHits)
        .Add("RayHits", &GrimVane::RayHits)
        .Add("HeadHits", &GrimVane::HeadHits)
        .Add("HeadsStuck", &GrimVane::HeadsStuck)
        .Add("LastHeadStruck", &GrimVane::LastHeadStruck);
}

// Reads both modes together, so Tunables can switch between them without reading again. It is
// const because it fills only the mutable caches. Without a context it still works, only with no
// log to write to.
void GrimVane::ReadTunables() const {
    SYSTEM* log = HasContext() ? Ctx().E.sys : nullptr;
    sp_ =
        std::make_shared<const GrimVaneTunables>(GrimVaneTunables::Read(SubClassOf(false), log, "GrimVane s_SubClass"));
    mp_ = std::make_shared<const GrimVaneTunables>(
        GrimVaneTunables::Read(SubClassOf(true), log, "GrimVane s_MPSubClass"));
}

// Testing sp_ alone is enough, because ReadTunables sets both pointers. A weapon without a context
// counts as a single game. The reference points into the cached object, which the next
// ReadTunables replaces, so don't keep it across that call.
const GrimVaneTunables& GrimVane::Tunables() const {
    if (!sp_) ReadTunables();
    const bool single = !HasContext() || GameCtx(*this).Game.GMode == GModes::SingleGame;
    return single ? *sp_ : *mp_;
}

// Null both when no head is referenced and when the referenced object is not a GrimHead. AltFire
// is where the reference is set.
GrimHead* GrimVane::Head() const {
    return dynamic_cast<GrimHead*>(r_GrimHead.get());
}

WORLD::TraceHit TraceSkipping(GameContext& S, Vec3 from, Vec3 to, EntityHandle skip, int* body) {
    if (body) *body = 0;
    // A point that is not finite counts as a miss and never reaches the solver.
    if (!Finite(from) || !Finite(to)) return {};
    // The skipped entity leaves the solver just for this one trace. wasIn remembers whether it was
    // there, so an entity that was already out is not put in by mistake. A return added between
    // removal and re-adding would leave the owner out of later traces.
    const bool wasIn = skip != NoEntity && S.E.entity->IsInIntersectionSolver(skip);
    if (wasIn) S.E.entity->RemoveFromIntersectionSolver(skip);
    const WORLD::TraceHit h = S.E.world->LineTrace(from, to);
    if (wasIn) S.E.entity->AddToIntersectionSolver(skip);
    if (body && h.hit && h.entity != NoEntity && S.E.rigid) *body = S.E.rigid->GetHitBody(h.entity, h.point);
    return h;
}

Vec3 EyeOf(GameContext& S, const CPlayer& p) {
    return S.E.entity->PO_GetPawnHeadPos(p._Entity);
}

// Gives a unit vector, which callers rely on when they scale it by a speed or a distance: {0, 0,
// 2} becomes {0, 0, 1}. A zero, tiny or non-finite forward vector falls back to +Z instead of
// being divided by its length.
Vec3 ViewOf(const CPlayer& p) {
    const Vec3 f = p.ForwardVector;
    const double len = Length(f);
    if (!std::isfinite(len) || len < 1e-9) return {0, 0, 1};
    return grim::Scale(f, 1 / len);
}

void GrimVane::RegisterNetMethods(GameContext& S) {
    static constexpr WeaponFXMethod kMethods[] = {
        {"GrimHead.CL_HitWallSFX", &GrimHead::CL_HitWallSFX}, {"GrimVane.StartFireSFX", &GrimVane::StartFireSFX},
        {"GrimVane.AltFireSFX", &GrimVane::AltFireSFX},       {"GrimVane.BackHeadSFX", &GrimVane::BackHeadSFX},
        {"GrimVane.FinishFireSFX", &GrimVane::FinishFireSFX}, {"IGrimVane.TakeFX", &IGrimVane::TakeFX},
    };
    // Each string must match the name passed to SendWeaponFX exactly, since the text is the only
    // link between the sender and the handler.
    RegisterWeaponFX(S, kMethods);
}

}  // namespace grim

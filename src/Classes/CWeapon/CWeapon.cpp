// CWeapon: fields by name, the view model's entity, its animation and placement, and the
// weapon's per-frame and per-step calls.
#include "Classes/CWeapon/CWeapon.h"

#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"
#include "stock/Fields.h"

namespace grim {

namespace {

// The reload factor is positive by contract; anything else counts as the normal 1.
double ReloadFactor(const GameContext& s) {
    const double f = s.Game.ReloadSpeedFactor;
    return std::isfinite(f) && f > 0 ? f : 1;
}
}  // namespace

// The two tunables go through SetTunables, not a plain member, so that writing them by name also
// refreshes the parsed records the code reads.
void CWeapon::DeclareFields(FieldList<CWeapon>& f) {
    f.Add("Model", &CWeapon::Model)
        .Add("Pos", &CWeapon::Pos)
        .Add("Ang", &CWeapon::Ang)
        .Add("Scale", &CWeapon::Scale)
        .Add("ShotTimeOut", &CWeapon::ShotTimeOut)
        .Add("AmmoType1", &CWeapon::AmmoType1)
        .Add("AmmoType2", &CWeapon::AmmoType2)
        .Add("Animation", &CWeapon::Animation)
        .Add("Type", &CWeapon::Type)
        .Add("_ActionState", &CWeapon::_ActionState)
        .Add("_CurAnimLength", &CWeapon::_CurAnimLength)
        .Add("_CurAnimTime", &CWeapon::_CurAnimTime)
        .Add("_LastAnimTime", &CWeapon::_LastAnimTime)
        .Add("_fire", &CWeapon::_fire)
        .Add("_altfire", &CWeapon::_altfire)
        .Add("_combo", &CWeapon::_combo)
        .Add("FireCount", &CWeapon::FireCount)
        .Add("AltFireCount", &CWeapon::AltFireCount)
        .Add("ComboFireCount", &CWeapon::ComboFireCount)
        .Add("_CurAnimIndex", &CWeapon::_CurAnimIndex)
        .Add("_zoom", &CWeapon::_zoom)
        .Add("_lastTime", &CWeapon::_lastTime)
        .Custom(
            "s_SubClass", [](const CWeapon& w) { return w.s_SubClass; },
            [](CWeapon& w, const Value& v) { return SetTunables(w, v, false); })
        .Custom(
            "s_MPSubClass", [](const CWeapon& w) { return w.s_MPSubClass; },
            [](CWeapon& w, const Value& v) { return SetTunables(w, v, true); });
}

CPlayer* CWeapon::Owner() const {
    // The result is null without an owner or when the owner is no player, so callers must test it.
    return dynamic_cast<CPlayer*>(ObjOwner.get());
}

void CWeapon::Apply(const CWeapon* previous) {
    if (!HasContext()) return;
    // The same model needs no new entity. Passing null, as AddWeapon does, forces one to be made.
    if (previous && previous->Model == Model) return;
    GameContext& S = GameCtx(*this);
    ENTITY& ent = *S.E.entity;
    // The old entity must be released before its handle is overwritten, or nothing could release
    // it later.
    if (_Entity != NoEntity) ent.Release(_Entity);
    const double scale = std::isfinite(Scale) ? Scale : 1;
    // The entity gets a tenth of Scale: 1 becomes 0.1, and a Scale that is not finite counts as 1.
    _Entity = ent.Create(ETypes::Model, Model, "", scale * 0.1);
    ent.EnableGunPass(_Entity, true);
    if (auto hook = WeaponHooks().OnCreateEntity) hook(*this, _Entity);
    ent.EnableDraw(_Entity, S.Cfg.Get("ViewWeaponModel").Truthy());
    LoadHUDData();
    FireCount = AltFireCount = ComboFireCount = 0;
}

void CWeapon::Delete() {
    if (_Entity != NoEntity) {
        // The hook runs while the entity still exists. Clearing the handle afterwards keeps a
        // second call from releasing it again.
        if (auto hook = WeaponHooks().OnReleaseEntity) hook(*this);
        if (HasContext()) Ctx().E.entity->Release(_Entity);
    }
    _Entity = NoEntity;
    CObject::Delete();
}

void CWeapon::RestoreFromSave() {
    if (HasContext() && _Entity != NoEntity) _CurAnimLength = Ctx().E.mdl->GetAnimLength(_Entity, _CurAnimIndex);
    // Without this, the first Tick would compare the clock with a time from before the save and
    // take the difference off the cool-down.
    _lastTime.reset();
}

std::shared_ptr<const WeaponTunables> WeaponTunables::Read(const Value& v) {
    auto r = std::make_shared<WeaponTunables>();
    const Table* t = v.AsTable();
    // Anything but a table gives an empty record, never null, because GetSubClass dereferences the
    // result without a test.
    if (!t) return r;
    auto finite = [&](std::string_view key) -> std::optional<double> {
        const Value& n = t->Get(key);
        if (n.IsNumber() && std::isfinite(n.AsNumber())) return n.AsNumber();
        return std::nullopt;
    };
    auto text = [&](std::string_view key) -> std::optional<std::string> {
        const Value& s = t->Get(key);
        if (s.IsString()) return s.AsString();
        return std::nullopt;
    };
    r->FrozenTime = finite("FrozenTime");
    r->FrozenFadeInTime = finite("FrozenFadeInTime");
    r->FrozenFadeOutTime = finite("FrozenFadeOutTime");
    r->ragdollShockTime = finite("ragdollShockTime");
    r->impulseAfterDeathXZ = finite("impulseAfterDeathXZ");
    r->impulseAfterDeathY = finite("impulseAfterDeathY");
    r->ragdollShockStren = finite("ragdollShockStren");
    r->ragdoll_fxscale = finite("ragdoll_fxscale");
    r->ragdoll_fx = text("ragdoll_fx");
    r->ragdoll_sound = text("ragdoll_sound");
    for (const auto& [name, n] : t->fields) {
        // Holds the numeric fields under their own names, including those read above, and unlike
        // them also accepts numbers that are not finite.
        if (n.IsNumber()) r->Numbers.emplace(name, n.AsNumber());
    }
    const Table* anims = t->Get("Animations").AsTable();
    if (!anims) return r;
    auto number = [](const Value& n) -> std::optional<double> {
        if (n.IsNumber()) return n.AsNumber();
        return std::nullopt;
    };
    for (const auto& [name, entry] : anims->fields) {
        // Either number may be missing; SetAnim then falls back on its own defaults.
        if (const Table* e = entry.AsTable()) r->Animations[name] = {number(e->At(1)), number(e->At(2))};
    }
    return r;
}

bool CWeapon::SetTunables(CWeapon& w, const Value& v, bool mp) {
    // A refused value leaves both the raw value and the parsed record as they were. Nil is
    // accepted and empties the record.
    if (!v.IsNil() && !v.IsTable()) return false;
    (mp ? w.s_MPSubClass : w.s_SubClass) = v;
    (mp ? w.mpSub_ : w.sub_) = WeaponTunables::Read(v);
    return true;
}

const WeaponTunables& CWeapon::GetSubClass(const CWeapon& record, int gmode) {
    // Neither pointer is tested, so both must already hold a record.
    return gmode == GModes::SingleGame ? *record.sub_ : *record.mpSub_;
}

const WeaponTunables& CWeapon::GetSubClass() const {
    // A weapon without a context uses the single-player tunables.
    return GetSubClass(*this, HasContext() ? GameCtx(*this).Game.GMode : GModes::SingleGame);
}

void CWeapon::SetAnim(const std::string& name, std::optional<bool> loop, std::optional<double> speed,
                      std::optional<double> blend) {
    // An animation already set is left running, so Tick can ask for idle on each call without
    // restarting it. ForceAnim clears the name to get past this test.
    if (name == Animation) return;
    const auto& anims = GetSubClass().Animations;
    if (auto it = anims.find(name); it != anims.end()) {
        // The caller's own values go first, then those of the tunables, then 1 for the speed and
        // 0.5 for the blend.
        if (!speed) speed = it->second.speed;
        if (!blend) blend = it->second.blend;
    }
    double s = speed.value_or(1), b = blend.value_or(0.5);
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    // Actions keep pace with the cool-down, which Tick divides by the same factor: at 0.5 a speed
    // of 1.2 becomes 2.4. Idle and walk keep their own speed.
    if (name != "idle" && name != "walk") s /= ReloadFactor(S);
    // Stored only after the context test; otherwise a call without a context would make a later
    // one for the same name return early.
    Animation = name;
    _CurAnimIndex = S.E.mdl->SetAnim(_Entity, name, loop.value_or(false), s, b, std::nullopt, "");
    _CurAnimLength = S.E.mdl->GetAnimLength(_Entity, _CurAnimIndex);
    _LastAnimTime = 0;
}

void CWeapon::ForceAnim(const std::string& name, std::optional<bool> loop, std::optional<double> speed,
                        std::optional<double> blend) {
    Animation.clear();
    SetAnim(name, loop, speed, blend);
}

// The basic weapon has no combination attack: it goes back to Idle and returns false, so
// InterpretAction counts nothing.
bool CWeapon::Combo(bool first) {
    _ActionState = "Idle";
    _combo = false;
    return false;
}

void CWeapon::Tick(double delta) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    const double now = S.E.inp->GetTime();
    // On the first call, or after a reset, no time has passed and the cool-down stays as it is.
    if (!_lastTime) _lastTime = now;
    // A cool-down that is no number would never run out, and one past the bound would hold the
    // weapon for the rest of the level: both are corrected, once, with a line in the log.
    if (std::isnan(ShotTimeOut) || ShotTimeOut > kMaxShotTimeOut) {
        const double to = std::isnan(ShotTimeOut) ? -2 : kMaxShotTimeOut;
        S.E.sys->Log(BaseObj + ": cool-down " + FormatNumber(ShotTimeOut) + " set to " + FormatNumber(to) + "\n");
        ShotTimeOut = to;
    }
    // The cool-down runs at 30 units per second: 15 units last half a second, or a quarter with a
    // reload factor of 0.5.
    ShotTimeOut -= (now - *_lastTime) * 30 / ReloadFactor(S);
    _lastTime = now;
    // A cool-down that has just passed zero, say at -0.4, does not get here yet; the line below
    // makes it -2 and the next tick sets the animation. That leaves a held button one tick to
    // start another shot first.
    if (ShotTimeOut < -1 && _ActionState == "Idle") {
        _pfx = NoEntity;
        const CPlayer* owner = Owner();
        SetAnim(owner && owner->_Walking ? "walk" : "idle");
    }
    // Held at -2 so that a resting weapon's value does not sink without end.
    if (ShotTimeOut < 0) ShotTimeOut = -2;
    if (auto hook = WeaponHooks().OnFinishAnim) {
        _CurAnimTime = S.E.mdl->GetAnimTime(_Entity, _CurAnimIndex);
        const bool wrapped = _CurAnimTime < _LastAnimTime || _CurAnimTime == _CurAnimLength;
        // The time has either jumped back, as in a loop going from 0.9 to 0.1, or reached the full
        // length. The second test reports a clip resting on its last frame once and not on every
        // tick.
        if (wrapped && _CurAnimTime != _LastAnimTime) hook(*this, Animation);
        _LastAnimTime = _CurAnimTime;
    }
    if (auto hook = WeaponHooks().OnTick) hook(*this, delta);
}

void CWeapon::Update() {
    if (auto hook = WeaponHooks().OnUpdate) hook(*this);
}

void CWeapon::ClientTick(double delta) {
    if (auto hook = WeaponHooks().OnClientTick) hook(*this, delta);
}

void CWeapon::ClientTick2(double delta) {
    if (HasContext()) GameCtx(*this).WeaponClientTick2(*this, delta);
}

void CWeapon::BaseClientTick2(double delta) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    double depth = Pos.z;
    const double fov = S.Cfg.Get("FOV").AsNumber(90);
    // A view wider than 90 pushes the model forward along its depth: 105 adds 0.1. Narrower views
    // change nothing.
    if (std::isfinite(fov) && fov > 90) depth += (fov - 90) / 150;
    // The model is placed before the hook runs, so the hook can adjust an up-to-date position.
    S.E.cam->SetPosAndRotRelativeToCamera(_Entity, {Pos.x, Pos.y, depth}, Ang);
    if (auto hook = WeaponHooks().OnTick2) hook(*this, delta);
}

bool CWeapon::RenderHook(double delta) {
    auto hook = WeaponHooks().Render;
    if (hook) hook(*this, delta);
    // Tells the caller whether the weapon has a render hook at all, not how the drawing went.
    return hook != nullptr;
}

Vec3 CWeapon::GetTopPos() const {
    if (!HasContext()) return {};
    const CAM& cam = *Ctx().E.cam;
    const Vec3 p = cam.GetPos(), f = cam.GetForwardVector(), r = cam.GetRightVector(), u = cam.GetUpVector();
    // A point in front of the camera, slightly right and down. With the camera at the origin,
    // right along x, up along y and forward along z, it is (0.034, -0.05, 0.22).
    return {p.x + 0.22 * f.x + 0.034 * r.x - 0.05 * u.x, p.y + 0.22 * f.y + 0.034 * r.y - 0.05 * u.y,
            p.z + 0.22 * f.z + 0.034 * r.z - 0.05 * u.z};
}

}  // namespace grim

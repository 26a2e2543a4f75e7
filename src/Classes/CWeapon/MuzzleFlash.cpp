// The muzzle flash process and the weapon's call that starts it.
#include "Classes/CWeapon/MuzzleFlash.h"

#include <algorithm>
#include <cmath>

#include "Classes/CWeapon/CWeapon.h"
#include "Main/GameContext.h"
#include "stock/Kit.h"

namespace grim {

namespace {

// Factors of the one DrawSprite call: Size multiplies 0.6, so a flash of size 2 is drawn at 1.2,
// and the same shade goes into all three colour channels.
constexpr double kSpriteSize = 0.6;
constexpr int kShade = 150;

}  // namespace

void MuzzleFlashProcess::DeclareFields(FieldList<MuzzleFlashProcess>& f) {
    f.Add("Pos", &MuzzleFlashProcess::Pos)
        .Add("TimeOut", &MuzzleFlashProcess::TimeOut)
        .Add("_Joint", &MuzzleFlashProcess::_Joint)
        .Add("Size", &MuzzleFlashProcess::Size)
        .Add("_tex", &MuzzleFlashProcess::_tex)
        .Add("_rot", &MuzzleFlashProcess::_rot);
}

void MuzzleFlashProcess::Render(double delta) {
    if (!HasContext() || !std::isfinite(delta)) return;
    StockContext& ctx = Ctx();
    if (!ctx.E.entity->Exists(_Obj)) {
        ctx.GObjects.ToKill(this);
        return;
    }
    // A negative TimeOut is the waiting state, and the second test drops the frame that uses the
    // time up. With frames of 0.05 s, 0.14 falls to 0.09, 0.04 and -0.01, so two sprites are
    // drawn.
    if (TimeOut < 0) return;
    TimeOut -= delta;
    if (TimeOut < 0) return;
    const Vec3 at = ctx.E.mdl->TransformPointByJoint(_Obj, _Joint, Pos);
    if (_tex) {
        texture_.assign(*_tex).append("_0").push_back(static_cast<char>('0' + DrawWhole(ctx.Rng, 0, 4)));
    } else {
        texture_.assign("Items/").push_back(static_cast<char>('0' + DrawWhole(ctx.Rng, 1, 3)));
    }
    const double rot = _rot ? *_rot : ctx.FRand(0, 6.28);
    ctx.E.r3d->DrawSprite(texture_, at, kSpriteSize * Size, rot, kShade, kShade, kShade, 255);
}

void CWeapon::MuzzleFlash(const std::string& joint, Vec3 offset, std::optional<double> size,
                          std::optional<std::string> tex, std::optional<double> rot) {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& s = GameCtx(*this);
    if (!s.Cfg.Frame().viewWeaponModel) return;
    auto* fx = dynamic_cast<MuzzleFlashProcess*>(_flashProc.get());
    // The reference is empty before the first flash, and a process whose model went away has
    // handed itself to the kill list; either case needs a new one in the registry.
    if (!fx || fx->Killed()) {
        fx = static_cast<MuzzleFlashProcess*>(s.GObjects.Add(s.TempObjName(), std::make_unique<MuzzleFlashProcess>()));
        _flashProc = Ref<CObject>(fx);
    }
    // The process is reused, so each setting is written again; otherwise the texture or turn of
    // the previous flash would carry over into a call that gives none.
    fx->TimeOut = MuzzleFlashProcess::kTimeOut;
    fx->_tex = std::move(tex);
    fx->_rot = rot && std::isfinite(*rot) ? rot : std::nullopt;
    fx->_Joint = s.E.mdl->GetJointIndex(_Entity, joint);
    fx->Pos = std::isfinite(offset.x) && std::isfinite(offset.y) && std::isfinite(offset.z) ? offset : Vec3{};
    fx->Size = size && std::isfinite(*size) ? *size : 1;
    fx->_Obj = _Entity;
}

}  // namespace grim

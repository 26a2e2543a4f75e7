// The muzzle flash of a weapon's shot: a process of the registry that draws one sprite a frame at
// a joint of the weapon's view model, with a fresh random texture and turn each frame, until its
// time runs out; it then waits, drawing nothing, for the weapon's next flash. CWeapon::MuzzleFlash
// starts one per weapon and restarts it.
#pragma once

#include <optional>
#include <string>

#include "stock/CObject.h"

namespace grim {

class MuzzleFlashProcess : public Derived<MuzzleFlashProcess, CObject> {
public:
    MuzzleFlashProcess() {
        _Class = "CProcess";
        BaseObj = "MuzzleFlash.CProcess";
    }
    static void DeclareFields(FieldList<MuzzleFlashProcess>& f);
    // Lowers the time left by the frame and draws the sprite while time is left; hands the process
    // to the kill list once the weapon's model is gone.
    void Render(double delta) override;

    static constexpr double kTimeOut = 0.14;
    Vec3 Pos;                   // offset from the joint
    double TimeOut = kTimeOut;  // seconds left
    int _Joint = -1;
    EntityHandle _Obj = NoEntity;  // the weapon's view model
    double Size = 1;
    std::optional<std::string> _tex;  // texture stem; absent: the stock flash textures
    std::optional<double> _rot;       // turn of the sprite; absent: a random one each frame

private:
    std::string texture_;  // the frame's texture name, kept so that a frame allocates nothing
};

}  // namespace grim

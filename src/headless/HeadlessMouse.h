// MOUSE of the headless engine: a pointer the driver places, its lock, visibility and sensitivity.
#pragma once

#include "headless/CallText.h"
#include "platform/INP.h"

namespace grim::headless {

class HeadlessMouse final : public MOUSE {
public:
    // The menus' control settings.
    void SetWheelSensitivity(double s) override { wheel_ = s; }
    void SetInverse(bool on) override { inverse_ = on; }
    void SetSmooth(bool on) override { smooth_ = on; }
    bool OffersSetSmooth() const override { return offersSmooth_; }
    // Tests take SetSmooth away, as an engine build without it.
    void SetOffersSetSmooth(bool on) { offersSmooth_ = on; }
    double WheelSensitivity() const { return wheel_; }
    bool Inverse() const { return inverse_; }
    bool Smooth() const { return smooth_; }

    void GetPos(double& x, double& y) const override;
    bool IsLocked() const override;
    void Lock(bool on) override;
    void Show(bool on) override;
    void SetSensitivity(double s) override;
    void GetDelta(double& dx, double& dy) override;

    // The driver moves the pointer.
    void SetPos(double x, double y);
    // The driver moves the pointer by an amount, read once by the next GetDelta.
    void MoveBy(double dx, double dy);
    bool Shown() const { return shown_; }
    double Sensitivity() const { return sensitivity_; }

private:
    double x_ = 0, y_ = 0;
    bool locked_ = true, shown_ = false;
    double sensitivity_ = 0;
    double dx_ = 0, dy_ = 0;
    double wheel_ = 0;
    bool inverse_ = false, smooth_ = false, offersSmooth_ = true;
};

}  // namespace grim::headless

// The stock earthquake process ("TStomp.CProcess"): camera shakes added at points of the world,
// each fading over its time-out; while any runs, the camera shakes by the sum of those whose
// range reaches it, and `_noEquake` is false.
#pragma once

#include <optional>
#include <vector>

#include "stock/CObject.h"

namespace grim {

class EarthQuake : public Derived<EarthQuake, CObject> {
public:
    EarthQuake() { _Class = "CProcess"; }
    static void DeclareFields(FieldList<EarthQuake>& f);

    // A shake at a point, for `timeOut` logic steps (1/30 s each), felt up to `range` units away
    // (0: only on the point). `camMove` and `camRot` are the camera's move (units) and turn (degrees) amounts,
    // `factor` scales both (the weapons pass false there: absent, 1), `rate` is the shakes per
    // second. An absent value takes the process's own. A time-out or range that is no number,
    // or a time-out not above 0, adds nothing; a value out of its bounds is clamped; each with a
    // line in the engine's log.
    void Add(Vec3 at, double timeOut, double range, std::optional<double> camMove, std::optional<double> camRot,
             std::optional<double> factor, std::optional<double> rate = {});
    // The six-value form (x, y, z, time-out, range, false) of the items: the process's own camera
    // amounts.
    void Add(Vec3 at, double timeOut, double range, bool /*sixth*/ = false) {
        Add(at, timeOut, range, std::nullopt, std::nullopt, std::nullopt);
    }
    void Tick(double delta) override;
    // The shake's strength at a point, 0 to 1.
    double StrengthAt(Vec3 p) const;
    // The turn that the shakes felt at the camera gave it at the last Tick, in degrees: (yaw,
    // pitch, roll), added to the view's own angles by whoever places the camera; 0 while none runs.
    Vec3 CameraRotation() const { return camRotation_; }

    struct Quake {
        Vec3 at;
        double timeOut, left, range;
        double camMove, camRot, factor, rate;
        double phase = 0;  // seconds since it began
    };
    const std::vector<Quake>& Quakes() const { return quakes_; }

    // The process's own amounts, for what a call leaves out.
    static constexpr double kCamMove = 0.1, kCamRot = 0.1, kFactor = 1, kRate = 10;
    // Bounds: about ten minutes, a thousand units, and amounts a camera can still show.
    static constexpr double kMaxTimeOut = 18000, kMaxRange = 1000, kMaxAmount = 10, kMaxRate = 60;

    double Strength = 0, Decay = 4;
    // True while no shake runs.
    bool _noEquake = true;

private:
    // A value within [0, max]; `fallback` when absent; a value that is no number gives the
    // fallback and one that is out of bounds the nearest bound, each logged by `what`.
    double Bounded(std::optional<double> v, double fallback, double max, const char* what) const;
    void Log(const std::string& line) const;
    std::vector<Quake> quakes_;
    Vec3 camRotation_{};
};

}  // namespace grim

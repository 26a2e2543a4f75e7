// The stock earthquake process ("TStomp.CProcess"): camera shakes added at points of the world,
// each fading over its time-out; the camera shakes by the sum of those whose range reaches it.
#pragma once

#include <vector>

#include "stock/CObject.h"

namespace grim {

class EarthQuake : public Derived<EarthQuake, CObject> {
public:
    EarthQuake() { _Class = "CProcess"; }
    static void DeclareFields(FieldList<EarthQuake>& f);
    // A shake at a point: it lasts `timeOut` seconds and reaches `range` units (0: only a
    // camera standing on the point); `loop` keeps it until the level ends.
    void Add(Vec3 at, double timeOut, double range, bool loop);
    void Tick(double delta) override;
    // The shake's strength at a point, 0 to 1.
    double StrengthAt(Vec3 p) const;

    struct Quake {
        Vec3 at;
        double timeOut, left, range;
        bool loop;
    };
    const std::vector<Quake>& Quakes() const { return quakes_; }
    double Strength = 0, Decay = 4;
    bool _noEquake = false;

private:
    std::vector<Quake> quakes_;
};

}  // namespace grim

// The player's view vectors from the camera's angles: the input's decoding and the camera's own
// basis agree at every heading and vertical angle, and the view looks down -z at zero angles.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/PlayerWorld.h"

namespace grim::test {
namespace {

void ExpectNear(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3) << what;
}

TEST(ViewVectors, TheDecodedInputAndTheCameraAgreeAtEveryAngle) {
    const struct {
        double yaw, pitch;
        Vec3 forward;  // where the camera looks (unset: only the agreement is checked)
    } cases[] = {
        {0, 0, {0, 0, -1}},
        {90, 0, {1, 0, 0}},
        {180, 0, {0, 0, 1}},
        {270, 0, {-1, 0, 0}},
        {0, 45, {0, -std::sqrt(0.5), -std::sqrt(0.5)}},  // a positive vertical angle looks down
        {30, -60, {}},
        {315, 80, {}},
        {-45, 10, {}},
    };
    for (const auto& c : cases) {
        PlayerWorld w;
        CAM& cam = *w.s->E.cam;
        cam.SetAng(c.yaw, c.pitch, 0);
        const Vec3 rad = cam.GetAngRad();
        const QuantisedAngles q = QuantiseViewAngles(rad.x, rad.y);
        CPlayer::SetupAction(*w.s, 255, 0, q.h, q.v);
        const std::string what = std::to_string(c.yaw) + " " + std::to_string(c.pitch);
        ExpectNear(w.P().ForwardVector, cam.GetForwardVector(), what);
        ExpectNear(w.P().RightVector, cam.GetRightVector(), what);
        if (c.forward != Vec3{}) ExpectNear(cam.GetForwardVector(), c.forward, what);
        // The right vector lies level, square to the view and on its right (right x forward is up).
        const Vec3 f = w.P().ForwardVector, r = w.P().RightVector;
        EXPECT_NEAR(f.x * r.x + f.z * r.z, 0, 1e-9) << what;
        EXPECT_EQ(r.y, 0) << what;
        EXPECT_GT(r.z * f.x - r.x * f.z, 0) << what;
    }
}

}  // namespace
}  // namespace grim::test

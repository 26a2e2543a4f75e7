// SOUND of the headless engine: the listener, and a record of every sound played and setting made.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/SOUND.h"

namespace grim::headless {

struct PlayedSound {
    std::string name;
    double volume = 0;
    bool once = false;
    std::optional<Vec3> at;
};

class HeadlessSound final : public SOUND {
public:
    struct Property {
        std::string name;
        double value, milliseconds;
    };

    void SetPlayerPos(Vec3 p) override;
    void SetPlayerOrientation(Vec3 forward) override;
    void Play2D(const std::string& name, double volume, bool once) override;
    void Play3D(const std::string& name, Vec3 at, double dist1, double dist2) override;
    void SetSoundSpeedRandomizer(double spread) override;
    void SetSoundProperties(const std::string& name, double value, double milliseconds) override;
    void ApplySoundSettings(double master, double music, double sfx, double speakers, double pan) override;

    const std::vector<PlayedSound>& Played() const { return played_; }
    const std::vector<Property>& Properties() const { return properties_; }
    // master, music, sfx, speakers, pan
    const std::array<double, 5>& Settings() const { return settings_; }
    double SpeedRandomizer() const { return speedRandomizer_; }
    Vec3 ListenerPos() const { return listenerPos_; }
    Vec3 ListenerForward() const { return listenerForward_; }

private:
    Vec3 listenerPos_, listenerForward_;
    std::vector<PlayedSound> played_;
    std::vector<Property> properties_;
    std::array<double, 5> settings_{};
    double speedRandomizer_ = 0;
};

}  // namespace grim::headless

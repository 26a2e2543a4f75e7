// Screenshots of the headless engine: a picture of the frame that a player would not see here,
// drawn as a top-down plan of the level (its geometry, waypoints, actors, items and players) with
// the frame's recorded HUD calls laid over it, encoded as PNG by libpng and written into the home
// folder's "Screenshots". The same frame always gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/FS.h"
#include "platform/SYSTEM.h"

namespace grim::headless {

class LevelGeometry;
class WaypointGraph;
class EntityStore;
class HeadlessPaths;
class HeadlessHud;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The colours of the plan's marks.
inline constexpr Rgb kPlanBackground{24, 24, 28}, kPlanFloor{40, 44, 40}, kBoxColour{120, 120, 128},
    kRegionColour{60, 110, 200}, kDeathZoneColour{200, 40, 40}, kGlassColour{120, 220, 230},
    kWaypointColour{220, 200, 60}, kPathColour{80, 200, 90}, kActorColour{230, 70, 200}, kItemColour{240, 150, 40},
    kPlayerColour{60, 255, 120};

// A picture of 8-bit RGB pixels, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb At(int x, int y) const {
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// A picture is at most this many pixels a side; a larger screen is drawn scaled down to fit.
inline constexpr int kMaxPictureSide = 4096;
// The plan keeps this many pixels clear round the level's extent.
inline constexpr int kPlanMargin = 16;
// Names written beside actors, at most; the marks of the rest still show.
inline constexpr std::size_t kMaxActorLabels = 512;

// What a screenshot shows: the loaded level, the entities and their walks, and the HUD's calls
// of the frame at a screen of screenW by screenH pixels.
struct SceneParts {
    const LevelGeometry& geometry;
    const WaypointGraph& waypoints;
    const EntityStore& store;
    const HeadlessPaths& paths;
    const HeadlessHud& hud;
};

// The colour that stands for a picture's texture, which the headless engine does not hold: the
// same for the same path.
Rgb TextureColour(const std::string& texture);

// Draws the frame into `out`. The plan fills the picture: the level's extent (boxes, volumes,
// waypoints, entities) fitted inside kPlanMargin at one scale for both axes and centred, x growing
// to the right and z upwards. The HUD's calls follow in their order at the screen's size (scaled
// with the picture). A screen of no pixels gives no picture and the reason why.
std::optional<std::string> DrawScreenshot(const SceneParts& scene, int screenW, int screenH, Picture& out);

// The picture as a PNG file; false, with the reason, when libpng refuses.
bool EncodePng(const Picture& picture, std::string& out, std::string& error);

// The engine's screenshot service: a request of the frame is taken at the frame's end, once the
// HUD has drawn, and written whole into "Screenshots/" of the home folder, named by the date and
// a counter that skips names already there. Frames without a request cost one test.
class HeadlessScreenshots {
public:
    HeadlessScreenshots(SceneParts scene, FS& files, SYSTEM& sys) : scene_(scene), files_(files), sys_(sys) {}

    void Request() { pending_ = true; }
    // Takes the pending request, if any, of the frame just drawn on a screen of w by h.
    void EndFrame(int w, int h) {
        if (pending_) Take(w, h);
    }
    // The home folder's path of the last picture written, "" before the first.
    const std::string& LastFile() const { return lastFile_; }
    // Why the last picture that was asked for was not saved, "" when it was.
    const std::string& LastError() const { return lastError_; }
    int Saved() const { return saved_; }
    int Refused() const { return refused_; }

private:
    void Take(int w, int h);
    bool Refuse(const std::string& why);

    SceneParts scene_;
    FS& files_;
    SYSTEM& sys_;
    bool pending_ = false;
    int counter_ = 0;
    int saved_ = 0, refused_ = 0;
    std::string lastFile_, lastError_;
    Picture picture_;
    std::string png_;
};

}  // namespace grim::headless

// The headless engine's sprite strips and lights.
#include "headless/HeadlessStrips.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace grim::headless {

namespace {

// Spr_Create never grows open_ beyond this: with 16 strips open, a 17th takes the place of the one
// in slot 0.
constexpr std::size_t kOpenSlots = 16;

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

int Channel(int c) {
    return std::clamp(c, 0, 255);
}

double FiniteOr0(double v) {
    return std::isfinite(v) ? v : 0;
}

}  // namespace

HeadlessStrips::HeadlessStrips(SYSTEM& log) : log_(log) {
    // Both lists hold ready-made records from the start; openCount_ and renderedCount_, not the
    // vector sizes, tell how many are in use.
    open_.resize(kOpenSlots);
    rendered_.resize(64);
    for (Strip& s : open_) s.points.reserve(64);
    for (Strip& s : rendered_) s.points.reserve(64);
    lights_.reserve(16);
}

void HeadlessStrips::BeginFrame() {
    // Strips still open from the last frame are counted and dropped, and their handles stop
    // resolving. Lights are not touched and live on across frames.
    abandoned_ += openCount_;
    openCount_ = 0;
    renderedCount_ = 0;
    loggedFull_ = false;
}

HeadlessStrips::Strip* HeadlessStrips::Open(StripHandle s) {
    // Slots from openCount_ on hold leftover records with old handles, so the search must stop
    // before them.
    for (std::size_t i = 0; i < openCount_; ++i) {
        if (open_[i].handle == s) return &open_[i];
    }
    return nullptr;
}

StripHandle HeadlessStrips::Spr_Create(double width, std::uint32_t color, const std::string& material, int mode) {
    if (openCount_ == open_.size()) {
        // The oldest strip that was never rendered gives way.
        ++abandoned_;
        // The strip in slot 0 moves to the last slot and the others shift down by one; lowering
        // the count then lets the code below reuse that last slot.
        std::rotate(open_.begin(), open_.begin() + 1, open_.end());
        --openCount_;
    }
    Strip& s = open_[openCount_++];
    s.handle = nextStrip_++;
    s.width = FiniteOr0(width);
    // Only the low 24 bits are kept: 0xFF102030 becomes 0x102030.
    s.color = color & 0xFFFFFFu;
    s.material = material;
    s.mode = mode;
    s.rendered = false;
    // The slot may still hold the points of an earlier strip; clearing them keeps the storage.
    s.points.clear();
    return s.handle;
}

void HeadlessStrips::Spr_AddPoint(StripHandle h, Vec3 p) {
    Strip* s = Open(h);
    if (!s || !Finite(p)) return;
    if (s->points.size() >= kMaxPoints) {
        // Spr_Render shares this flag for its own limit, so the two together log at most one line
        // until BeginFrame resets it.
        if (!loggedFull_)
            log_.Log("sprite strip: more than " + std::to_string(kMaxPoints) + " points; the rest dropped");
        loggedFull_ = true;
        return;
    }
    s->points.push_back(p);
}

void HeadlessStrips::Spr_Render(StripHandle h) {
    Strip* s = Open(h);
    if (!s) return;
    if (renderedCount_ >= kMaxStrips) {
        if (!loggedFull_) log_.Log("sprite strips: more than " + std::to_string(kMaxStrips) + " in a frame; dropped");
        loggedFull_ = true;
    } else {
        // The list grows only when a frame renders more strips than any before it, and later
        // frames reuse the added records.
        if (renderedCount_ == rendered_.size()) rendered_.emplace_back();
        Strip& r = rendered_[renderedCount_++];
        // Swapping keeps both records' point storage for reuse.
        std::swap(r, *s);
        r.rendered = true;
    }
    // The open slot is freed by moving the last open strip into it.
    const std::size_t i = static_cast<std::size_t>(s - open_.data());
    // The swap keeps the open strips packed at the front: with 3 open and slot 0 rendered, the
    // strip of slot 2 moves to slot 0 and the count drops to 2. A strip dropped at the limit above
    // frees its slot the same way.
    if (i + 1 != openCount_) std::swap(open_[i], open_[openCount_ - 1]);
    --openCount_;
}

HeadlessStrips::Light* HeadlessStrips::Get(LightHandle l) {
    auto it = std::find_if(lights_.begin(), lights_.end(), [l](const Light& x) { return x.handle == l; });
    return it == lights_.end() ? nullptr : &*it;
}

const HeadlessStrips::Light* HeadlessStrips::FindLight(LightHandle l) const {
    auto it = std::find_if(lights_.begin(), lights_.end(), [l](const Light& x) { return x.handle == l; });
    return it == lights_.end() ? nullptr : &*it;
}

LightHandle HeadlessStrips::CreateLight(Vec3 at, int r, int g, int b, double a1, double, double) {
    // The limit counts lights that exist now, so each ReleaseLight makes room for another; a
    // refused light uses up no handle.
    if (lights_.size() >= kMaxLights) {
        log_.Log("lights: more than " + std::to_string(kMaxLights) + " at once; no light made");
        return NoLight;
    }
    Light l;
    l.handle = nextLight_++;
    // A new light has no earlier position to keep, so a non-finite one gives way to the default
    // Vec3, whereas SetLightPosition ignores such a value.
    l.at = Finite(at) ? at : Vec3{};
    l.r = Channel(r);
    l.g = Channel(g);
    l.b = Channel(b);
    l.intensity = FiniteOr0(a1);
    lights_.push_back(std::move(l));
    return lights_.back().handle;
}

void HeadlessStrips::Setup(LightHandle h, int kind, int r, int g, int b, int a, double, double, double,
                           double intensity, const std::string& name) {
    Light* l = Get(h);
    if (!l) return;
    // Position and falloff ranges stay as they were; the three unnamed numbers are not used.
    l->kind = kind;
    l->r = Channel(r);
    l->g = Channel(g);
    l->b = Channel(b);
    l->a = Channel(a);
    l->intensity = FiniteOr0(intensity);
    l->name = name;
}

void HeadlessStrips::SetFalloff(LightHandle h, double nearRange, double farRange) {
    if (Light* l = Get(h)) {
        l->nearRange = FiniteOr0(nearRange);
        l->farRange = FiniteOr0(farRange);
    }
}

void HeadlessStrips::SetLightPosition(LightHandle h, Vec3 at) {
    if (Light* l = Get(h); l && Finite(at)) l->at = at;
}

void HeadlessStrips::ReleaseLight(LightHandle h) {
    auto it = std::find_if(lights_.begin(), lights_.end(), [h](const Light& x) { return x.handle == h; });
    if (it != lights_.end()) lights_.erase(it);
}

}  // namespace grim::headless

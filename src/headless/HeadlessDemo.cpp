// The headless engine's demo recorder and player, and the demo files' text form.
#include "headless/HeadlessDemo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/Codes.h"

namespace grim::headless {

namespace {

// Turns a run into line-based text and back, and holds one recording and one loaded playback.
// StartRecording opens a recording, RecordStep and EndFrame append to it, and StopRecording writes
// it out through WriteDemo; StartPlayback reads a file through ReadDemo. Steps and frames sit in
// two lists, tied by the number of frames that came before each step. The player's state arrives
// through the console, whose single record is cleared by taking it.
constexpr std::string_view kHeader = "grimvane-demo 2";
constexpr std::string_view kOldHeader = "grimvane-demo 1";
constexpr std::size_t kMaxName = 64;
constexpr std::size_t kMaxStep = 4096;

std::string Num(double v) {
    char buf[32];
    // Seventeen significant digits tell any two doubles apart, so a value survives the trip
    // through the file; 0.1 is written as 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

bool ParseNumber(std::string_view s, double& out) {
    const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    // The number must use up the whole field: "1.5x" is refused, though out is then already 1.5.
    // from_chars also accepts "inf" and "nan", which isfinite turns away.
    return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(out);
}

// Two spaces in a row give an empty field, which the callers' checks refuse; one space at the end
// adds none. The views point into the caller's text.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    while (!line.empty()) {
        const std::size_t sp = line.find(' ');
        out.push_back(line.substr(0, sp));
        if (sp == std::string_view::npos) break;
        line.remove_prefix(sp + 1);
    }
    return out;
}

bool ReadFrame(const std::vector<std::string_view>& f, DemoFrame& fr) {
    if (f.size() != 9 || f[0] != "frame" || (f[2] != "0" && f[2] != "1")) return false;
    double v[7];
    for (int i = 0; i < 7; ++i)
        if (!ParseNumber(f[i == 0 ? 1 : i + 2], v[i])) return false;
    fr.delta = v[0];
    fr.player = f[2] == "1";
    fr.pos = {v[1], v[2], v[3]};
    fr.angleCode = v[4], fr.health = v[5], fr.armor = v[6];
    return fr.delta >= 0 && fr.delta <= 3600 && fr.angleCode >= 0 && fr.angleCode <= 65535;
}

}  // namespace

bool SamePlayerState(const DemoFrame& a, const DemoFrame& b) {
    if (a.player != b.player) return false;
    // The limits are inclusive: with 0.5 for the angle code, 100 against 100.5 is the same and 100
    // against 101 is not.
    const auto near = [](double x, double y, double tolerance) { return std::abs(x - y) <= tolerance; };
    return near(a.pos.x, b.pos.x, kDemoPosTolerance) && near(a.pos.y, b.pos.y, kDemoPosTolerance) &&
           near(a.pos.z, b.pos.z, kDemoPosTolerance) && near(a.angleCode, b.angleCode, kDemoAngleTolerance) &&
           near(a.health, b.health, kDemoStatTolerance) && near(a.armor, b.armor, kDemoStatTolerance);
}

std::string WriteDemo(const Demo& demo) {
    std::string out(kHeader);
    out += "\nlevel " + demo.level + "\nseed " + std::to_string(demo.seed) + "\nmode " + demo.mode + "\n";
    std::size_t step = 0;
    for (std::size_t i = 0; i < demo.frames.size(); ++i) {
        // The index only moves forward, so steps must be in order of beforeFrame. A step with
        // beforeFrame 2 is written just ahead of the third frame line.
        for (; step < demo.steps.size() && demo.steps[step].beforeFrame <= i; ++step)
            out += "step " + demo.steps[step].line + "\n";
        const DemoFrame& f = demo.frames[i];
        out += "frame " + Num(f.delta) + (f.player ? " 1 " : " 0 ") + Num(f.pos.x) + " " + Num(f.pos.y) + " " +
               Num(f.pos.z) + " " + Num(f.angleCode) + " " + Num(f.health) + " " + Num(f.armor) + "\n";
    }
    out += "end " + std::to_string(demo.frames.size()) + "\n";
    return out;
}

std::optional<Demo> ReadDemo(std::string_view text, std::string& error) {
    // The comma operator sets the reason and then returns nothing. The empty text is refused first
    // because text.back() below needs a character.
    if (text.empty()) return error = "the demo is empty", std::nullopt;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Newline is the one control byte allowed, so a file with carriage returns is refused;
        // bytes from 0x80 up pass.
        if ((b < 0x20 && b != '\n') || b == 0x7f) return error = "the demo holds binary bytes", std::nullopt;
    }
    Demo demo;
    // The count on the last line is checked before any frame is read, and room is made for the
    // frames once (never for more than the lines that the text holds).
    if (text.back() == '\n') {
        const std::string_view body = text.substr(0, text.size() - 1);
        const auto last = Fields(body.substr(body.rfind('\n') == std::string_view::npos ? 0 : body.rfind('\n') + 1));
        double n = 0;
        if (last.size() == 2 && last[0] == "end" && ParseNumber(last[1], n)) {
            if (n > static_cast<double>(HeadlessDemo::kMaxFrames)) return error = "too many frames", std::nullopt;
            const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
            // The count is only a hint here: "end 1000000" in a text of ten lines reserves room
            // for ten frames. A negative count reserves nothing and cannot match at the end line.
            if (n >= 0) demo.frames.reserve(std::min(static_cast<std::size_t>(n), lines));
        }
    }
    bool ended = false;
    std::size_t lineNo = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        if (nl == std::string_view::npos) return error = "the demo is cut off", std::nullopt;
        const std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl + 1);
        ++lineNo;
        const std::string at = "line " + std::to_string(lineNo) + ": ";
        if (ended) return error = at + "text after the end", std::nullopt;
        if (lineNo == 1) {
            if (line == kOldHeader)
                return error = "a demo of an older format, which holds no input to play back: record it again",
                       std::nullopt;
            if (line != kHeader) return error = "not a demo of this game", std::nullopt;
            continue;
        }
        if (lineNo == 2) {
            if (!line.starts_with("level ") || line.size() <= 6 || line.size() - 6 > kMaxName)
                return error = at + "no level name", std::nullopt;
            demo.level = std::string(line.substr(6));
            continue;
        }
        if (lineNo == 3) {
            // The min keeps substr from throwing on a line shorter than the prefix, which is
            // itself checked only after the number is parsed.
            const std::string_view n = line.substr(std::min<std::size_t>(line.size(), 5));
            const auto res = std::from_chars(n.data(), n.data() + n.size(), demo.seed);
            if (!line.starts_with("seed ") || n.empty() || res.ec != std::errc() || res.ptr != n.data() + n.size())
                return error = at + "no seed", std::nullopt;
            continue;
        }
        if (lineNo == 4) {
            if (!line.starts_with("mode ") || line.size() <= 5 || line.size() - 5 > kMaxName)
                return error = at + "no mode", std::nullopt;
            demo.mode = std::string(line.substr(5));
            continue;
        }
        if (line.starts_with("step ")) {
            if (line.size() - 5 > kMaxStep) return error = at + "a step too long", std::nullopt;
            if (demo.steps.size() >= HeadlessDemo::kMaxFrames) return error = "too many steps", std::nullopt;
            // A step's place in the text gives back its beforeFrame: after two frame lines it gets
            // 2.
            demo.steps.push_back({demo.frames.size(), std::string(line.substr(5))});
            continue;
        }
        const auto f = Fields(line);
        if (f.size() == 2 && f[0] == "end") {
            double n = 0;
            if (!ParseNumber(f[1], n) || n != static_cast<double>(demo.frames.size()))
                return error = at + "the frame count does not match", std::nullopt;
            ended = true;
            continue;
        }
        if (demo.frames.size() >= HeadlessDemo::kMaxFrames) return error = "too many frames", std::nullopt;
        DemoFrame fr;
        if (!ReadFrame(f, fr)) return error = at + "a frame it cannot read", std::nullopt;
        demo.frames.push_back(fr);
    }
    // A text cut exactly at a line break leaves the loop without an error, so the missing end line
    // is what shows the loss.
    if (!ended) return error = "the demo is cut off", std::nullopt;
    return demo;
}

std::optional<std::string> HeadlessDemo::PathOf(std::string_view name) {
    // The allowed characters include no path separator and a leading dot is refused, so ".." and
    // "a/b" give nothing, while "run-1.txt" gives "Demos/run-1.txt".
    if (name.empty() || name.size() > kMaxName || name[0] == '.') return std::nullopt;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return std::nullopt;
    }
    return "Demos/" + std::string(name);
}

void HeadlessDemo::StartRecording(const std::string& level, std::uint64_t seed, const std::string& mode) {
    recording_ = true;
    recorded_ = Demo{level, seed, mode, {}, {}};
    // Drops a player record left from before the recording, which the first frame would otherwise
    // take as its own.
    console_.TakeDemoRecord();
}

void HeadlessDemo::NameLevel(const std::string& level) {
    // The first name that fits stays. A longer one is passed over because the reader refuses such
    // a level line.
    if (recording_ && recorded_.level.empty() && level.size() <= kMaxName) recorded_.level = level;
}

bool HeadlessDemo::RecordStep(std::string_view line) {
    // Outside a recording the text is not checked, and true means only that nothing was refused.
    if (!recording_) return true;
    if (line.size() > kMaxStep) return false;
    for (char c : line) {
        const auto b = static_cast<unsigned char>(c);
        // A newline would split the step's line in the file, and the reader refuses the other
        // control bytes.
        if (b < 0x20 || b == 0x7f) return false;
    }
    recorded_.steps.push_back({recorded_.frames.size(), std::string(line)});
    return true;
}

// Sampling takes the console's record, so a second call with no new player report in between gives
// a frame without a player.
DemoFrame HeadlessDemo::Sample(double delta) {
    DemoFrame f;
    f.delta = std::isfinite(delta) ? delta : 0;
    if (auto r = console_.TakeDemoRecord(); r && r->entity >= 0) {
        f.player = true;
        // When the store no longer finds the entity, the position stays at its default but the
        // reported angle, health and armor are kept.
        if (const EntityState* s = store_.Find(static_cast<EntityHandle>(r->entity))) f.pos = s->pos;
        f.angleCode = r->angleCode, f.health = r->health, f.armor = r->armor;
    }
    return f;
}

void HeadlessDemo::EndFrame(double delta) {
    if (!recording_) return;
    const DemoFrame f = Sample(delta);
    // Further frames are dropped at the limit, since the reader refuses a longer demo; the sample
    // above has still cleared the console's record.
    if (recorded_.frames.size() < kMaxFrames) recorded_.frames.push_back(f);
}

bool HeadlessDemo::StopRecording(std::string_view name) {
    // Recording ends even when the write fails, but recorded_ is kept, so another call can write
    // the same run under another name.
    recording_ = false;
    const auto path = PathOf(name);
    if (!path || !files_.CreateDirectory("Demos") || !files_.WriteFile(*path, WriteDemo(recorded_))) {
        system_.Log("demo: cannot write the demo " + std::string(name));
        return false;
    }
    return true;
}

bool HeadlessDemo::StartPlayback(std::string_view name, std::string& error) {
    const auto path = PathOf(name);
    if (!path) return error = "a demo is named by a plain file name in the home folder's Demos", false;
    const auto size = files_.GetSize(*path);
    if (!size) return error = "no demo " + *path, false;
    // The size is checked before the read, so a file over the limit is not loaded into memory.
    if (*size > kMaxFileBytes) return error = "the demo " + *path + " is too big", false;
    const auto text = files_.ReadFile(*path);
    if (!text) return error = "cannot read the demo " + *path, false;
    // The demo is parsed into a local, so a failed start leaves the one already loaded as it was.
    auto demo = ReadDemo(*text, error);
    if (!demo) {
        error = *path + ": " + error;
        system_.Log("demo: " + error);
        return false;
    }
    playing_ = std::move(*demo);
    return true;
}

void HeadlessDemo::StopPlayback() {
    // Playing then gives a demo with no steps or frames; a recording under way is not touched.
    playing_ = Demo{};
}

}  // namespace grim::headless

// The headless engine's libraries: state kept where behaviour depends on it, records of the rest.
#include "headless/HeadlessEngine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace grim::headless {

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The engine's key names: the console's short name and the engine's long name.
struct KeyName {
    const char* shortName;
    const char* engName;
};
constexpr KeyName kKeyNames[] = {
    {"Enter", "Return"},      {"RCtrl", "Right Ctrl"},    {"LCtrl", "Left Ctrl"},
    {"RShift", "Right Shift"}, {"LShift", "Left Shift"},  {"Alt", "Alt"},
    {"Up", "Cursor Up"},      {"Down", "Cursor Down"},    {"Left", "Cursor Left"},
    {"Right", "Cursor Right"}, {"Space", "Space"},        {"Esc", "Escape"},
    {"Tab", "Tab"},           {"Backspace", "Backspace"}, {"Insert", "Insert"},
    {"Delete", "Delete"},     {"Home", "Home"},           {"End", "End"},
    {"PgUp", "Page Up"},      {"PgDn", "Page Down"},      {"LBracket", "["},
    {"RBracket", "]"},        {"Semicolon", ";"},         {"Quote", "'"},
    {"Minus", "-"},           {"Plus", "="},              {"BSlash", "\\"},
    {"Tilde", "~"},           {"Comma", ","},             {"Period", "."},
    {"Slash", "/"},           {"NumpadMulti", "Num *"},   {"NumpadAdd", "Num +"},
    {"NumpadSub", "Num -"},   {"NumpadDec", "Num ."},     {"NumpadDiv", "Num /"},
    {"Mouse1", "Mouse 1"},    {"Mouse2", "Mouse 2"},      {"Mouse3", "Mouse 3"},
    {"MWheelUp", "Mouse Wheel Up"}, {"MWheelDown", "Mouse Wheel Down"},
};

}  // namespace

bool MatchPattern(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*") return true;
    // Iterative glob match with backtracking on the last "*".
    std::size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    auto eq = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || eq(pattern[p], name[n]))) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++, mark = n;
        } else if (star != std::string::npos) {
            p = star + 1, n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

HeadlessEngine::HeadlessEngine(std::filesystem::path dataDir, std::filesystem::path homeDir)
    : dataDir_(std::move(dataDir)), homeDir_(std::move(homeDir)) {
    engine_.entity = this;
    engine_.world = this;
    engine_.inp = this;
    engine_.mouse = this;
    engine_.cam = this;
    engine_.sound = this;
    engine_.r3d = this;
    engine_.hud = this;
    engine_.console = this;
    engine_.editor = this;
    engine_.fs = this;
    engine_.sys = this;
    engine_.mdl = this;
    engine_.physics = this;
    engine_.gmenu = this;
    engine_.mpstats = this;
    for (const KeyName& k : kKeyNames) AddKeyName(k.shortName, k.engName);
    for (char c = 'A'; c <= 'Z'; ++c) AddKeyName(std::string(1, c), std::string(1, c));
    for (char c = '0'; c <= '9'; ++c) AddKeyName(std::string(1, c), std::string(1, c));
    for (int i = 1; i <= 12; ++i) AddKeyName("F" + std::to_string(i), "F" + std::to_string(i));
}

void HeadlessEngine::AddKeyName(const std::string& shortName, const std::string& engName) {
    shortToEng_[Upper(shortName)] = engName;
    engToShort_[engName] = shortName;
}

// ---- frame ----

void HeadlessEngine::LatchInput() {
    frameActions_ = heldActions_;
    frameUIActions_ = heldUIActions_;
    for (auto it = keyState_.begin(); it != keyState_.end();) {
        if (!heldKeys_.count(it->first)) {
            it = keyState_.erase(it);
        } else {
            it->second = 2;
            ++it;
        }
    }
    for (int code : heldKeys_) keyState_.try_emplace(code, 1);
}

void HeadlessEngine::RunFrame(FrameCallbacks& game, double realDelta) {
    ++frame_;
    LatchInput();
    draws_.clear();
    realTime_ += realDelta;
    const double delta = realDelta * timeMultiplier_;
    game.Game_Tick(delta);
    game.Game_Tick2(delta);
    game.Game_Tick3(delta);
    game.Game_Render(delta);
    game.Game_PostRender(delta);
    game.Game_GC();
}

void HeadlessEngine::PressAction(std::uint32_t action) { heldActions_ |= action; }
void HeadlessEngine::ReleaseAction(std::uint32_t action) { heldActions_ &= ~action; }
void HeadlessEngine::PressUIAction(std::uint32_t a) { heldUIActions_.insert(a); }
void HeadlessEngine::ReleaseUIAction(std::uint32_t a) { heldUIActions_.erase(a); }
void HeadlessEngine::PressKey(int code) { heldKeys_.insert(code); }
void HeadlessEngine::ReleaseKey(int code) { heldKeys_.erase(code); }

// ---- ENTITY ----

EntityState* HeadlessEngine::Find(EntityHandle e) {
    auto it = entities_.find(e);
    return it == entities_.end() ? nullptr : &it->second;
}

const EntityState* HeadlessEngine::FindEntity(EntityHandle e) const {
    auto it = entities_.find(e);
    return it == entities_.end() ? nullptr : &it->second;
}

EntityHandle HeadlessEngine::Create(int type, const std::string& resource) {
    const EntityHandle e = nextEntity_++;
    EntityState& s = entities_[e];
    s.type = type;
    s.resource = resource;
    return e;
}

void HeadlessEngine::Release(EntityHandle e) {
    auto it = entities_.find(e);
    if (it == entities_.end()) return;
    if (it->second.mapEntity) {
        std::erase(mapEntities_, e);
        std::erase_if(mapByName_, [e](const auto& kv) { return kv.second == e; });
    }
    entities_.erase(it);
}
bool HeadlessEngine::Exists(EntityHandle e) const { return entities_.count(e) != 0; }

void HeadlessEngine::SetPosition(EntityHandle e, Vec3 p) {
    if (auto* s = Find(e)) s->pos = p;
}
Vec3 HeadlessEngine::GetPosition(EntityHandle e) const {
    const auto* s = FindEntity(e);
    return s ? s->pos : Vec3{};
}
void HeadlessEngine::SetRotation(EntityHandle e, Vec3 euler) {
    if (auto* s = Find(e)) s->rot = euler;
}
Vec3 HeadlessEngine::GetRotation(EntityHandle e) const {
    const auto* s = FindEntity(e);
    return s ? s->rot : Vec3{};
}
void HeadlessEngine::SetVelocity(EntityHandle e, Vec3 v) {
    if (auto* s = Find(e)) s->vel = v;
}
Vec3 HeadlessEngine::GetVelocity(EntityHandle e) const {
    const auto* s = FindEntity(e);
    return s ? s->vel : Vec3{};
}
void HeadlessEngine::SetScale(EntityHandle e, double scale) {
    if (auto* s = Find(e)) s->scale = scale;
}
void HeadlessEngine::EnableDraw(EntityHandle e, bool on) {
    if (auto* s = Find(e)) s->visible = on;
}
bool HeadlessEngine::IsDrawEnabled(EntityHandle e) const {
    const auto* s = FindEntity(e);
    return s && s->visible;
}
void HeadlessEngine::EnableGunPass(EntityHandle e, bool on) {
    if (auto* s = Find(e)) s->gunPass = on;
}
void HeadlessEngine::RemoveFromIntersectionSolver(EntityHandle e) {
    if (auto* s = Find(e)) s->inTracer = false;
}
void HeadlessEngine::RemoveRagdollFromIntersectionSolver(EntityHandle e) {
    if (auto* s = Find(e)) s->inTracer = false;
}
void HeadlessEngine::AddToIntersectionSolver(EntityHandle e) {
    if (auto* s = Find(e)) s->inTracer = true;
}
bool HeadlessEngine::IsInIntersectionSolver(EntityHandle e) const {
    const auto* s = FindEntity(e);
    return s && s->inTracer;
}
void HeadlessEngine::EnableDeathZoneTest(EntityHandle e, bool on) {
    if (auto* s = Find(e)) s->deathZoneTest = on;
}
void HeadlessEngine::PO_SetMovedByExplosions(EntityHandle e, bool on) {
    if (auto* s = Find(e)) s->movedByExplosions = on;
}

// ---- WORLD ----

void HeadlessEngine::AddEntity(EntityHandle e) {
    if (auto* s = Find(e)) s->inWorld = true;
}
void HeadlessEngine::RemoveEntity(EntityHandle e) {
    if (auto* s = Find(e)) s->inWorld = false;
}
bool HeadlessEngine::IsInWorld(EntityHandle e) const {
    const auto* s = FindEntity(e);
    return s && s->inWorld;
}

bool HeadlessEngine::LoadMap(const std::string& path) {
    for (EntityHandle e : mapEntities_) entities_.erase(e);
    mapEntities_.clear();
    mapByName_.clear();
    loadedMap_.clear();
    if (path.empty()) return true;
    auto text = ReadFile(path);
    if (!text) return false;
    loadedMap_ = path;
    // The map format: one named world entity a line, "name x y z"; "#" starts a comment.
    std::istringstream in(*text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> name)) continue;
        Vec3 p;
        std::string rest;
        if (!(fields >> p.x >> p.y >> p.z) || (fields >> rest)) {
            Log(path + ":" + std::to_string(lineNo) + ": not a map entity line");
            continue;
        }
        if (mapByName_.count(name)) {
            Log(path + ":" + std::to_string(lineNo) + ": map entity " + name + " given twice");
            continue;
        }
        const EntityHandle e = nextEntity_++;
        EntityState& s = entities_[e];
        s.type = 1;  // a static mesh of the map
        s.resource = name;
        s.pos = p;
        s.inWorld = true;
        s.mapEntity = true;
        mapEntities_.push_back(e);
        mapByName_.emplace(name, e);
    }
    return true;
}

EntityHandle HeadlessEngine::FindEntityByName(const std::string& name) const {
    auto it = mapByName_.find(name);
    return it == mapByName_.end() ? NoEntity : it->second;
}

// ---- INP ----

bool HeadlessEngine::Action(std::uint32_t action) const { return (frameActions_ & action) != 0; }
bool HeadlessEngine::UIAction(std::uint32_t a) const { return frameUIActions_.count(a) != 0; }
void HeadlessEngine::RemoveAction(std::uint32_t action) { frameActions_ &= ~action; }

int HeadlessEngine::Key(int code) const {
    auto it = keyState_.find(code);
    return it == keyState_.end() ? 0 : it->second;
}

std::string HeadlessEngine::GetEngNameByShortName(const std::string& shortName) const {
    auto it = shortToEng_.find(Upper(shortName));
    return it == shortToEng_.end() ? "None" : it->second;
}

std::string HeadlessEngine::GetShortNameByEngName(const std::string& engName) const {
    auto it = engToShort_.find(engName);
    return it == engToShort_.end() ? "None" : it->second;
}

void HeadlessEngine::BindKeyCommand(const std::string& shortName, const std::string& line) {
    keyBinds_[shortName] = line;
}

void HeadlessEngine::Reset() {
    // What the frame reports is forgotten; what the driver still holds is reported again next frame.
    frameActions_ = 0;
    frameUIActions_.clear();
    keyState_.clear();
    ++inputResets_;
}

// ---- CAM ----

void HeadlessEngine::SetAng(double yaw, double pitch, double) {
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    const double cy = std::cos(yaw * kDeg), sy = std::sin(yaw * kDeg);
    const double cp = std::cos(pitch * kDeg), sp = std::sin(pitch * kDeg);
    camForward_ = {sy * cp, -sp, cy * cp};
}

// ---- SOUND ----

void HeadlessEngine::Play2D(const std::string& name, double volume, bool once) {
    sounds_.push_back({name, volume, once, std::nullopt});
}

void HeadlessEngine::Play3D(const std::string& name, Vec3 at, double, double) {
    sounds_.push_back({name, 100, true, at});
}

// ---- HUD ----

MaterialHandle HeadlessEngine::GetMaterial(const std::string& texture) {
    if (texture.empty()) return NoMaterial;
    auto [it, added] = materials_.try_emplace(texture, NoMaterial);
    if (added) {
        it->second = nextMaterial_++;
        liveMaterials_.insert(it->second);
    }
    return it->second;
}

void HeadlessEngine::ReleaseMaterial(MaterialHandle m) {
    if (m == NoMaterial || !liveMaterials_.erase(m)) return;
    std::erase_if(materials_, [m](const auto& kv) { return kv.second == m; });
}

void HeadlessEngine::DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b,
                                  int a) {
    DrawCall d;
    d.kind = DrawCall::Quad;
    d.material = m, d.x = x, d.y = y, d.w = w, d.h = h, d.r = r, d.g = g, d.b = b, d.a = a;
    draws_.push_back(std::move(d));
}

void HeadlessEngine::DrawBorder(double x, double y, double w, double h) {
    DrawCall d;
    d.kind = DrawCall::Border;
    d.x = x, d.y = y, d.w = w, d.h = h;
    draws_.push_back(std::move(d));
}

void HeadlessEngine::PrintXY(double x, double y, const std::string& text, const std::string& font, int r, int g,
                             int b, int size) {
    DrawCall d;
    d.kind = DrawCall::Text;
    d.x = x, d.y = y, d.text = text, d.font = font, d.r = r, d.g = g, d.b = b, d.size = size;
    draws_.push_back(std::move(d));
}

std::string HeadlessEngine::ColorSubstr(const std::string& text, int n) const {
    // Colour codes are "#" followed by one character; they take no visible place.
    std::string out;
    int visible = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#' && i + 1 < text.size()) {
            out += text.substr(i, 2);
            ++i;
            continue;
        }
        if (visible >= n) break;
        out.push_back(text[i]);
        ++visible;
    }
    return out;
}

// ---- CONSOLE ----

void HeadlessEngine::AddMessage(const std::string& text) {
    consoleMessages_.push_back(text);
    if (onConsoleMessage) onConsoleMessage(text);
}

void HeadlessEngine::DSConsole_AddMessage(const std::string& text) {
    dsConsole_.push_back(text);
    if (onConsoleMessage) onConsoleMessage(text);
}

// ---- MDL ----

int HeadlessEngine::SetAnim(EntityHandle e, const std::string& anim, bool loop) {
    auto* s = Find(e);
    if (!s) return -1;
    s->anim = anim;
    s->animLoop = loop;
    return 0;
}

// ---- GMENU ----

void HeadlessEngine::ActivateLoadingScreen(bool on, int level, const std::optional<std::string>& sketch,
                                           const std::string& name) {
    loading_.active = on;
    if (!on) return;
    loading_.level = level;
    loading_.sketch = sketch;
    loading_.name = name;
    loading_.progress = 0;
    ++loading_.opened;
}

// ---- FS ----

std::optional<std::filesystem::path> HeadlessEngine::Resolve(const std::string& path) const {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    std::string rest = path;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    std::filesystem::path root = homeDir_;
    // "../Data/..." is the game's data; any other "../" path (the save folders) lies in the home
    // folder, as the working folder's siblings do on the real machine.
    if (rest.rfind("../Data/", 0) == 0 || rest.rfind("../data/", 0) == 0) {
        root = dataDir_;
        rest = rest.substr(8);
    } else if (rest.rfind("../", 0) == 0) {
        rest = rest.substr(3);
    }
    if (root.empty()) return std::nullopt;
    std::filesystem::path rel(rest);
    if (rel.is_absolute()) return std::nullopt;
    for (const auto& part : rel) {
        if (part == "..") return std::nullopt;
    }
    return root / rel;
}

std::optional<std::string> HeadlessEngine::ReadFile(const std::string& path) const {
    auto p = Resolve(path);
    if (!p) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*p, ec)) return std::nullopt;
    std::ifstream in(*p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool HeadlessEngine::WriteFile(const std::string& path, const std::string& contents) {
    auto p = Resolve(path);
    if (!p || writesFail_) return false;
    std::error_code ec;
    std::filesystem::create_directories(p->parent_path(), ec);
    // A target that exists but may not be written is refused, as a read-only file would be.
    if (std::filesystem::exists(*p, ec)) {
        auto perms = std::filesystem::status(*p, ec).permissions();
        if ((perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none) return false;
    }
    std::filesystem::path tmp = *p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, *p, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

bool HeadlessEngine::RemoveFile(const std::string& path) {
    auto p = Resolve(path);
    if (!p) return false;
    std::error_code ec;
    return std::filesystem::remove(*p, ec);
}

bool HeadlessEngine::Exists(const std::string& path) const {
    auto p = Resolve(path);
    std::error_code ec;
    return p && std::filesystem::exists(*p, ec);
}

std::vector<std::string> HeadlessEngine::FindFiles(const std::string& folder, const std::string& pattern,
                                                   bool dirs) const {
    std::vector<std::string> out;
    auto p = Resolve(folder.empty() ? std::string(".") : folder);
    std::error_code ec;
    if (!p || !std::filesystem::is_directory(*p, ec)) return out;
    for (const auto& entry : std::filesystem::directory_iterator(*p, ec)) {
        const bool isDir = entry.is_directory(ec);
        if (isDir != dirs) continue;
        std::string name = entry.path().filename().string();
        if (MatchPattern(pattern, name)) out.push_back(std::move(name));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::uint64_t> HeadlessEngine::GetSize(const std::string& path) const {
    auto p = Resolve(path);
    std::error_code ec;
    if (!p || !std::filesystem::is_regular_file(*p, ec)) return std::nullopt;
    const auto n = std::filesystem::file_size(*p, ec);
    if (ec) return std::nullopt;
    return n;
}

bool HeadlessEngine::CreateDirectory(const std::string& path) {
    auto p = Resolve(path);
    if (!p || writesFail_) return false;
    std::error_code ec;
    std::filesystem::create_directories(*p, ec);
    return std::filesystem::is_directory(*p, ec);
}

int HeadlessEngine::DeleteFiles(const std::string& folder, const std::string& pattern) {
    auto p = Resolve(folder);
    std::error_code ec;
    if (!p || !std::filesystem::is_directory(*p, ec)) return 0;
    int n = 0;
    for (const std::string& name : FindFiles(folder, pattern, false)) {
        if (std::filesystem::remove(*p / name, ec)) ++n;
    }
    return n;
}

// ---- SYSTEM ----

EntityHandle HeadlessEngine::CreatePlayer(const std::string& model, bool) {
    const EntityHandle e = Create(4, model);  // a skinned model
    entities_[e].pawn = true;
    return e;
}


void HeadlessEngine::MsgBox(const std::string& text) {
    msgBoxes_.push_back(text);
    Log("MsgBox: " + text);
}

void HeadlessEngine::Log(const std::string& text) {
    log_.push_back(text);
    if (onLog) onLog(text);
}

}  // namespace grim::headless

// The port's game hooks: see PortHooks.h.
#include "port/PortHooks.h"

#include <algorithm>
#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Classes/CWeapon/CWeapon.h"
#include "Main/Session.h"

namespace grim {

namespace {

constexpr int kAlive = 16384, kCheats = 8192, kSevenHeld = 2048, kSevenZoomed = 4096;
constexpr int kCurrentShift = 8, kLastShift = 16, kStockShift = 20;
// The stock weapon of each slot 1 to 7.
constexpr std::string_view kStockWeapons[7] = {"GrimVane",      "Shotgun",           "StakeGunGL",   "MiniGunRL",
                                               "DriverElectro", "RifleFlameThrower", "BoltGunHeater"};

int SlotOrZero(std::optional<int> slot) {
    return slot && *slot >= 1 && *slot <= 7 ? *slot : 0;
}

}  // namespace

int PlayerStatusWord(const Session& S) {
    const CGame& g = S.Game;
    const CPlayer* p = S.Player.get();
    if (!g.LevelStarted || !p || p->_Entity == NoEntity || p->_died) return 0;
    int word = kAlive;
    int held = 0;  // bit i - 1 for slot i
    for (const auto& [slot, name] : p->EnabledWeapons) {
        if (slot < 1 || slot > 7 || name.empty()) continue;
        const int bit = 1 << (slot - 1);
        held |= bit;
        if (name == kStockWeapons[slot - 1]) word |= bit << kStockShift;
    }
    word |= held;
    const int current = SlotOrZero(p->GetCurWeaponSlotIndex());
    int last = SlotOrZero(p->_LastWeaponIndex);
    if (last != 0 && (last == current || !(held & (1 << (last - 1))))) last = 0;
    word |= current << kCurrentShift | last << kLastShift;
    if (current == 7) {
        if (const CWeapon* w = p->GetCurWeapon()) {
            word |= kSevenHeld;
            if (w->_zoom && *w->_zoom > 0) word |= kSevenZoomed;
        }
    }
    if (g.GMode == GModes::SingleGame && (g.Difficulty == 0 || g.Difficulty == 1)) word |= kCheats;
    return word;
}

bool PaceCollection(SYSTEM& sys, std::optional<double>& gcBase, std::optional<double>& gcLast) {
    const double before = sys.MemoryInUseKB();
    if (!std::isfinite(before) || before < 0) return false;
    if (!gcBase || (gcLast && before < *gcLast)) gcBase = before;
    gcLast = before;
    const double limit = std::min(*gcBase + kGcGrowthKB, kGcMaxKB);
    sys.SetCollectThreshold(static_cast<int>(limit));
    const double after = sys.MemoryInUseKB();
    if (!std::isfinite(after) || after < 0) return true;
    if (after < before) gcBase = after;
    gcLast = after;
    return true;
}

std::optional<std::string_view> ServerVersionIn(std::string_view description) {
    static constexpr std::string_view kHead = "server is version '";
    for (std::size_t at = description.find(kHead); at != std::string_view::npos;
         at = description.find(kHead, at + 1)) {
        const std::size_t from = at + kHead.size();
        const std::size_t to = description.find('\'', from);
        if (to == std::string_view::npos) return std::nullopt;
        if (to > from) return description.substr(from, to - from);
    }
    return std::nullopt;
}

bool VersionIsSafe(std::string_view version) {
    if (version.empty() || version.size() > kMaxVersionLength) return false;
    for (const char c : version) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

}  // namespace grim

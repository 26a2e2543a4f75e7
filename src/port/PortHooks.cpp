// The port's game hooks: see PortHooks.h.
#include "port/PortHooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Classes/CPlayer/CPlayer.h"
#include "Classes/CWeapon/CWeapon.h"
#include "Main/Session.h"
#include "port/PortMenu.h"
#include "port/PortSteps.h"

namespace grim {

namespace {

// Packs the local player's weapon state into one integer, paces the script collector and reads a
// server's version out of a refusal, then hooks this work into the running game. Each installer
// puts a lambda in place of a game operation and keeps a way to the earlier operation in the
// CPortMenu record; the set field also stops a second installation. The lambdas look the record up
// through the session at every call. A refused join goes from the error replacement to
// TakeServerVersion, which changes the presented version and sends "rejoin", and CPortMenu::Rejoin
// makes the new attempt.
constexpr int kAlive = 16384, kCheats = 8192, kSevenHeld = 2048, kSevenZoomed = 4096;
constexpr int kCurrentShift = 8, kLastShift = 16, kStockShift = 20;
// The stock weapon of each slot 1 to 7.
constexpr std::string_view kStockWeapons[7] = {"GrimVane",      "Shotgun",           "StakeGunGL",   "MiniGunRL",
                                               "DriverElectro", "RifleFlameThrower", "BoltGunHeater"};

// Zero stands for "no slot". The limit of 7 keeps the result within three bits, so that a shifted
// slot cannot spill into neighbouring flags.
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
    // The range test comes before the shift and the table lookup, which both use slot - 1. A slot
    // with an empty name counts as not held.
    for (const auto& [slot, name] : p->EnabledWeapons) {
        if (slot < 1 || slot > 7 || name.empty()) continue;
        const int bit = 1 << (slot - 1);
        held |= bit;
        if (name == kStockWeapons[slot - 1]) word |= bit << kStockShift;
    }
    word |= held;
    const int current = SlotOrZero(p->GetCurWeaponSlotIndex());
    int last = SlotOrZero(p->_LastWeaponIndex);
    // The last slot is reported only when switching back to it is possible: with slots 1 and 2
    // held, a last slot of 3 becomes 0.
    if (last != 0 && (last == current || !(held & (1 << (last - 1))))) last = 0;
    // Living with only the Shotgun, in slot 2 and in hand, gives 16384 + 2 + (2 << 20) + (2 << 8)
    // = 2114050, before the cheat flag.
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
    // A reading below that of the previous call means that memory was freed in between, so the
    // base starts again from here.
    if (!gcBase || (gcLast && before < *gcLast)) gcBase = before;
    gcLast = before;
    // A base of 10000 gives a limit of 16000; a base of 26000 is capped at 30000.
    const double limit = std::min(*gcBase + kGcGrowthKB, kGcMaxKB);
    sys.SetCollectThreshold(static_cast<int>(limit));
    const double after = sys.MemoryInUseKB();
    if (!std::isfinite(after) || after < 0) return true;
    // A drop across the threshold call counts as a collection. If 16100 falls to 9000, the base
    // becomes 9000 and the next limit 15000, provided that memory has not shrunk further by then.
    if (after < before) gcBase = after;
    gcLast = after;
    return true;
}

// The result is a view into `description` and must not outlive it. An empty pair of quotes is
// passed over and the search goes on, while a missing closing quote ends it.
std::optional<std::string_view> ServerVersionIn(std::string_view description) {
    static constexpr std::string_view kHead = "server is version '";
    for (std::size_t at = description.find(kHead); at != std::string_view::npos; at = description.find(kHead, at + 1)) {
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
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control bytes.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

// ---- the installation's steps ----

namespace {

// The menu hands a replacement the operation it replaces at each call only. The kept field
// reaches that operation by calling the menu's own with the replacement stepping aside for the
// call (also when it throws).
class StepAside {
public:
    // The earlier value is saved before the flag is raised, so a nested step leaves it raised
    // until the outer one ends.
    explicit StepAside(bool& aside) : aside_(aside), was_(aside) { aside_ = true; }
    ~StepAside() { aside_ = was_; }
    StepAside(const StepAside&) = delete;
    StepAside& operator=(const StepAside&) = delete;

private:
    bool& aside_;
    bool was_;
};

// The refusal of a server of another version, taken: the scripts present its version from now
// on and the host rejoins on the next frame. False when the refusal is to reach the menu.
bool TakeServerVersion(Session& S, CPortMenu& port, std::string_view text) {
    const std::optional<std::string_view> version = ServerVersionIn(text);
    // Only one retry is allowed between joins from the menu, so a second refusal is shown instead
    // of looping. A server naming the version already presented was not refused for a different
    // one.
    if (!version || *version == S.GV_VERSION || port.versionRetry || !S.GrimMenu || S.GrimMenu->host.empty())
        return false;
    if (!VersionIsSafe(*version)) {
        S.E.sys->Log("port: the server's version is not taken (too long, or a control byte or path separator)\n");
        return false;
    }
    port.versionRetry = true;
    S.GV_VERSION.assign(*version);
    // With this flag down PlayerStatusWord returns 0, so the host stops seeing a living player
    // during the rejoin.
    S.Game.LevelStarted = false;
    port.Send("rejoin");
    return true;
}

void TickWithStatusWord(Session& S, double delta) {
    CPortMenu* port = S.PortMenu.get();
    if (!port || !port->GameTick) return S.Game.BaseTick(delta);
    // The tick runs first, so the word describes the state that it leaves behind.
    port->GameTick(delta);
    const int word = PlayerStatusWord(S);
    // An empty playerStatus equals no number, so the first word is sent even when it is 0; after
    // that only changes are sent.
    if (port->playerStatus == static_cast<double>(word)) return;
    port->playerStatus = word;
    char command[32];
    std::snprintf(command, sizeof command, "player/%d", word);
    port->Send(command);
}

void PacedGC(Session& S) {
    CPortMenu* port = S.PortMenu.get();
    if (!port || !port->GameGC) return S.Game.BaseGC();
    // Outside single play the pacing is not even called, so its two readings stay as they were.
    if (S.Game.GMode != GModes::SingleGame || !PaceCollection(*S.E.sys, port->gcBase, port->gcLast)) port->GameGC();
}

}  // namespace

void InstallCardResetHook(Session& S, CPortMenu& port) {
    if (!port.fixes.gameplay || port.ResetSilverCards) return;
    port.ResetSilverCards = S.Game.ResetSilverCardsVarsSlot.Replace([s = &S] {
        CPortMenu* p = s->PortMenu.get();
        if (p && p->ResetSilverCards) {
            p->ResetSilverCards();
        } else {
            s->Game.BaseResetSilverCardsVars();
        }
        // This follows the reset so that the counter set here is the one that stays.
        s->Game.Demon_Counter = s->Game.Demon_HowManyCorpses;
    });
}

void InstallJoinWraps(Session& S, CPortMenu& port) {
    // Taken once, before a refusal can overwrite GV_VERSION, so that a later join can return to
    // it.
    if (!port.baseVersion) port.baseVersion = S.GV_VERSION;
    if (!S.GrimMenu) return;
    if (!port.ErrorCallback) {
        // The replacement and the kept field share this flag, which lets the kept field call
        // through the menu without triggering the replacement.
        auto aside = std::make_shared<bool>(false);
        S.GrimMenu->ReplaceMultiplayerError(
            [s = &S, aside](int kind, const std::string& text, const CGrimMenu::MultiplayerErrorFn& previous) {
                CPortMenu* p = s->PortMenu.get();
                if (*aside || !p || !TakeServerVersion(*s, *p, text)) previous(kind, text);
            });
        port.ErrorCallback = [s = &S, aside](int kind, const std::string& text) {
            StepAside step(*aside);
            s->GrimMenu->MultiplayerError(kind, text);
        };
    }
    if (!port.JoinServer) {
        auto aside = std::make_shared<bool>(false);
        S.GrimMenu->ReplaceJoinServer(
            [s = &S, aside](bool isPublic, std::optional<bool> spectator, const CGrimMenu::JoinServerFn& previous) {
                CPortMenu* p = s->PortMenu.get();
                if (!*aside && p) {
                    // A join from the menu starts afresh: the retry is available again and the
                    // game's own version is back before the join runs.
                    p->versionRetry = false;
                    s->GV_VERSION = p->baseVersion.value_or(std::string(GV_VERSION));
                }
                previous(isPublic, spectator);
            });
        port.JoinServer = [s = &S, aside](bool isPublic, std::optional<bool> spectator) {
            StepAside step(*aside);
            s->GrimMenu->JoinServer(isPublic, spectator);
        };
    }
}

void InstallGameHooks(Session& S, CPortMenu& port) {
    if (!port.GameTick)
        port.GameTick = S.Game.TickSlot.Replace([s = &S](double delta) { TickWithStatusWord(*s, delta); });
    if (!port.GameGC) port.GameGC = S.Game.GCSlot.Replace([s = &S] { PacedGC(*s); });
}

void CPortMenu::Rejoin() {
    if (!S.GrimMenu || S.GrimMenu->host.empty()) return;
    const CGrimMenu& m = *S.GrimMenu;
    GMENU& lib = *S.E.gmenu;
    lib.Activate(false);
    S.Game.Print("Connecting to: " + m.host + ", port: " + std::to_string(m.port) + " as version " + S.GV_VERSION);
    // This calls the library directly, because the wrapped menu join would put the base version
    // back and lose the server's.
    if (lib.JoinServer(m.playerName, m.passwd, m.speed, m.host, m.port, m.isPublic, m.spectator.value_or(false),
                       S.GV_VERSION))
        return;
    const std::string text = "Cannot connect to server " + m.host;
    if (ErrorCallback) {
        // The kept callback steps around the replacement, so this failure goes to the menu and
        // cannot start another retry.
        ErrorCallback(MultiplayerErrorTypes::Disconnected, text);
    } else {
        S.GrimMenu->MultiplayerError(MultiplayerErrorTypes::Disconnected, text);
    }
}

}  // namespace grim

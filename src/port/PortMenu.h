// PortMenu: the handheld port layer's record, kept by the session from the first installation to
// the end of the run (nothing of it is saved), with the host link and the port settings' table.
// The operations that the layer wraps are kept here as they stood before; a kept field that is set
// means that its wrap is in place.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PORTHOST.h"
#include "port/PortText.h"
#include "stock/Value.h"

namespace grim {

class CObject;
class CWeapon;
class Session;

// Defined by the hit-blur switch and the widescreen HUD fitting.
struct PortWorld;
struct PortHudFit;

// One of the 23 port settings: the key the host knows it by, the Cfg setting, whether it is a flag
// (kept as a boolean in Cfg) and its default.
struct PortSetting {
    std::string_view key;
    std::string_view cfg;
    bool flag;
    double fallback;
};

// The 23 settings in the order that Apply sends them.
extern const std::array<PortSetting, 23> kPortSettings;

// One frame-limit choice: its code (PortFpsCap), its label and its rate in frames per second.
struct PortRate {
    double code;
    std::string label;
    double rate;
};

// Made at the first installation of a run (Session::PortMenu) and kept to the end of the session.
class CPortMenu final : public PortHostCallbacks {
public:
    explicit CPortMenu(Session& s) : S(s) {}
    ~CPortMenu() override;
    CPortMenu(const CPortMenu&) = delete;
    CPortMenu& operator=(const CPortMenu&) = delete;

    // ---- the host link ----
    // Sends one command: opens "__port__/<command>" for reading and closes it at once. Nothing is
    // read and the outcome is ignored; it cannot fail.
    void Send(std::string_view command);
    // The host's calls back.
    void PortMenu_Rejoin() override { Rejoin(); }
    void PortMenu_Sync(std::optional<double> touchVisible, std::optional<double> displayHz) override {
        Sync(touchVisible, displayHz);
    }
    // Sends the fields of view, the 23 settings in table order and "apply", and recomputes the
    // HUD size from its base.
    void Apply();
    // The settings' part of Apply, without the fields of view.
    void SendSettings();
    // The bloom warning, at most once a run, and only when bloom is switched on.
    void WarnBloom(bool enabled);
    // The field-of-view step: the player's own view kept as PortBaseFov, FOV set from
    // PortPlayerFov, the weapon's view sent to the host.
    void applyFov();
    // The frame-limit choices for a display rate; may move PortFpsCap to an entry of the same rate.
    std::vector<PortRate> BuildRates(double displayRate);
    // L with the column and glyph table fixed at installation.
    std::string L(std::string_view en, std::string_view ru, std::string_view de, std::string_view fr,
                  std::string_view it, std::string_view es, std::string_view cs, std::string_view pl) const {
        return text.L(en, ru, de, fr, it, es, cs, pl);
    }

    // Joins again with the server's version after a refusal; the host calls it the frame after
    // "rejoin".
    void Rejoin();
    // Touch visibility (1 shows, anything else hides) and the display's rate (above 0 replaces the
    // stored one); then the frame-limit choices are rebuilt. Sends nothing, saves nothing.
    void Sync(std::optional<double> touchVisible = std::nullopt, std::optional<double> displayHz = std::nullopt);

    Session& S;
    PortText text;

    bool installed = false;
    struct Fixes {
        bool gameplay = false;
    } fixes;
    std::optional<double> baseHudSize;
    bool bloomWarningSent = false;

    // ---- the operations in place before the layer wrapped them; empty until wrapped ----
    std::function<void()> ResetSilverCards;                                        // Game:ResetSilverCardsVars
    std::function<void()> SetBloom;                                                // GrimMenu:SetBloom
    std::function<std::unique_ptr<CObject>(std::string_view)> CloneTemplate;       // the stock CloneTemplate
    std::function<void(int kind, const std::string& text)> ErrorCallback;          // GrimMenu_MultiplayerErrorCallback
    std::function<void(bool isPublic, std::optional<bool> spectator)> JoinServer;  // GrimMenu:JoinServer
    std::function<void(double delta)> GameTick;                                    // Game:Tick
    std::function<void()> GameGC;                                                  // Game_GC

    // ---- state of the layer's parts ----
    std::shared_ptr<PortWorld> World;    // the hit-blur world proxy
    std::shared_ptr<PortHudFit> HudFit;  // the widescreen HUD fitting
    std::optional<std::string> baseVersion;
    bool versionRetry = false;
    std::optional<double> displayHz;
    std::optional<double> appliedPlayerFov;
    std::optional<double> playerStatus;
    std::optional<double> gcBase, gcLast;
    // ClientTick2 of the weapons is replaced (it keeps what it replaced itself).
    bool clientTick2Replaced = false;
};

}  // namespace grim

// The frame-limit choices and Sync, the fields of view (applyFov and the weapons' placement at 95
// degrees), and the render-resolution choices of the display.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "Main/Session.h"
#include "port/Port.h"
#include "port/PortMenu.h"

namespace grim {

namespace {

// Turns the display's rate and size into menu choices and keeps the fields of view in step with
// the port settings. Sync stores the rate, has BuildRates make the frame limits, and writes them
// to the menu item as two lists matched by position. BuildRenderResolutions does the same for
// render sizes and also adds a PortMenu:Apply call to the video screen's actions. The Cfg settings
// are the shared state: BuildRates may rewrite PortFpsCap, and applyFov moves FOV between the
// player's own view and the override.
void Log(Session& S, const std::string& text) {
    S.E.sys->Log("PortMenu: " + text);
}

// The render scales offered, in percent of the display's size.
constexpr int kRenderPercents[] = {25, 33, 40, 50, 60, 67, 75, 85, 90, 100};
// The frame limits offered by their number.
constexpr int kFixedRates[] = {30, 45, 60, 90, 120};
// The code of no limit, and the rate that stands for it when rates are compared.
constexpr double kNoLimit = 1000, kNoLimitRate = 1000000;

std::string Format(const char* format, auto... args) {
    char buffer[128];
    // snprintf returns the length that the full text would have had, so it is cut to the 127
    // characters that the buffer can hold.
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return n < 0 ? std::string()
                 : std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

double CfgNumber(Session& S, std::string_view key, double fallback) {
    const Value& v = S.Cfg.Get(key);
    return v.IsNumber() && std::isfinite(v.AsNumber()) ? v.AsNumber() : fallback;
}

// Sets the FOV setting for the length of a call and puts the player's value back after it, also
// when the call throws.
class FovOverride {
public:
    // The setting is copied before Set replaces it.
    FovOverride(CCfg& cfg, double fov) : cfg_(cfg), kept_(cfg.Get("FOV")) { cfg_.Set("FOV", fov); }
    ~FovOverride() { cfg_.Set("FOV", kept_); }
    FovOverride(const FovOverride&) = delete;
    FovOverride& operator=(const FovOverride&) = delete;

private:
    CCfg& cfg_;
    Value kept_;
};

// `percent` is the value stored in the setting; `n` counts steps of the display's reduced ratio
// and decides the actual size.
struct Resolution {
    double percent;
    long long n;
};

}  // namespace

std::vector<PortRate> CPortMenu::BuildRates(double r) {
    if (!std::isfinite(r) || r < 0) {
        Log(S, "a display rate of " + FormatNumber(r) + " cannot be offered; the choices follow a rate of 0");
        r = 0;
    }
    // PortFpsCap as a code: its default when it is no finite number.
    const Value& capValue = S.Cfg.Get("PortFpsCap");
    double cap = 60;
    if (capValue.IsNumber() && std::isfinite(capValue.AsNumber())) {
        cap = capValue.AsNumber();
    } else {
        Log(S, "PortFpsCap is no finite number; it becomes 60");
        S.Cfg.Set("PortFpsCap", cap);
    }
    const std::string screen = L("Screen", "Экран", "Bildschirm", "Écran", "Schermo", "Pantalla", "Obrazovka", "Ekran");
    const std::string fps = L("fps", "кадр/с", "FPS", "i/s", "FPS", "FPS", "FPS", "kl./s");
    std::vector<PortRate> out;
    // At most ten: two fractions of the screen's rate, the rate itself, five fixed limits, no
    // limit, and one for an unlisted setting.
    out.reserve(10);
    // The first choice of a rate wins, and a setting that named the later one moves to it. On a 60
    // Hz display, half the screen's rate is already 30, so the fixed 30 is not listed and a
    // PortFpsCap of 30 becomes -2; likewise 60 becomes 0.
    auto offer = [&](double code, std::string label, double rate) {
        for (const PortRate& e : out) {
            if (std::fabs(e.rate - rate) < 0.1) {
                if (cap == code) cap = e.code;
                return;
            }
        }
        out.push_back({code, std::move(label), rate});
    };
    if (r > 0) {
        offer(-2, Format("%s / 2 (%.1f)", screen.c_str(), r / 2), r / 2);
        offer(-3, Format("%s / 3 (%.1f)", screen.c_str(), r / 3), r / 3);
    }
    offer(0,
          L("Follow screen", "Как экран", "Wie Bildschirm", "Suivre l'écran", "Segui lo schermo", "Seguir la pantalla",
            "Podle obrazovky", "Jak ekran"),
          r);
    for (int n : kFixedRates) offer(n, Format("%d %s", n, fps.c_str()), n);
    offer(kNoLimit, L("Off", "Нет", "Aus", "Désactivé", "No", "No", "Vypnuto", "Wył."), kNoLimitRate);
    // A setting that no choice carries gets its own entry, so 75 appears as 75.0. Going through
    // `offer` still folds 45.05 into 45.
    if (std::none_of(out.begin(), out.end(), [&](const PortRate& e) { return e.code == cap; }))
        offer(cap, Format("%.1f %s", cap, fps.c_str()), cap);
    // AsNumber is valid here because a setting that was no number has been replaced by 60 above.
    if (cap != S.Cfg.Get("PortFpsCap").AsNumber()) S.Cfg.Set("PortFpsCap", cap);
    return out;
}

void CPortMenu::Sync(std::optional<double> touchVisible, std::optional<double> rate) {
    if (touchVisible) S.Cfg.Set("PortTouchVisible", *touchVisible == 1);
    if (rate && std::isfinite(*rate) && *rate > 0) {
        displayHz = *rate;
    } else if (rate && !(*rate <= 0)) {
        // The negated test also catches NaN, which fails every comparison. A rate of 0 or below is
        // ignored without a log line.
        Log(S, "Sync: a display rate that is not finite is ignored");
    }
    const MenuScreenRef screen = S.GrimMenu ? S.GrimMenu->FindScreen("PortOptions") : nullptr;
    MenuItem* item = screen && screen->items ? screen->items->Find("FpsCap") : nullptr;
    // Without the item BuildRates is not run, so PortFpsCap is left alone too.
    if (!item) return;
    Value values = Value::NewTable(), labels = Value::NewTable();
    for (PortRate& e : BuildRates(displayHz.value_or(60))) {
        values.AsTable()->list.push_back(e.code);
        labels.AsTable()->list.push_back(std::move(e.label));
    }
    item->Set("values", std::move(values));
    item->Set("visible", std::move(labels));
}

void CPortMenu::applyFov() {
    const double f = CfgNumber(S, "PortPlayerFov", 0);
    const bool hasBase = S.Cfg.Get("PortBaseFov").IsNumber() && std::isfinite(S.Cfg.Get("PortBaseFov").AsNumber());
    const double present = CfgNumber(S, "FOV", 95);
    // FOV is the player's own only while no override is applied, so only then, or when no base
    // exists, is it saved. From 95, an override of 110 stores a base of 95; going back to 0 finds
    // 110 as the last override, leaves the base alone and restores 95.
    if ((appliedPlayerFov && *appliedPlayerFov == 0) || !hasBase) S.Cfg.Set("PortBaseFov", present);
    const double fov = f > 0 ? f : CfgNumber(S, "PortBaseFov", 95);
    S.Cfg.Set("FOV", fov);
    // The menu's copy follows only if it matched FOV before this change; `present` was read ahead
    // of the Set for that reason.
    if (S.GrimMenu && S.GrimMenu->cameraFOV && *S.GrimMenu->cameraFOV == present) S.GrimMenu->cameraFOV = fov;
    appliedPlayerFov = f;
    std::optional<int> weapon = PortWholeSetting(S, "PortWeaponFov");
    if (!weapon) {
        Log(S, "PortWeaponFov is no number the host can take; sent as 0");
        weapon = 0;
    }
    Send("view_weapon/" + std::to_string(*weapon));
}

void ReplaceWeaponClientTick2(Session& S, CPortMenu& port) {
    if (port.clientTick2Replaced) return;
    port.clientTick2Replaced = true;
    Session* s = &S;
    // The holder is made first because the lambda must capture it before Replace returns the
    // operation to be kept in it.
    auto kept = std::make_shared<std::function<void(CWeapon&, double)>>();
    *kept = S.WeaponClientTick2.Replace([s, kept](CWeapon& w, double delta) {
        // The kept operation reads FOV as 95. The earlier value returns when the call ends,
        // overwriting any FOV that the call itself set.
        FovOverride at95(s->Cfg, 95);
        (*kept)(w, delta);
    });
}

void BuildRenderResolutions(Session& S, CPortMenu& port) {
    const double wv = PortValue(S, "displayWidth", 1024), hv = PortValue(S, "displayHeight", 768);
    // Written as a negation so that NaN is turned away as well.
    if (!(wv > 0) || !(hv > 0)) {
        Log(S, "the display's size is not above 0; the render scale stays a slider");
        return;
    }
    const auto w = static_cast<long long>(wv), h = static_cast<long long>(hv);
    // A size between 0 and 1 passes the first test but truncates to 0, which must not reach the
    // divisions by the common divisor.
    if (w <= 0 || h <= 0) return;
    // Sizes are whole multiples of the reduced ratio, so the shape stays exact: 1920x1080 has a
    // divisor of 120 and steps of 16x9.
    const long long a = std::gcd(w, h);
    const double selected = CfgNumber(S, "PortRenderScale", 100);
    std::vector<double> percents(std::begin(kRenderPercents), std::end(kRenderPercents));
    // The current setting joins the list so that its size is always offered; if it repeats a
    // percentage, the step check below merges the two.
    percents.push_back(selected);
    std::stable_sort(percents.begin(), percents.end());
    std::vector<Resolution> entries;
    for (double p : percents) {
        // Rounds to the nearest step and never below one. With 120 steps, 33 percent gives
        // floor(40.1) = 40, which is 640x360.
        const long long n = std::max(1LL, static_cast<long long>(std::floor((static_cast<double>(a) * p + 50) / 100)));
        auto same = std::find_if(entries.begin(), entries.end(), [n](const Resolution& e) { return e.n == n; });
        if (same == entries.end()) {
            entries.push_back({p, n});
        } else if (p == selected || (p == 100 && same->percent != selected)) {
            same->percent = p;
        }
    }
    Value values = Value::NewTable(), labels = Value::NewTable();
    for (const Resolution& e : entries) {
        values.AsTable()->list.push_back(e.percent);
        // The label shows the real share of the display, which can differ from the stored
        // percentage: at 1366x768 a stored 25 gives one step of two and reads 683x384 (50%).
        labels.AsTable()->list.push_back(
            Format("%lldx%lld (%d%%)", w / a * e.n, h / a * e.n,
                   static_cast<int>(std::floor(static_cast<double>(e.n) * 100 / static_cast<double>(a) + 0.5))));
    }
    const MenuScreenRef options = S.GrimMenu->FindScreen("PortOptions");
    MenuItem* scale = options && options->items ? options->items->Find("RenderScale") : nullptr;
    if (scale) {
        scale->Set("type", MenuItemTypes::TextButtonEx);
        scale->Set("values", values);
        scale->Set("visible", labels);
    }
    const MenuScreenRef video = S.GrimMenu->FindScreen("VideoOptions");
    if (!video || !video->items) return;
    MenuItem* general = video->items->Find("GeneralTab");
    MenuItem* res = general ? general->items.Find("Resolution") : nullptr;
    if (res) {
        res->Set("option", "PortRenderScale");
        res->Set("desc", scale ? scale->Get("desc") : Value(""));
        // Each item gets its own tables, so a change to one list cannot reach the other.
        res->Set("values", values.DeepCopy());
        res->Set("visible", labels.DeepCopy());
        res->Set("applyRequired", false);
        general->items.Rename("Resolution", "RenderResolution");
    }
    // Applying or leaving the video screen sends the port settings after writing its items.
    auto splice = [&](std::string_view field, std::string_view head) {
        const std::string action = video->Text(field);
        if (action.rfind(head, 0) != 0) return;
        video->Set(field, std::string(head) + " PortMenu:Apply();" + action.substr(head.size()));
    };
    splice("backAction", "GrimMenu:ApplySettings(false);");
    splice("applyAction", "GrimMenu:ApplySettings(true);");
    (void)port;
}

}  // namespace grim

// Start of the game after the loader: the version gate, the configuration and tunables, the empty
// level, the HUD's data, the engine's settings, the read-only tables, the movies' sound track and
// the stored bonus flags.
#include <algorithm>
#include <cmath>

#include "Main/Session.h"
#include "stock/Tweak.h"

namespace grim {

namespace {

// A setting as a number: booleans count 1 and 0; anything else gives the fallback.
double CfgNumber(const CCfg& cfg, std::string_view key, double fallback) {
    const Value& v = cfg.Get(key);
    if (v.IsNumber() && std::isfinite(v.AsNumber())) return v.AsNumber();
    if (v.IsBool()) return v.AsBool() ? 1 : 0;
    return fallback;
}

// The dedicated server's console: its own output and edit line, the engine's console for the rest.
class DedicatedConsole final : public CONSOLE {
public:
    DedicatedConsole(CONSOLE& engine, SYSTEM& sys) : engine_(engine), sys_(sys) {}
    void AddMessage(const std::string& text) override { sys_.DSConsole_AddMessage(text); }
    void Print(const std::string& text) override { sys_.DSConsole_AddMessage(text); }
    void SetCurrentText(const std::string& text) override {
        text_ = text;
        sys_.DSConsole_SetCurrText(text);
    }
    void Activate(bool on, int mode) override { engine_.Activate(on, mode); }
    bool IsActive() const override { return engine_.IsActive(); }
    void DemoPlay(const std::string& name) override { engine_.DemoPlay(name); }
    bool DemoIsPlaying() const override { return engine_.DemoIsPlaying(); }
    void SetMPMsgColor(int r, int g, int b) override { engine_.SetMPMsgColor(r, g, b); }
    void SetMPMsgPosition(int x, int y) override { engine_.SetMPMsgPosition(x, y); }
    void SetMPMsgFont(const std::string& font, const std::string& tex, int size) override {
        engine_.SetMPMsgFont(font, tex, size);
    }
    void DemoRecordPlayer(std::int64_t e, double code, double health, double armor) override {
        engine_.DemoRecordPlayer(e, code, health, armor);
    }
    bool DemoPlayTimed(const std::string& n, bool timed, bool frames) override {
        return engine_.DemoPlayTimed(n, timed, frames);
    }
    bool DemoRecord(const std::string& name) override { return engine_.DemoRecord(name); }
    void DemoStop() override { engine_.DemoStop(); }
    std::string GetCurrentText() const override { return text_; }

private:
    CONSOLE& engine_;
    SYSTEM& sys_;
    std::string text_;
};

void InstallDedicatedConsole(Session& S) {
    if (S.DSConsole) return;
    S.EngineConsole = S.E.console;
    S.DSConsole = std::make_unique<DedicatedConsole>(*S.E.console, *S.E.sys);
    S.E.console = S.DSConsole.get();
}

constexpr std::string_view kVersion = "1.4";

}  // namespace

void CGame::Init(bool nolevel) {
    SYSTEM& sys = *S.E.sys;
    // Compared as texts: "1.40" is another version.
    if (sys.GetGrimvaneVersionString() != kVersion || sys.GetEngineVersionString() != kVersion) {
        sys.MsgBox("Critical error: bad engine version or exe version; the game will not run");
        S.Inert = true;
        return;
    }
    S.Cfg.Load();
    LoadTweak(S);
    S.E.entity->ReloadDecalSystem();
    S.Rng.Seed(static_cast<std::uint64_t>(std::llround(std::max(0.0, S.E.inp->GetTime()) * 1000)));
    if (!nolevel) {
        NewLevel("NoName", "", "", 0.3);
        S.Lev->Apply();
        S.E.editor->OnMsg("SelectObject", S.Lev->_Name);
    }
    if (!sys.IsDedicatedServer()) {
        S.Hud.LoadData();
        S.EditorHooks->Init();
        S.E.inp->LoadBindings();
    } else {
        InstallDedicatedConsole(S);
    }

    const CCfg& cfg = S.Cfg;
    S.E.mouse->SetSensitivity(CfgNumber(cfg, "MouseSensitivity", 1));
    S.E.r3d->SetCameraFOV(CfgNumber(cfg, "FOV", 95));
    S.E.world->SetWorldSpeed(1);
    S.E.cam->EnableInterpolation(cfg.Get("CameraInterpolation").Truthy());
    S.E.sound->SetSoundSpeedRandomizer(CfgNumber(cfg, "DisturbSound3DFreq", 0.1));
    // The list gives seconds, the engine takes milliseconds; the list is used up here.
    for (const SoundProperty& p : S.SoundsProperties) S.E.sound->SetSoundProperties(p.name, p.value, p.seconds * 1000);
    S.SoundsProperties.clear();
    S.SoundsProperties.shrink_to_fit();

    ApplySettings();
    SetConstant();

    if (S.GrimMenu) {
        const Value& lang = cfg.Get("Language");
        const auto& tracks = CGrimMenu::movSndTracks;
        auto it = std::find(tracks.begin(), tracks.end(), std::string_view(lang.AsString()));
        if (lang.IsString() && it != tracks.end()) S.GrimMenu->movSndTrack = static_cast<int>(it - tracks.begin());
    }
    BonusMPModel = S.E.gmenu->GetRegistryBonus1();
    GoldenCardsUseUnlimited = S.E.gmenu->GetRegistryBonus2();
    BonusMPModel2 = S.E.gmenu->GetRegistryBonus3();
    // The statistics a player earned in earlier runs.
    LoadLevelsStats();
}

void CGame::ApplySettings() {
    const CCfg& cfg = S.Cfg;
    S.E.mouse->SetSensitivity(CfgNumber(cfg, "MouseSensitivity", 1));
    S.E.sound->ApplySoundSettings(CfgNumber(cfg, "MasterVolume", 100), CfgNumber(cfg, "MusicVolume", 100),
                                  CfgNumber(cfg, "SfxVolume", 100), CfgNumber(cfg, "SpeakersSetup", 0),
                                  CfgNumber(cfg, "SoundPan", 0));
}

void CGame::SetConstant() {
    S.E.sys->FullCollect();
    // The other shared tables (Definitions' Keys, Actions, AttackTypes, ...) are constexpr data,
    // read-only by construction, and no reader of files can name them. The language texts are the
    // one such table that is filled at run time.
    S.Languages.Constant = true;
}

}  // namespace grim

// The layer's side of the engine's demos: the recorded players' state of a frame, the level
// name of a recording, and the load of a recording's level for playback.
#include <numbers>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "HUD/Levels.h"
#include "Main/Session.h"
#include "stock/DataFiles.h"

namespace grim {

double DemoAngleCode(double a) {
    return (a + std::numbers::pi / 2) * 65535 / std::numbers::pi;
}

void CGame::RecordPlayers() {
    CONSOLE& con = *S.E.console;
    if (GMode == GModes::MultiplayerClient || GMode == GModes::MultiplayerServer) {
        const std::uint8_t me = S.LocalClientID();
        for (const Ref<CPlayer>& r : LivePlayers()) {
            const CPlayer* p = r.get();
            if (p && p->ClientID == me)
                con.DemoRecordPlayer(static_cast<std::int64_t>(p->_Entity), DemoAngleCode(p->_yaw), p->Health,
                                     p->Armor);
        }
        return;
    }
    if (const CPlayer* p = S.Player.get()) {
        con.DemoRecordPlayer(static_cast<std::int64_t>(p->_Entity), DemoAngleCode(p->_yaw), p->Health, p->Armor);
        return;
    }
    con.DemoRecordPlayer(-1, 0, 0, 0);
}

std::string Game_DemoGetMapName(const Session& S) {
    return S.Lev ? S.Lev->_Name : std::string();
}

bool Game_DemoLoadLevel(Session& S, const std::string& name) {
    CGame& g = S.Game;
    GMENU& menu = *S.E.gmenu;
    const std::string folder = "../Data/Levels/" + name + "/";
    // The name comes from a file: it must name one level folder, as every level name from outside.
    const bool found = IsSafePathPart(name) && name != "." && S.E.fs->Exists(folder + name + ".CLevel");
    if (!found) {
        S.E.console->AddMessage("Level '" + name + "' not found!!!");
        menu.ActivateLoadingScreen(false, g.CurrLevel, std::nullopt, name);
        return false;
    }
    menu.ActivateLoadingScreen(true, g.CurrLevel, Levels_GetSketchByDir(name), name);
    g.NewLevel(name, "", "", 3);
    if (!DoFile(S, *S.Lev, folder + name + ".CLevel")) S.E.sys->Log("Game_DemoLoadLevel: " + name + " cannot be read");
    S.LevelGlobals[name] = S.Lev;
    PreloadTemplates(S, S.Classes, "../Data/Levels/" + S.Lev->_Name + "/Templates", true, &S.TemplatesPaths);
    S.E.world->LateVBsBegin();
    S.Lev->Apply();  // loads the level's map into the world
    g.SetupMapEntities("../Data/Levels/" + S.Lev->_Name + "/");
    if (!S.Cache.PrecacheDisabled) S.Cache.PrecacheLevel(name);
    S.E.world->LateVBsEnd();
    S.E.world->UpdateAllEntities();
    if (const Table* a = S.Lev->GetField("Ang").AsTable()) {
        S.E.cam->SetAng(a->At(1).AsNumber(0), a->At(2).AsNumber(0), a->At(3).AsNumber(0));
    }
    S.E.cam->SetPos(S.Lev->Pos);
    if (!g.IsDemon) S.E.r3d->SetCameraFOV(S.Cfg.Get("FOV").AsNumber(95));
    g.Active = true;
    g._BlockedPlay = true;
    S.E.mouse->Lock(true);
    menu.ActivateLoadingScreen(false, g.CurrLevel, std::nullopt, name);
    S.E.inp->ResetTimer();
    S.E.console->AddMessage(S.Languages.TXT->Text("Menu.GameLoaded"));
    menu.Activate(false);
    g.PlayerEnabledWeapons.reset();
    S.E.mouse->Lock(true);
    g.Print("Level loaded");
    g.CameraFromPlayer = false;
    // Every actor's AI is switched off while the demo plays.
    S.GObjects.Actors([](CObject& o) { static_cast<CActor&>(o).AIenabled = false; });
    return true;
}

}  // namespace grim

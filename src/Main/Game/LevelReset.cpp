// The start and end of a level's game state: the template registries, the level clear, new level
// objects, the players, the final release and the editor's writer of a level folder.
#include <string_view>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"

namespace grim {

namespace {
// The stock templates, preloaded at every level clear.
const std::string kStockTemplates = "../Data/LScripts/Templates";

// One plain name that stays inside the folder it is joined to; "." would name the folder itself.
bool IsOwnFolderName(std::string_view name) {
    return IsSafePathPart(name) && name != ".";
}
}  // namespace

void CGame::InitTemplates(bool clearOnly) {
    if (_onSwitch.value_or(false)) {
        _onSwitch.reset();
        return;
    }
    S.TemplatesPaths.clear();
    S.Templates.Clear();
    S.Templates.SetMissingLoader(nullptr);
    S.AiStates.clear();
    if (clearOnly) return;
    if (GMode == GModes::SingleGame) {
        Session& s = S;
        S.Templates.SetMissingLoader(
            [&s](std::string_view key) { return LoadTemplateByKey(s, s.Classes, kStockTemplates, key); });
        S.Templates.SetCycleLog([&s](const std::string& m) { s.E.sys->Log(m); });
    }
    PreloadTemplates(S, S.Classes, kStockTemplates, false, &S.TemplatesPaths);
}

void CGame::NewLevel(const std::string& name, const std::string& map, const std::string& wpm, double scale) {
    Clear();
    std::shared_ptr<CLevel> lev = CLevel::New(map, wpm, scale);
    lev->SetContext(&S);
    lev->_Name = name;
    lev->_Class = "CLevel";
    lev->BaseObj = "CLevel";
    S.Lev = lev;
    S.LevelGlobals[name] = std::move(lev);
}

CPlayer* CGame::AddPlayer(EntityHandle entity, const std::string& name, const std::string& model) {
    (void)name;  // players are registered under a fresh name of their own
    std::unique_ptr<CObject> made = S.Classes.Make("CPlayer");
    std::unique_ptr<CPlayer> fresh;
    if (made && dynamic_cast<CPlayer*>(made.get())) {
        fresh.reset(static_cast<CPlayer*>(made.release()));
    } else {
        fresh = std::make_unique<CPlayer>();
    }
    auto* p = static_cast<CPlayer*>(S.GObjects.Add("Player" + S.TempObjName(), std::move(fresh)));
    p->_Entity = entity;
    p->Visible = false;
    p->Model = model;
    Players.emplace_back(p);
    S.E.mdl->SetAnim(entity, "idle", true);
    double speed = 0, jump = 0;
    S.E.sys->GetPlayerSpeed(speed, jump);
    p->PlayerSpeed = speed;
    S.E.entity->EnableDeathZoneTest(entity, true);
    if (entity != NoEntity) S.EntityToObject.Set(entity, p);
    return p;
}

void CGame::CreatePlayerSP() {
    const EntityHandle e = S.E.sys->CreatePlayer("player_box", false);
    CPlayer* p = AddPlayer(e, "Player", "player_box");
    S.Player = Ref<CPlayer>(p);
    p->ClientID = static_cast<std::uint8_t>(ServerID);
    if (PlayerEnabledWeapons) p->EnabledWeapons = *PlayerEnabledWeapons;
    PlayerEnabledWeapons.reset();  // taken over by exactly one player
    S.E.mdl->SetAnim(e, "idle", true);
    if (S.Lev) {
        S.E.entity->SetPosition(e, S.Lev->Pos);
        p->Pos = S.Lev->Pos;
    }
    S.E.entity->PO_SetMovedByExplosions(e, false);
    p->LevelBodyCount = 0;
    p->Ammo = CPlayer::s_SubClass().Ammo;
}

void CGame::Clear(bool doNotReloadTemplates) {
    S.E.r3d->SetCameraFOV(S.Cfg.Get("FOV").AsNumber(95));
    S.LEVEL_RELEASING = true;
    S.Cache.Cached.reset();
    if (CPlayer* player = S.Player.get()) {
        for (auto& [slot, w] : player->Weapons) {
            if (w) w->Delete();
        }
    }
    // The players' pawns are the engine's: the player's own Delete leaves them, and they go
    // with the level here.
    for (const Ref<CPlayer>& r : Players) {
        if (CPlayer* p = r.get(); p && p->_Entity != NoEntity) {
            S.EntityToObject.Erase(p->_Entity);
            S.E.entity->Release(p->_Entity);
            p->_Entity = NoEntity;
        }
    }
    S.E.world->EnableDemonFX(false);
    S.E.world->SetupFog(0);
    // References to objects (the processes, the level's flashlight, the editor's selection, the
    // HUD's targets, the players) read as absent by themselves once the objects are gone.
    static_cast<GameDemonMode&>(*this) = GameDemonMode{};
    if (S.Lev) S.Lev->Delete();
    S.GObjects.Clear();
    S.EntityToObject.Clear();
    S.ActiveSounds.clear();
    S.MsgQueue.clear();
    InitTemplates(doNotReloadTemplates);

    static_cast<GameLevelTotals&>(*this) = GameLevelTotals{};
    TimeLimit = 0;
    GoldenCardsUseCount = 0;
    Demon_Counter = Demon_HowManyCorpses;
    Players.clear();
    PlayerStats = Value::NewTable();
    EndOfLevelActive = false;
    S.MPCfg.GameState = GameStates::Playing;
    S.E.mpstats->ClearAll();
    S.E.mpstats->Hide();
    if (GMode == GModes::SingleGame) {
        static_cast<GameBossBar&>(*this) = GameBossBar{};
        _BossCompassIcon.assign(7, std::string());
    }
    S.E.world->EnableOcclude(true);
    S.LEVEL_RELEASING = false;
    for (MaterialHandle& m : GCIcons) {
        if (m != NoMaterial) S.E.hud->ReleaseMaterial(m);
        m = NoMaterial;
    }
    CheckPoint = 0;
    GCCount = 0;
    _countTimerInt.reset();
    _BlockedPlay.reset();
    S.Hud._nearestIsCheckpoint = false;
    S.Hud._lastTime = 0;
    static_cast<GameVoting&>(*this) = GameVoting{};
    S.ParticleFXArray.clear();
    CameraFromPlayer = true;
    S.E.sys->FullCollect();
}

void CGame::Close() {
    Clear(true);
    S.Hud.Clear();
}

void CGame::SaveLevel(const std::string& name, bool dontDeleteDirectory) {
    FS& fs = *S.E.fs;
    // The level's own folder is the only place written or emptied.
    if (!IsOwnFolderName(name)) {
        S.E.sys->Log("SaveLevel: refused level name '" + name + "'");
        return;
    }
    if (S.Lev && !IsSafePathPart(S.Lev->_Class)) {
        S.E.sys->Log("SaveLevel: refused level class '" + S.Lev->_Class + "'");
        return;
    }
    const std::string folder = "../Data/Levels/" + name + "/";
    fs.CreateDirectory("../Data/Levels");
    fs.CreateDirectory(folder);
    fs.CreateDirectory(folder + "Templates");
    if (!dontDeleteDirectory) fs.DeleteFiles(folder, "*.*");
    if (S.Lev) {
        S.LevelGlobals.erase(S.Lev->_Name);
        S.LevelGlobals[name] = S.Lev;
        S.Lev->_Name = name;
        SaveObject(S, S.Lev->DataFields(), folder + name + "." + S.Lev->_Class);
    }
    S.GObjects.Elements([&](CObject& o) {
        if (o._Class == "CPlayer") return;
        if (!IsOwnFolderName(o._Class) || !IsSafePathPart(o._Name)) {
            S.E.sys->Log("SaveLevel: object '" + o._Name + "' of class '" + o._Class + "' not written: bad name");
            return;
        }
        const std::string classFolder = folder + o._Class;
        fs.CreateDirectory(classFolder);
        SaveObject(S, ObjectDataFields(o), classFolder + "/" + o._Name + "." + o._Class);
    });
    ResetTimer();
}

}  // namespace grim

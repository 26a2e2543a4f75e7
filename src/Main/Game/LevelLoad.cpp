// Loading a level folder: the level object, its templates and object files (kept or dropped by
// the machine's mode rules), the map's named entities, the cards and totals, and the step counts
// of the loading screen.
#include "Classes/CPlayer/CPlayer.h"
#include "Classes/TemplatePrecache.h"
#include "Main/Session.h"
#include "stock/StockClasses.h"

namespace grim {

namespace {

const std::string kLevelsFolder = "../Data/Levels/";
// Sub-folders deeper than this are not walked (a link loop must not hang a load).
constexpr int kMaxFolderDepth = 16;

bool IsTrue(const Value& v) {
    return v.Truthy();
}

std::string LevelFolder(const std::string& name) {
    return kLevelsFolder + name + "/";
}

// A level name from outside names one folder inside the levels folder: "." would be that folder.
bool IsLevelFolderName(const std::string& name) {
    return IsSafePathPart(name) && name != ".";
}

// The level's files "*.CLevel"; none for a name from outside that is no plain folder name.
std::vector<std::string> LevelFiles(Session& S, const std::string& name) {
    if (!IsLevelFolderName(name)) return {};
    return S.E.fs->FindFiles(LevelFolder(name), "*.CLevel", false);
}

// The object files of a level folder, listed once: the loading screen counts them before they
// are loaded. Each holds its folder, listed and open, so that its file is read by name alone.
struct ObjectFile {
    std::shared_ptr<const ListedFolder> dir;
    std::string folder, file;
    ParsedFileName name;
};

// Lists the object files of a folder and its "C*" sub-folders, sub-folders first.
void ListObjectFilesInto(FS& fs, const std::string& path, int depth, std::vector<ObjectFile>& out) {
    std::shared_ptr<const ListedFolder> dir = fs.ListFolder(path, "*.C*", depth < kMaxFolderDepth ? "C*" : "");
    if (!dir) return;
    for (const std::string& sub : dir->Folders()) ListObjectFilesInto(fs, path + sub + "/", depth + 1, out);
    for (const std::string& file : dir->Files()) {
        if (auto parsed = ParseFileName(file)) out.push_back({dir, path, file, *parsed});
    }
}

std::vector<ObjectFile> ListObjectFiles(FS& fs, const std::string& path) {
    std::vector<ObjectFile> out;
    ListObjectFilesInto(fs, path, 0, out);
    return out;
}

// The loading-screen steps of the listed object files: a client loads no effects, a dedicated
// server only those.
int CountObjectFiles(const std::vector<ObjectFile>& files, bool client, bool dedicated) {
    int n = 0;
    for (const ObjectFile& f : files) {
        if (f.name.cls == "CLevel") continue;
        const bool fx = CGame::IsFxObject(f.name.cls);
        if (client ? fx : dedicated ? !fx : true) ++n;
    }
    return n;
}

// Loads and registers the listed object files, each made by load(listed file, text buffer).
template <class Load>
void LoadObjectFiles(CGame& game, Session& S, const std::vector<ObjectFile>& files, Load&& load) {
    std::string buffer;
    for (const ObjectFile& f : files) {
        if (f.name.base.size() <= 2) S.E.sys->MsgBox("Warning!!! Object's name is too short: " + f.file);
        if (f.name.cls == "CLevel") continue;
        if (auto obj = load(f, buffer)) {
            obj->SetContext(&S);
            obj->InitTemplateOnce();
            S.GObjects.Add(f.name.base, std::move(obj));
            ++game.ObjectFilesLoaded;
        }
        S.E.gmenu->LoadingProgress();
    }
}

}  // namespace

bool CGame::IsFxObject(std::string_view cls) {
    return cls == "CBillboard" || cls == "CLight" || cls == "CParticleFX" || cls == "CEnvironment" || cls == "CSound" ||
           cls == "CAcousticEnv";
}

std::optional<int> CGame::LoadLevel(const std::string& name) {
    const std::vector<std::string> levelFiles = LevelFiles(S, name);
    if (levelFiles.empty()) {
        S.E.console->AddMessage("Level '" + name + "' not found!!!");
        return 0;
    }
    const std::string path = LevelFolder(name);
    const bool single = GMode == GModes::SingleGame;
    const bool dedicated = S.E.sys->IsDedicatedServer();

    Active = false;
    _numberOfDynLigths = 0;
    ObjectFilesLoaded = 0;
    const auto place = Levels_GetLevelByDir(name);
    CurrLevel = place ? place->row : 0;
    CurrChapter = place ? place->chapter : 0;
    if (single) S.MPCfg.GameMode = "";

    const std::vector<ObjectFile> objectFiles = ListObjectFiles(*S.E.fs, path);
    const bool client = GMode == GModes::MultiplayerClient;
    const int steps = 1 + CountTemplates(path + "Templates") +
                      CountObjectFiles(objectFiles, client, dedicated || GMode == GModes::DedicatedServer);
    S.E.gmenu->ActivateLoadingScreen(true, CurrLevel, Levels_GetSketchByDir(name), name);
    S.E.gmenu->SetLoadingScreenOverall(steps, 10);

    // The level object: the first level file names it and holds its settings.
    const std::string levelFile = levelFiles.front();
    const std::string base = ParseFileName(levelFile) ? ParseFileName(levelFile)->base : name;
    NewLevel(base, "", "", 3);
    S.Lev->_DataFile = path + levelFile;
    if (!DoFile(S, *S.Lev, path + levelFile)) S.E.sys->Log("LoadLevel: " + path + levelFile + " cannot be read");
    // An empty or cut-off level file names no map: the player is told, as for a missing level.
    if (S.Lev->Map.empty()) S.E.console->AddMessage("Level '" + name + "' has no map!!!");
    RunLevelScript(name);
    S.E.gmenu->LoadingProgress();
    S.LevelGlobals[base] = S.Lev;

    // The level's own templates lie in its own folder, whatever its level file is called.
    PreloadTemplates(S, S.Classes, path + "Templates", true, &S.TemplatesPaths);
    S.GObjects.Reserve(static_cast<std::size_t>(steps) + 16);
    LoadObjectFiles(*this, S, objectFiles, [this](const ObjectFile& f, std::string& buffer) {
        return LoadObjectFile(*f.dir, f.folder, f.file, buffer);
    });

    S.E.world->LateVBsBegin();
    S.Lev->Apply();
    if (!S.Cache.PrecacheDisabled) {
        S.Cache.PrecacheLevel(name);
        if (S.Lev->Hooks->OnPrecache) S.Lev->Hooks->OnPrecache(*S.Lev, S.Cache);
        PrecacheTemplates(S);
    }

    if (name.rfind("C6L", 0) == 0) S.Lev->AddOn = true;
    AddOn = S.Lev->AddOn;
    S.Levels = AddOn ? &LevelsAddOn() : &LevelsMain();

    std::vector<CObject*> precacheOnly;
    S.GObjects.Elements([&](CObject& o) {
        if (IsTrue(o.GetField("_DeleteAfterCache"))) precacheOnly.push_back(&o);
    });
    for (CObject* o : precacheOnly) S.GObjects.ToKill(o);
    S.GObjects.DeleteKilled();
    S.GObjects.Apply();
    S.E.world->LateVBsEnd();

    SetupMapEntities(path);

    S.E.gmenu->ActivateLoadingScreen(false, CurrLevel, std::nullopt, name);
    S.GObjects.AfterLoad();
    ApplySettings();

    if (!dedicated) {
        S.E.editor->OnMsg("SelectObject", S.Lev->_Name);
        S.EditorHooks->SelObj.reset();
        S.EditorHooks->ToSelObj.reset();
        S.Hud.Enabled = true;
    }
    S.E.world->UpdateAllEntities();

    // The whole-level cards come first: the gold total carries their factor.
    if (Difficulty > 0) EnableSilverCards();
    CountMoneyAndActorsOnLevel();
    ResetGoldenCardsVars();

    LevelTime = 0;
    LevelStarted = true;
    if (single) {
        S.E.physics->WarmUp(10);
        GameInProgress = true;
    } else {
        GameInProgress = false;
    }
    GoldenCardsUseCount = 0;
    S.PX = S.Lev->Pos.x;
    S.PY = S.Lev->Pos.y;
    S.PZ = S.Lev->Pos.z;

    if (auto fade = S.Templates.CloneTemplate("FadeInOut.CProcess")) {
        if (auto* f = dynamic_cast<FadeInOut*>(fade.get())) f->New(true, 2);
        S.AddObject(std::move(fade), 1, {}, {}, true);
    }

    S.Lev->StartMusic();
    std::vector<CSound*> sounds;
    S.GObjects.Elements([&](CObject& o) {
        if (o._Class != "CSound") return;
        if (auto* snd = dynamic_cast<CSound*>(&o)) sounds.push_back(snd);
    });
    for (CSound* snd : sounds) snd->Play(true);
    if (single && !S.EditorHooks->Enabled) S.E.sound->Play2D("misc/startlevel", 100, true);

    // The expansion's cards have no effect in a base-campaign level and are unplaced for good.
    if (!AddOn) {
        for (std::size_t i = 24; i < 34; ++i) CardsSelected[i] = false;
        ResetSilverCardsVarsVAEL();
    }
    ResetTimer();
    S.E.inp->Reset();
    if (GMode == GModes::MultiplayerClient) {
        WaitForServer = true;
        S.E.world->SetGameVisible(false);
    } else if (single) {
        S.E.world->SetGameVisible(true);
    }
    _BlockedPlay.reset();
    if (single) S.E.world->ApplyTweaks();
    Print(">> Level '" + name + "' loaded!");
    S.E.r3d->KeepDecals(Cheat_KeepDecals);
    return std::nullopt;
}

void CGame::RunLevelScript(const std::string& folder) {
    S.Lev->BindScript(S.LevelScripts.Find(folder));
}

void CGame::LoadObjectsDirectory(const std::string& path) {
    LoadObjectFiles(*this, S, ListObjectFiles(*S.E.fs, path), [this](const ObjectFile& f, std::string& buffer) {
        return LoadObjectFile(*f.dir, f.folder, f.file, buffer);
    });
}

std::unique_ptr<CObject> CGame::LoadObjectFile(const ListedFolder& folder, const std::string& path,
                                               const std::string& file, std::string& buffer) {
    auto obj = LoadObj(S, S.Classes, folder, path, file, buffer);
    if (!obj || !KeptByModeRules(*obj)) return nullptr;
    return obj;
}

bool CGame::KeptByModeRules(CObject& obj) {
    const bool fx = IsFxObject(obj._Class);
    if (S.E.sys->IsDedicatedServer() && fx) return false;
    if (GMode == GModes::MultiplayerClient) {
        // A client keeps what it shows; the rest is loaded only to be precached.
        const bool shown =
            obj.BaseObj == "Teleport.CBox" || obj._Class == "CArea" || fx || IsTrue(obj.GetField("VisibleOnMPClient"));
        if (!shown) obj.SetField("_DeleteAfterCache", true);
        return true;
    }
    if (IsServer()) {
        const Value& mode = S.Cfg.Get("GameMode");
        if (mode.AsString() == "Voosh" && IsTrue(obj.GetField("DisabledInVoosh"))) return false;
        if (mode.AsString() != "The Light Bearer" && IsTrue(obj.GetField("LightBearerOnly"))) return false;
        // Only a setting that says false drops them; without one the server keeps them.
        const Value powerups = S.Cfg.Get("Powerups");
        if (powerups.IsBool() && !powerups.AsBool() && IsTrue(obj.GetField("PowerUp"))) return false;
    }
    return true;
}

void CGame::SetupMapEntities(const std::string& path) {
    const std::string folder = path + "MapEntities";
    for (const std::string& file : S.E.fs->FindFiles(folder, "*.E*", false)) {
        auto parsed = ParseFileName(file);
        if (!parsed) continue;
        auto obj = S.EntityClasses.Make(parsed->cls);
        if (!obj) {
            S.E.sys->Log("SetupMapEntities: " + folder + "/" + file + ": no entity class " + parsed->cls + "; skipped");
            continue;
        }
        obj->SetContext(&S);
        if (!DoFile(S, *obj, folder + "/" + file)) {
            S.E.sys->Log("SetupMapEntities: " + folder + "/" + file + " cannot be read; skipped");
            continue;
        }
        obj->_Name = parsed->base;
        obj->_Entity = S.E.world->FindEntityByName(parsed->base);
        obj->Apply();
        if (S.Lev) S.Lev->MapEntities.push_back(std::move(obj));
    }
}

int CGame::CountLevelElems(const std::string& name) {
    if (LevelFiles(S, name).empty()) return 0;
    const std::string path = LevelFolder(name);
    return 1 + CountTemplates(path + "Templates") + CountObjectsDirectory(path);
}

int CGame::CountTemplates(const std::string& folder) {
    // Folders nest without end only through links; the walk stops deep down.
    struct Walk {
        FS& fs;
        int operator()(const std::string& f, int depth) const {
            int n = static_cast<int>(fs.FindFiles(f, "*.C*", false).size());
            if (depth >= kMaxFolderDepth) return n;
            for (const std::string& sub : fs.FindFiles(f, "*.*", true)) n += (*this)(f + "/" + sub, depth + 1);
            return n;
        }
    };
    return Walk{*S.E.fs}(folder, 0);
}

int CGame::CountObjectsDirectory(const std::string& path) {
    const bool client = GMode == GModes::MultiplayerClient;
    const bool dedicated = S.E.sys->IsDedicatedServer() || GMode == GModes::DedicatedServer;
    return CountObjectFiles(ListObjectFiles(*S.E.fs, path), client, dedicated);
}

double Game_GetLevelMapSize(Session& S, const std::string& name) {
    if (!IsLevelFolderName(name)) return 0;
    CLevel probe;
    probe.SetContext(&S);
    probe.Map.clear();
    if (!DoFile(S, probe, LevelFolder(name) + name + ".CLevel") || probe.Map.empty()) return 0;
    const auto size = S.E.fs->GetSize("../Data/Maps/" + probe.Map);
    return size ? static_cast<double>(*size) : 0;
}

}  // namespace grim

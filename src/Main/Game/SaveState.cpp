// The game's side of save games: its version, its own records, the level a save plays on, and
// what the objects do again once a load set their fields back.
#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Classes/CWeapon/CWeapon.h"
#include "Main/Definitions.h"
#include "Main/Session.h"
#include "stock/DataFiles.h"

namespace grim {

std::string Session::SaveVersion() const {
    return std::string(GV_VERSION);
}

void Session::SaveRecords(SaveData& save) const {
    if (Lev) {
        save.level = Lev->_Name;
        save.records["Lev"] = SavedFieldsOf(*Lev);
    }
    SavedFields& game = save.records["Game"];
    for (const auto& f : CGame::Fields().Fields()) game.emplace_back(f.name, f.get(Game));
}

bool Session::CanRestore(const SaveData& save, std::string& why) const {
    const std::string& name = save.level;
    if ((Lev ? Lev->_Name : std::string()) == name) return true;  // the level in play: nothing to load
    if (name.empty() || !IsSafePathPart(name) || name == "." ||
        !E.fs->Exists("../Data/Levels/" + name + "/" + name + ".CLevel"))
        return why = "its level " + name + " is not in the data folder", false;
    return true;
}

void Session::BeforeRestore(const SaveData& save) {
    if (Lev && Lev->_Name == save.level) return;
    if (Game.LoadLevel(save.level)) return;
    Game.OnPlay(false);  // play goes on from the save, not from the level's start
}

void Session::AfterRestore(const SaveData& save) {
    const auto warn = [this](const std::string& record, const std::string& field) {
        E.sys->Log("SaveGame: " + record + "." + field + " was not taken back");
    };
    if (auto it = save.records.find("Game"); it != save.records.end()) {
        for (const auto& [name, v] : it->second)
            if (!CGame::Fields().Set(Game, name, v)) warn("Game", name);
    }
    if (auto it = save.records.find("Lev"); Lev && it != save.records.end()) {
        for (const auto& [name, v] : it->second)
            if (name != "_Name" && !Lev->SetField(name, v)) warn("Lev", name);
    }
    // The engine's entities stand where the actors' saved positions say, and each actor restores
    // what the fields alone do not bring back (goals, looks, burning).
    std::vector<Ref<CActor>> actors;
    GObjects.Actors([&](CObject& o) { actors.emplace_back(&static_cast<CActor&>(o)); });
    for (const Ref<CActor>& r : actors) {
        CActor* a = r.get();
        if (!a) continue;
        if (a->_Entity != NoEntity) E.entity->SetPosition(a->_Entity, a->Pos);
        a->RestoreFromSave();
    }
    if (CPlayer* p = Player.get()) {
        for (auto& [slot, w] : p->Weapons)
            if (w) w->RestoreFromSave();
    }
    // The level rebuilds the world state its fields alone do not bring back.
    if (std::shared_ptr<CLevel> lev = Lev; lev && lev->Hooks->RestoreFromSave) lev->Hooks->RestoreFromSave(*lev);
}

}  // namespace grim

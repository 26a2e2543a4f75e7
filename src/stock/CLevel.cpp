// CLevel: the stock level class's fields, map and music.
#include "stock/CLevel.h"

#include "stock/StockContext.h"

namespace grim {

CLevel::CLevel() {
    _Class = "CLevel";
    BaseObj = "CLevel";
}

const LevelHooks& NoLevelHooks() {
    static const LevelHooks none;
    return none;
}

std::unique_ptr<CLevel> CLevel::New(std::string map, std::string wpm, double scale) {
    auto l = std::make_unique<CLevel>();
    l->Map = std::move(map);
    l->Wpm = std::move(wpm);
    l->Scale = scale;
    return l;
}

void CLevel::DeclareFields(FieldList<CLevel>& f) {
    f.Add("Map", &CLevel::Map)
        .Add("Wpm", &CLevel::Wpm)
        .Add("Scale", &CLevel::Scale)
        .Add("Pos", &CLevel::Pos)
        .Add("AddOn", &CLevel::AddOn)
        .Add("Actions", &CLevel::Actions)
        .Add("PlayerLightTemplate", &CLevel::PlayerLightTemplate)
        .Add("Music", &CLevel::Music)
        .Add("AI_walkUp", &CLevel::AI_walkUp);
}

std::vector<std::pair<std::string, Value>> CLevel::DataFields() const {
    std::vector<std::pair<std::string, Value>> out;
    for (const ObjectField& f : StaticInfo().fields) {
        Value v = f.get(*this);
        if (!v.IsNil()) out.emplace_back(f.name, std::move(v));
    }
    for (const auto& [k, v] : Bag()) out.emplace_back(k, v);
    return out;
}

void CLevel::Apply() {
    if (!HasContext()) return;
    const std::string path = Map.empty() ? std::string() : "../Data/Maps/" + Map;
    if (!Ctx().E.world->LoadMap(path)) Ctx().E.sys->Log("CLevel: no map " + path);
}

void CLevel::StartMusic() {
    if (musicPlaying_ || !Music || Music->empty() || !HasContext()) return;
    Ctx().E.sound->Play2D(*Music, 100, false);
    musicPlaying_ = true;
}

}  // namespace grim

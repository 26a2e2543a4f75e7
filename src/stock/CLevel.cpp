// CLevel: the stock level class's fields, map and music.
#include "stock/CLevel.h"

#include "stock/StockContext.h"

namespace grim {

CLevel::CLevel() {
    _Class = "CLevel";
    BaseObj = "CLevel";
}

CLevel::CLevel(const CLevel& o)
    : CObject(o),
      Map(o.Map),
      Wpm(o.Wpm),
      Scale(o.Scale),
      Pos(o.Pos),
      AddOn(o.AddOn),
      Actions(o.Actions.DeepCopy()),
      PlayerLightTemplate(o.PlayerLightTemplate),
      Music(o.Music),
      Hooks(o.Hooks) {}  // a copy shares no map entities and no flashlight

std::unique_ptr<CLevel> CLevel::New(std::string map, std::string wpm, double scale) {
    auto l = std::make_unique<CLevel>();
    l->Map = std::move(map);
    l->Wpm = std::move(wpm);
    l->Scale = scale;
    return l;
}

const FieldTable<CLevel>& CLevel::Fields() {
    static const FieldTable<CLevel> table = [] {
        FieldTable<CLevel> t;
        t.Add("Map", &CLevel::Map)
            .Add("Wpm", &CLevel::Wpm)
            .Add("Scale", &CLevel::Scale)
            .Add("Pos", &CLevel::Pos)
            .Add("AddOn", &CLevel::AddOn)
            .Add("Actions", &CLevel::Actions)
            .Add("PlayerLightTemplate", &CLevel::PlayerLightTemplate)
            .Add("Music", &CLevel::Music);
        return t;
    }();
    return table;
}

Value CLevel::GetField(std::string_view name) const {
    if (auto v = Fields().Get(*this, name)) return *v;
    return CObject::GetField(name);
}

void CLevel::SetField(std::string_view name, const Value& v) {
    if (Fields().Find(name)) {
        if (!Fields().Set(*this, name, v) && HasContext())
            Ctx().E.sys->Log("CLevel: " + std::string(name) + " takes no " + v.TypeName() + "; kept as it was");
        return;
    }
    CObject::SetField(name, v);
}

std::vector<std::pair<std::string, Value>> CLevel::DataFields() const {
    std::vector<std::pair<std::string, Value>> out;
    for (const auto& f : Fields().Fields()) {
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

void CLevel::OnPlay(bool) {
    StartMusic();
}

}  // namespace grim

// CItem's look: the specular and refraction values of a model item's materials, and the detail,
// cube and normal maps of a mesh item (and of the parts it breaks into), which default to the
// level's own maps.
#include <cmath>

#include "Classes/CItem/CItem.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

bool IsModel(const CItem& item) {
    return item.Model && !item.Model->empty();
}

// A texture of a record: a text, or a record's `Tex`; empty for anything else.
std::string TextureOf(const Value& v) {
    if (v.IsString()) return v.AsString();
    const Table* t = v.AsTable();
    return t && t->Get("Tex").IsString() ? t->Get("Tex").AsString() : std::string();
}

double Factor(const Table* t, const char* key, GameContext& S, const std::string& who) {
    const Value& v = t ? t->Get(key) : NilValue();
    if (v.IsNil()) return 1;
    if (v.IsNumber() && std::isfinite(v.AsNumber())) return v.AsNumber();
    S.E.sys->Log(who + ": " + key + " is no finite number; 1 is taken\n");
    return 1;
}

// The map's texture: the level's when the record's flag says so, else the record's own.
std::string MapTexture(const Value& map, const char* flag, const Value& levelMap) {
    const Table* t = map.AsTable();
    return t && t->Get(flag).Truthy() ? TextureOf(levelMap) : TextureOf(map);
}

}  // namespace

void CItem::ApplySpecular(const std::map<std::string, std::array<double, 4>, std::less<>>* other) {
    if (!HasContext() || _Entity == NoEntity || !IsModel(*this)) return;
    MDL& mdl = *S().E.mdl;
    mdl.ResetMaterialSpecular(_Entity);
    for (const auto& [material, values] : other ? *other : sub_->common->Specular)
        mdl.SetMaterialSpecular(_Entity, material, values);
}

void CItem::ApplyFresnel(const std::map<std::string, FresnelDefinition, std::less<>>* other) {
    if (!HasContext() || _Entity == NoEntity || !IsModel(*this)) return;
    MDL& mdl = *S().E.mdl;
    for (const auto& [material, f] : other ? *other : sub_->common->RefractFresnel)
        mdl.SetMaterialRefractFresnel(_Entity, material, f.Refract, f.Fresnel, f.ReflTint, f.RefrTint);
}

void CItem_ApplyTextures(GameContext& S, EntityHandle e, const CItem& obj) {
    const Table* detail = obj.DetailMap.AsTable();
    if (IsModel(obj) || !detail || !S.E.mesh || !S.E.entity->Exists(e)) return;
    const CLevel* lev = S.Lev.get();
    const Value levDetail = lev ? lev->GetField("DetailMap") : Value();
    const std::string who = obj._Name.empty() ? obj.BaseObj : obj._Name;
    const double k = Factor(detail, "TileMultiplier", S, who);
    const double tileU = Factor(levDetail.AsTable(), "TileU", S, "the level's DetailMap") * k;
    const double tileV = Factor(levDetail.AsTable(), "TileV", S, "the level's DetailMap") * k;
    // Two finite factors may still multiply past what a tiling can be.
    const bool tiled = std::isfinite(tileU) && std::isfinite(tileV);
    if (!tiled) S.E.sys->Log(who + ": the detail tiling is too large; 1 is taken\n");
    MESH& mesh = *S.E.mesh;
    mesh.SetDetailMap(e, MapTexture(obj.DetailMap, "DefaultDetailTex", levDetail), tiled ? tileU : 1,
                      tiled ? tileV : 1);
    mesh.SetCubeMap(e, MapTexture(obj.CubeMap, "DefaultCubeTex", lev ? lev->GetField("CubeMap") : Value()));
    mesh.SetNormalMap(e, MapTexture(obj.NormalMap, "DefaultNormalTex", lev ? lev->GetField("NormalMap") : Value()));
}

}  // namespace grim

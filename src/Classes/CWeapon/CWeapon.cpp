// CWeapon: the view model's entity and the weapon's fields by name.
#include "Classes/CWeapon/CWeapon.h"

#include "Main/Definitions.h"
#include "stock/Fields.h"
#include "stock/StockContext.h"

namespace grim {

namespace {
const FieldTable<CWeapon>& WeaponFields() {
    static const FieldTable<CWeapon> table = [] {
        FieldTable<CWeapon> t;
        t.Add("Model", &CWeapon::Model)
            .Add("Scale", &CWeapon::Scale)
            .Add("ShotTimeOut", &CWeapon::ShotTimeOut)
            .Add("_ActionState", &CWeapon::_ActionState)
            .Add("_fire", &CWeapon::_fire)
            .Add("_altfire", &CWeapon::_altfire)
            .Add("_combo", &CWeapon::_combo)
            .Add("_zoom", &CWeapon::_zoom)
            .Add("_lastTime", &CWeapon::_lastTime);
        return t;
    }();
    return table;
}
}  // namespace

Value CWeapon::GetField(std::string_view name) const {
    if (auto v = WeaponFields().Get(*this, name)) return *v;
    return CObject::GetField(name);
}

void CWeapon::SetField(std::string_view name, const Value& v) {
    if (WeaponFields().Find(name)) {
        WeaponFields().Set(*this, name, v);
        return;
    }
    CObject::SetField(name, v);
}

void CWeapon::Apply(const CWeapon* previous, bool showModel) {
    if (!HasContext()) return;
    if (previous && previous->Model == Model && _Entity != NoEntity) return;
    ENTITY& ent = *Ctx().E.entity;
    if (_Entity != NoEntity) ent.Release(_Entity);
    _Entity = ent.Create(ETypes::Model, Model);
    ent.SetScale(_Entity, Scale / 10);
    ent.EnableGunPass(_Entity, true);
    if (OnCreateEntity) OnCreateEntity(*this);
    ent.EnableDraw(_Entity, showModel);
}

void CWeapon::Delete() {
    if (_Entity != NoEntity && OnReleaseEntity) OnReleaseEntity(*this);
    if (_Entity != NoEntity && HasContext()) Ctx().E.entity->Release(_Entity);
    _Entity = NoEntity;
    CObject::Delete();
}

}  // namespace grim

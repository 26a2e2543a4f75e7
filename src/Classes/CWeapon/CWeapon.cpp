// CWeapon: the view model's entity and the weapon's fields by name.
#include "Classes/CWeapon/CWeapon.h"

#include "Main/Definitions.h"
#include "stock/Fields.h"
#include "stock/StockContext.h"

namespace grim {

void CWeapon::DeclareFields(FieldList<CWeapon>& f) {
    f.Add("Model", &CWeapon::Model)
        .Add("Scale", &CWeapon::Scale)
        .Add("ShotTimeOut", &CWeapon::ShotTimeOut)
        .Add("_ActionState", &CWeapon::_ActionState)
        .Add("_fire", &CWeapon::_fire)
        .Add("_altfire", &CWeapon::_altfire)
        .Add("_combo", &CWeapon::_combo)
        .Add("_zoom", &CWeapon::_zoom)
        .Add("_lastTime", &CWeapon::_lastTime);
}

void CWeapon::Apply(const CWeapon* previous, bool showModel) {
    if (!HasContext()) return;
    if (previous && previous->Model == Model && _Entity != NoEntity) return;
    ENTITY& ent = *Ctx().E.entity;
    if (_Entity != NoEntity) ent.Release(_Entity);
    _Entity = ent.Create(ETypes::Model, Model);
    ent.SetScale(_Entity, Scale / 10);
    ent.EnableGunPass(_Entity, true);
    if (auto hook = WeaponHooks().OnCreateEntity) hook(*this);
    ent.EnableDraw(_Entity, showModel);
}

void CWeapon::Delete() {
    if (auto hook = WeaponHooks().OnReleaseEntity; hook && _Entity != NoEntity) hook(*this);
    if (_Entity != NoEntity && HasContext()) Ctx().E.entity->Release(_Entity);
    _Entity = NoEntity;
    CObject::Delete();
}

}  // namespace grim

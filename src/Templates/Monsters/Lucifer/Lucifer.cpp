// Lucifer's fields, his aura and his share of the boss bar: see Lucifer.h.
#include "Templates/Monsters/Lucifer/Lucifer.h"

#include <algorithm>

#include "Main/GameContext.h"

namespace grim {

void Lucifer::DeclareFields(FieldList<Lucifer>& f) {
    f.Add("_MegaBossHealthMax", &Lucifer::_MegaBossHealthMax)
        .Add("_ABdo", &Lucifer::_ABdo)
        .Add("AuraFX", &Lucifer::AuraFX)
        .Custom(
            "_sword",
            [](const Lucifer& l) {
                // The sword is written out by its name, and as nil when the reference holds
                // nothing.
                const CObject* s = l._sword.get();
                return s ? Value(s->_Name) : Value();
            },
            [](Lucifer& l, const Value& v) {
                if (v.IsNil()) {
                    l._sword.reset();
                    return true;
                }
                // A name can only be resolved through the object registry, so a text is refused
                // while he has no context. A name that finds no object is accepted and leaves the
                // reference empty.
                if (!v.IsString() || !l.HasContext()) return false;
                // A sword is a thing: an actor named here is refused.
                CObject* s = l.Ctx().GObjects.Find(v.AsString());
                if (s && s->IsActor()) return false;
                l._sword = Ref<CObject>(s);
                return true;
            });
}

void Lucifer::CustomUpdate() {
    if (!HasContext()) return;
    CGame& game = GameCtx(*this).Game;
    // The bar is left alone until its maximum is set, and also while his brain is off.
    if (!game.MegaBossHealthMax || !AIenabled) return;
    // Health below 0 is shown as 0, and once `_died` is set the bar reads 0 whatever Health holds.
    game.MegaBossHealth = _died ? 0.0 : std::max(0.0, Health);
}

void Lucifer::BindParticles() {
    if (!HasContext() || _Entity == NoEntity || AuraFX.empty()) return;
    ENTITY& ent = *Ctx().E.entity;
    // A kept handle counts only while its entity still exists; an aura that has ended by itself is
    // replaced by a new one.
    if (_aura != NoEntity && ent.Exists(_aura)) return;
    _aura = Ctx().AddPFX(AuraFX, 1, ent.GetPosition(_Entity));
    if (_aura != NoEntity) ent.RegisterChild(_Entity, _aura, false, -1);
}

void Lucifer::UnBindParticles() {
    if (_aura == NoEntity) return;
    if (HasContext()) Ctx().E.entity->Release(_aura);
    // Forgetting the handle lets a later BindParticles make a new aura, and makes a second call,
    // such as the one from CustomDelete, return at once.
    _aura = NoEntity;
}

}  // namespace grim

// Lucifer: the project's own final boss of the last level, written to the fields and operations
// that the level's script uses. He is a monster with a brain; the level wakes him at each Lucifer
// phase and puts him to sleep at its end. While the boss bar shows his maximum, each step he
// keeps its current value at his health. `BindParticles` puts his aura (`AuraFX` of his data) on
// his body, `UnBindParticles` takes it off; his sword (`_sword`) is an object of his.
#pragma once

#include <string>

#include "Classes/CActor/CActor.h"

namespace grim {

class Lucifer : public Derived<Lucifer, CActor> {
public:
    static void DeclareFields(FieldList<Lucifer>& f);
    static void DeclareMethods(MethodList<Lucifer>& m) {
        m.Add("BindParticles", [](Lucifer& l, std::span<const Value>) {
             l.BindParticles();
         }).Add("UnBindParticles", [](Lucifer& l, std::span<const Value>) { l.UnBindParticles(); });
    }
    static void DeclareHooks(HookList<Lucifer>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Lucifer::OnInitTemplate)
            .Add(&CActorHooks::CustomUpdate, &Lucifer::CustomUpdate)
            .Add(&CActorHooks::CustomDelete, &Lucifer::UnBindParticles);
    }
    void OnInitTemplate() { SetAIBrain(); }
    void CustomUpdate();
    // Once each: a second bind keeps the one aura, an unbind without one does nothing.
    void BindParticles();
    void UnBindParticles();

    double _MegaBossHealthMax = 3000;
    bool _ABdo = false;
    Ref<CObject> _sword;
    std::string AuraFX = "lucifer_aura";
    EntityHandle _aura = NoEntity;
};

}  // namespace grim

// CryptGhoul: the class of the crypt ghoul's template, and the form of every monster's class. A
// monster is its data file (LScripts/Templates/NAME.CActor), one class like this one and one line
// in the table of template classes (Templates/TemplateClasses.cpp). The class lists the fields
// of its own in `DeclareFields`, binds its hooks in `DeclareHooks` and names the methods that its
// animation events call (an attack, say) in `DeclareMethods`, reading their arguments with
// `EventArgs`; stock/Kit.h gives it vectors and the stock random draws.
// The ghoul's data says all else: its class only gives each ghoul its brain when it is loaded,
// so that its sight, watchdogs and drawn speeds work as for every monster.
#pragma once

#include "Classes/CActor/CActor.h"

namespace grim {

class CryptGhoul : public Derived<CryptGhoul, CActor> {
public:
    static void DeclareHooks(HookList<CryptGhoul>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &CryptGhoul::OnInitTemplate);
    }
    void OnInitTemplate();
};

}  // namespace grim

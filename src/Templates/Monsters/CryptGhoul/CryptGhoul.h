// CryptGhoul: the class of the crypt ghoul's template. Its data (LScripts/Templates/
// CryptGhoul.CActor) says all else; the class only gives each ghoul its brain when it is loaded,
// so that its sight, watchdogs and drawn speeds work as for every monster.
#pragma once

#include "Classes/CActor/CActor.h"

namespace grim {

class CryptGhoul : public Derived<CryptGhoul, CActor> {
public:
    void OnInitTemplate();
};

}  // namespace grim

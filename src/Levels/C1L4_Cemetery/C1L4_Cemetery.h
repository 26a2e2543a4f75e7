// The script of the cemetery, the campaign's first level: the starting kit of a new campaign.
#pragma once

#include "stock/CLevel.h"

namespace grim {

// The script: its hooks are the functions it declares.
struct C1L4_Cemetery {
    static void OnPlay(CLevel& lev, bool firstTime);
    static void DeclareHooks(HookList<C1L4_Cemetery, LevelHooks>& h) {
        h.Add(&LevelHooks::OnPlay, &C1L4_Cemetery::OnPlay);
    }
};

}  // namespace grim

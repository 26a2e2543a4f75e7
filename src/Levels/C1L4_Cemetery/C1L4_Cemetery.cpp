// The cemetery's script. A campaign starts here, so its first start of play hands the player the
// starting kit: the slot-1 weapon alone, no ammunition, and ordinary health.
#include "Levels/C1L4_Cemetery/C1L4_Cemetery.h"

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"

namespace grim {

namespace {
constexpr double kStartHealth = 100;
}  // namespace

void C1L4_Cemetery::OnPlay(CLevel& lev, bool firstTime) {
    if (!firstTime || !lev.HasContext()) return;
    CPlayer* p = GameCtx(lev).Player.get();
    if (!p) return;
    p->EnabledWeapons = {{1, "GrimVane"}};
    p->Ammo = CPlayer::s_SubClass().MPAmmo;  // every kind, all empty
    p->Health = kStartHealth;
}

}  // namespace grim

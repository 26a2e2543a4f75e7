// The installation steps that are not built yet: each does nothing.
#include "port/PortSteps.h"

#include "port/PortMenu.h"

namespace grim {

void InstallCardResetHook(Session&, CPortMenu&) {}
void InstallHitBlur(Session&, CPortMenu&) {}
void InstallHudFitting(Session&, CPortMenu&) {}
void InstallJoinWraps(Session&, CPortMenu&) {}
void InstallGameHooks(Session&, CPortMenu&) {}

void CPortMenu::Rejoin() {}

}  // namespace grim

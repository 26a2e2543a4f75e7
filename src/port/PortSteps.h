// The installation steps of the port layer that its game hooks, hit-blur switch and HUD fitting
// provide; the installation calls each at its place in the sequence.
#pragma once

namespace grim {

class CPortMenu;
class Session;

// The card reset hook: only when the gameplay fix group is on.
void InstallCardResetHook(Session& S, CPortMenu& port);
// The hit-blur switch (the world proxy over cloned hit processes); its checkbox is the option
// screens'.
void InstallHitBlur(Session& S, CPortMenu& port);
// The widescreen HUD fitting.
void InstallHudFitting(Session& S, CPortMenu& port);
// The wraps of the multiplayer error callback and of JoinServer.
void InstallJoinWraps(Session& S, CPortMenu& port);
// The wraps of Game's Tick and of Game_GC.
void InstallGameHooks(Session& S, CPortMenu& port);

}  // namespace grim

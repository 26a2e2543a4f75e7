// The tower level's music: the first play loads the fight's two music streams from the level's
// data (`Music1stPhase` plays at once at the ambient volume, `Music2ndPhase` waits at volume 0
// until the boss comes down to the tower).
#pragma once

namespace grim {

class CLevel;

// A stream the level does not name is logged and left empty; the fight goes on without it.
void AlastorMusicFirstPlay(CLevel& lev);

}  // namespace grim

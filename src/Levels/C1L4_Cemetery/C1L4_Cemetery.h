// The script of the cemetery, the campaign's first level: the starting kit of a new campaign.
#pragma once

namespace grim {

class CLevel;
class Session;

// Gives the level object the cemetery's hooks.
void AttachC1L4_Cemetery(Session& s, CLevel& lev);

}  // namespace grim

// CGrimMenu: the menu module's record, with what the game core and the level load use of it: the
// movies' sound tracks, the menu's way of loading a level and the start of a new campaign.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace grim {

class Session;

class CGrimMenu {
public:
    explicit CGrimMenu(Session& s) : S(s) {}

    // Languages with a movie sound track, in track order.
    static constexpr std::array<std::string_view, 6> movSndTracks = {"english", "french",  "german",
                                                                     "italian", "russian", "spanish"};

    // Switches the menu off, hides the pointer, names the level object after the folder and asks
    // the engine to reload, which loads the level through Game:LoadLevel and Game:OnPlay.
    void LoadLevel(const std::string& folder);
    // Starts a new campaign at a difficulty (0 to 3): statistics cleared, cheats off, the game in
    // progress and no level started; then the map. Another difficulty is refused.
    void SelectDifficulty(int difficulty);

    Session& S;
    // The track, counted from 0 in movSndTracks, that movies play with.
    int movSndTrack = 0;
};

}  // namespace grim

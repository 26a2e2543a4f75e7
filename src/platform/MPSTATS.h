// MPSTATS: the engine's multiplayer score table.
#pragma once

#include <string>

namespace grim {

class MPSTATS {
public:
    virtual ~MPSTATS() = default;
    // Empties the score table.
    virtual void ClearAll() = 0;
    virtual void Hide() = 0;
    // One client's row of the table, as the statistics record holds it.
    struct Row {
        int ClientID = 0;
        std::string Name;
        double Score = 0, Kills = 0, Deaths = 0, Ping = 0, PacketLoss = 0;
        int Team = 0, State = 0, Spectator = 0;
    };
    // Sets the row of the client, adding it when the table has none.
    virtual void Update(const Row& row) = 0;
};

}  // namespace grim

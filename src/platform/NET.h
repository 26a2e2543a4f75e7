// NET: the multiplayer game's connection. This machine's client id, messages to and from the
// other machines (queued by the engine and handed to the layer at the start of the receiver's
// next Game_Tick, in send order), each client's input carried to the server, the network ids
// that name a synchronised entity on every machine, and network recordings.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/Types.h"

namespace grim {

// Client ids are bytes: 255 is the server (and the single-game player), 250 names no player.
inline constexpr std::uint8_t kNetServerID = 255;
inline constexpr std::uint8_t kNetNoPlayer = 250;
// A network id of 0 names no entity.
using NetworkID = std::uint32_t;
inline constexpr NetworkID NoNetworkID = 0;

// A client's input of one frame as the engine carries it: the action mask and the two view
// angles quantised to 0..65535 (over a full turn and over a half turn). `clientID` is the id the
// message names; the connection that brought it is passed beside it.
struct NetInput {
    std::uint8_t clientID = kNetNoPlayer;
    std::uint32_t action = 0;
    std::uint16_t h = 0, v = 0;
};

class NET {
public:
    // The layer's entries for what arrives: a message, and (on the server) a client's input;
    // `from` is the id of the connection it came by.
    struct Handlers {
        std::function<void(std::uint8_t from, std::span<const std::uint8_t> message)> message;
        std::function<void(std::uint8_t from, const NetInput& input)> input;
    };
    virtual ~NET() = default;
    virtual void SetHandlers(Handlers handlers) = 0;
    // True while this machine is a server or client of a network game.
    virtual bool IsConnected() const = 0;
    // 255 on the server and with no network game; a client's own id otherwise.
    virtual std::uint8_t GetClientID() const = 0;
    // The packet loss of a client's connection, in percent.
    virtual double GetClientPacketLoss(std::uint8_t clientID) const = 0;
    // The ids of the connected clients (on the server), in the order they joined.
    virtual std::span<const std::uint8_t> GetClients() const = 0;
    // Queues a message for one machine (a client id, or 255 for the server). An unreliable
    // message may be lost on the way; a reliable one never is. False when it cannot be sent
    // (no such connection, or the receiver's queue from this machine is full).
    virtual bool Send(std::uint8_t to, std::span<const std::uint8_t> message, bool reliable) = 0;
    // The network id of an entity; on the server an entity without one is given a new one, on a
    // client it is 0 until BindNetworkID.
    virtual NetworkID GetNetworkID(EntityHandle e) = 0;
    // This machine's entity of a network id; NoEntity when none is bound to it.
    virtual EntityHandle GetEntityByNetworkID(NetworkID id) const = 0;
    // Binds this machine's copy of a synchronised entity to the server's network id.
    virtual void BindNetworkID(EntityHandle e, NetworkID id) = 0;
    // True while a network recording plays.
    virtual bool IsPlayingRecording() const = 0;
    // Leaves the network game (a client leaves its server).
    virtual void Disconnect() = 0;
    // Has the server load a map for its game.
    virtual void LoadMapOnServer(const std::string& map) = 0;
    // ---- the console's administration and netcode calls ----
    // Whether a client watches; SetSpectator switches this machine's view of it.
    virtual bool IsSpectator(std::uint8_t clientID) const = 0;
    virtual void SetSpectator(std::uint8_t clientID, bool on) = 0;
    // On the server: drops a client's connection; bans its address from joining again.
    virtual void DisconnectClient(std::uint8_t clientID) = 0;
    virtual void BanClient(std::uint8_t clientID) = 0;
    // True when the engine runs its newer network code.
    virtual bool IsNewNetcode() const = 0;
    // The old netcode's statistics text of a client: the last 5 seconds, or the whole connection.
    virtual std::string GetClientStats(std::uint8_t clientID, bool recent) const = 0;
    virtual void SetStatsShow(bool on) = 0;
    virtual void SetStatsNrToAvg(double n) = 0;
    virtual void SetStatsUpdateDelay(double milliseconds) = 0;
    virtual void SetServerFramerate(double fps) = 0;
    // The upstream limiter, bytes a second.
    virtual void SetClientBandwidth(double bytesPerSecond) = 0;
    virtual double GetClientBandwidth() const = 0;
    virtual void SetEnemyPredictionInterpolation(bool on) = 0;
};

}  // namespace grim

// NET of the headless engine: sessions of one process joined through a hub. The hub hands out
// client ids (1 to 249, in joining order) and carries messages between the endpoints: each
// endpoint keeps its inbox in arrival order, and its engine hands the inbox to the layer at the
// start of the next frame, before Game_Tick. Reliable messages are never lost; unreliable ones
// are lost only while a test asks for it. A client's engine sends its input (action mask and view
// angles) to the server after every Game_Tick. The server gives each synchronised entity a
// network id; clients bind their own copies to it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "headless/EntityStore.h"
#include "platform/NET.h"
#include "platform/SYSTEM.h"

namespace grim::headless {

class HeadlessNet;

class HeadlessNetHub {
public:
    static constexpr std::size_t kMaxClients = 64;
    HeadlessNetHub() = default;
    HeadlessNetHub(const HeadlessNetHub&) = delete;
    HeadlessNetHub& operator=(const HeadlessNetHub&) = delete;
    ~HeadlessNetHub();

    // The endpoint of the server; false when the hub has one already.
    bool Host(HeadlessNet& server);
    // A new client's id; 0 when the hub has no server or no room.
    std::uint8_t Join(HeadlessNet& client);
    void Leave(HeadlessNet& endpoint);
    // The endpoint of a client id or of the server (255); null when nobody has it.
    HeadlessNet* Endpoint(std::uint8_t id) const;
    std::span<const std::uint8_t> Clients() const { return ids_; }

private:
    HeadlessNet* server_ = nullptr;
    std::array<HeadlessNet*, 256> byId_{};
    std::vector<std::uint8_t> ids_;
    std::uint8_t nextId_ = 1;
};

class HeadlessNet final : public NET {
public:
    // Messages that one machine may have waiting at another before it is refused.
    static constexpr std::size_t kMaxQueuedFromOne = 4096;

    HeadlessNet(EntityStore& store, SYSTEM& system);
    ~HeadlessNet() override;

    void SetHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
    bool IsConnected() const override { return hub_ != nullptr; }
    std::uint8_t GetClientID() const override { return id_; }
    // The loss that SetPacketLoss gave a client, 0 for any other.
    double GetClientPacketLoss(std::uint8_t clientID) const override { return packetLoss_[clientID]; }
    std::span<const std::uint8_t> GetClients() const override;
    bool Send(std::uint8_t to, std::span<const std::uint8_t> message, bool reliable) override;
    NetworkID GetNetworkID(EntityHandle e) override;
    EntityHandle GetEntityByNetworkID(NetworkID id) const override;
    void BindNetworkID(EntityHandle e, NetworkID id) override;
    bool IsPlayingRecording() const override { return playingRecording_; }
    void Disconnect() override;
    void LoadMapOnServer(const std::string& map) override { mapsLoaded_.push_back(map); }
    // The maps that LoadMapOnServer was given, in order.
    const std::vector<std::string>& MapsLoaded() const { return mapsLoaded_; }
    bool IsSpectator(std::uint8_t clientID) const override { return spectators_[clientID]; }
    void SetSpectator(std::uint8_t clientID, bool on) override;
    void DisconnectClient(std::uint8_t clientID) override;
    void BanClient(std::uint8_t clientID) override;
    bool IsNewNetcode() const override { return newNetcode_; }
    std::string GetClientStats(std::uint8_t clientID, bool recent) const override;
    void SetStatsShow(bool on) override;
    void SetStatsNrToAvg(double n) override;
    void SetStatsUpdateDelay(double milliseconds) override;
    void SetServerFramerate(double fps) override;
    void SetClientBandwidth(double bytesPerSecond) override;
    double GetClientBandwidth() const override { return clientBandwidth_; }
    void SetEnemyPredictionInterpolation(bool on) override;
    // The administration and netcode calls above, each as "Name(args)", oldest first (the newest
    // kMaxCalls).
    static constexpr std::size_t kMaxCalls = 256;
    const std::vector<std::string>& Calls() const { return calls_; }
    void SetNewNetcode(bool on) { newNetcode_ = on; }

    // ---- the driver's side ----
    // Makes this endpoint the hub's server, or joins it as a client; false when refused.
    bool HostOn(HeadlessNetHub& hub);
    bool JoinOn(HeadlessNetHub& hub);
    // Hands every message and input that has arrived to the layer, in arrival order (the
    // engine's frame does it before Game_Tick). What arrives meanwhile waits for the next call.
    void Deliver();
    // A client's input of the frame, sent unreliably to the server (the engine's frame does it).
    void SendInput(std::uint32_t action, double yawRad, double pitchRad);
    // Sends input that names any client id, as a hostile client could.
    void SendInputAs(std::uint8_t clientID, std::uint32_t action, std::uint16_t h, std::uint16_t v);
    // While set, every unreliable message and input this endpoint sends is lost.
    void SetLoseUnreliable(bool on) { loseUnreliable_ = on; }
    void SetPlayingRecording(bool on) { playingRecording_ = on; }
    void SetPacketLoss(std::uint8_t clientID, double percent) { packetLoss_[clientID] = percent; }

    // What this endpoint sent, for tests and benchmarks.
    std::uint64_t BytesSent() const { return bytesSent_; }
    std::uint64_t MessagesSent() const { return messagesSent_; }
    std::uint64_t MessagesLost() const { return messagesLost_; }
    std::size_t Waiting() const { return inbox_.size(); }

private:
    struct Packet {
        std::uint8_t from = 0;
        bool isInput = false;
        NetInput input;
        std::vector<std::uint8_t> bytes;
    };
    friend class HeadlessNetHub;
    std::vector<std::string> mapsLoaded_;
    std::vector<std::string> calls_;
    std::array<bool, 256> spectators_{};
    bool newNetcode_ = true;
    double clientBandwidth_ = 0;
    void RecordCall(std::string call);
    // Takes a packet into the inbox; false when its sender has too many waiting here.
    bool Accept(Packet&& p);
    // The same for a message, its bytes copied into a buffer used before when there is one.
    bool AcceptMessage(std::uint8_t from, std::span<const std::uint8_t> message);
    void Forget(EntityHandle e);

    EntityStore& store_;
    SYSTEM& system_;
    Handlers handlers_;
    HeadlessNetHub* hub_ = nullptr;
    std::uint8_t id_ = kNetServerID;
    bool loseUnreliable_ = false, playingRecording_ = false;
    std::vector<Packet> inbox_, delivering_;
    static constexpr std::size_t kSpareBuffers = 1024;
    std::vector<std::vector<std::uint8_t>> spareBytes_;  // of delivered messages
    std::array<std::uint32_t, 256> waitingFrom_{};
    std::array<bool, 256> floodLogged_{};
    std::array<double, 256> packetLoss_{};
    std::unordered_map<EntityHandle, NetworkID> idOf_;
    std::unordered_map<NetworkID, EntityHandle> entityOf_;
    NetworkID nextNetworkID_ = 1;
    std::uint64_t bytesSent_ = 0, messagesSent_ = 0, messagesLost_ = 0;
};

}  // namespace grim::headless

// NET of the headless engine: the hub, the endpoints' queues and the network ids.
#include "headless/HeadlessNet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace grim::headless {

// Carries messages and input between endpoints of one process. Host and Join enter an endpoint in
// the hub's table under its id; Send and SendInputAs look the peer up there and append straight to
// its inbox, where the packet waits until the peer's Deliver passes it to the handlers. Hub and
// endpoint point at each other, so when either goes the other's pointer is cleared. Network ids
// live in two maps that mirror each other and must change together.
HeadlessNetHub::~HeadlessNetHub() {
    // Endpoints that outlive the hub must not reach it.
    for (HeadlessNet* e : byId_)
        if (e) e->hub_ = nullptr;
}

bool HeadlessNetHub::Host(HeadlessNet& server) {
    if (server_ || server.hub_) return false;
    server_ = &server;
    byId_[kNetServerID] = &server;
    server.hub_ = this;
    server.id_ = kNetServerID;
    return true;
}

std::uint8_t HeadlessNetHub::Join(HeadlessNet& client) {
    // The server is not in ids_, so the limit counts clients alone.
    if (!server_ || client.hub_ || ids_.size() >= kMaxClients) return 0;
    // Ids below 250 only: 250 names no player and 255 the server.
    while (nextId_ < kNetNoPlayer && byId_[nextId_]) ++nextId_;
    if (nextId_ >= kNetNoPlayer) return 0;
    // The counter only rises: the id of a client that left is not given out again, so its packets
    // still waiting cannot pass for a newcomer's.
    const std::uint8_t id = nextId_++;
    byId_[id] = &client;
    ids_.push_back(id);
    client.hub_ = this;
    client.id_ = id;
    return id;
}

void HeadlessNetHub::Leave(HeadlessNet& endpoint) {
    if (endpoint.hub_ != this) return;
    // The slot is cleared first, while id_ still tells which one it is.
    byId_[endpoint.id_] = nullptr;
    if (&endpoint == server_) server_ = nullptr;
    std::erase(ids_, endpoint.id_);
    endpoint.hub_ = nullptr;
    // Without a hub an endpoint has the server's id, so GetNetworkID still makes ids for it.
    endpoint.id_ = kNetServerID;
}

HeadlessNet* HeadlessNetHub::Endpoint(std::uint8_t id) const {
    return byId_[id];
}

HeadlessNet::HeadlessNet(EntityStore& store, SYSTEM& system) : store_(store), system_(system) {
    store_.OnRelease([this](EntityHandle e, const EntityState&) { Forget(e); });
}

HeadlessNet::~HeadlessNet() {
    Disconnect();
}

bool HeadlessNet::HostOn(HeadlessNetHub& hub) {
    return hub.Host(*this);
}
bool HeadlessNet::JoinOn(HeadlessNetHub& hub) {
    return hub.Join(*this) != 0;
}

namespace {
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}
}  // namespace

void HeadlessNet::RecordCall(std::string call) {
    if (calls_.size() >= kMaxCalls) calls_.erase(calls_.begin());
    calls_.push_back(std::move(call));
}

void HeadlessNet::SetSpectator(std::uint8_t clientID, bool on) {
    spectators_[clientID] = on;
    RecordCall("SetSpectator(" + std::to_string(clientID) + "," + (on ? "1" : "0") + ")");
}
// Only recorded, as in BanClient: the client stays joined to the hub.
void HeadlessNet::DisconnectClient(std::uint8_t clientID) {
    RecordCall("DisconnectClient(" + std::to_string(clientID) + ")");
}
void HeadlessNet::BanClient(std::uint8_t clientID) {
    RecordCall("BanClient(" + std::to_string(clientID) + ")");
}
std::string HeadlessNet::GetClientStats(std::uint8_t clientID, bool recent) const {
    return std::string(recent ? "last 5 seconds" : "whole connection") + " of client " + std::to_string(clientID) +
           ": " + std::to_string(messagesSent_) + " messages, " + std::to_string(bytesSent_) + " bytes sent";
}
void HeadlessNet::SetStatsShow(bool on) {
    RecordCall(std::string("SetStatsShow(") + (on ? "true" : "false") + ")");
}
void HeadlessNet::SetStatsNrToAvg(double n) {
    RecordCall("SetStatsNrToAvg(" + Number(n) + ")");
}
void HeadlessNet::SetStatsUpdateDelay(double milliseconds) {
    RecordCall("SetStatsUpdateDelay(" + Number(milliseconds) + ")");
}
void HeadlessNet::SetServerFramerate(double fps) {
    RecordCall("SetServerFramerate(" + Number(fps) + ")");
}
void HeadlessNet::SetClientBandwidth(double bytesPerSecond) {
    clientBandwidth_ = bytesPerSecond;
    RecordCall("SetClientBandwidth(" + Number(bytesPerSecond) + ")");
}
void HeadlessNet::SetEnemyPredictionInterpolation(bool on) {
    RecordCall(std::string("SetEnemyPredictionInterpolation(") + (on ? "true" : "false") + ")");
}

void HeadlessNet::Disconnect() {
    if (hub_) hub_->Leave(*this);
}

std::span<const std::uint8_t> HeadlessNet::GetClients() const {
    // The id alone does not tell a server, as an endpoint without a hub has the same one.
    if (!hub_ || id_ != kNetServerID) return {};
    return hub_->Clients();
}

bool HeadlessNet::Accept(Packet&& p) {
    // The count is kept per sender, so one that floods the inbox takes no room from the others.
    if (waitingFrom_[p.from] >= kMaxQueuedFromOne) return false;
    ++waitingFrom_[p.from];
    inbox_.push_back(std::move(p));
    return true;
}

bool HeadlessNet::AcceptMessage(std::uint8_t from, std::span<const std::uint8_t> message) {
    if (waitingFrom_[from] >= kMaxQueuedFromOne) return false;
    ++waitingFrom_[from];
    Packet& p = inbox_.emplace_back();
    p.from = from;
    if (!spareBytes_.empty()) {
        p.bytes = std::move(spareBytes_.back());
        spareBytes_.pop_back();
    }
    // assign keeps the buffer's capacity, so a message that fits allocates nothing.
    p.bytes.assign(message.begin(), message.end());
    return true;
}

bool HeadlessNet::Send(std::uint8_t to, std::span<const std::uint8_t> message, bool reliable) {
    HeadlessNet* peer = hub_ && to != id_ ? hub_->Endpoint(to) : nullptr;
    // Clients talk to the server only.
    if (!peer || (id_ != kNetServerID && to != kNetServerID)) return false;
    // Counted before its fate is known: lost and refused messages are in the totals too.
    ++messagesSent_;
    bytesSent_ += message.size();
    if (!reliable && loseUnreliable_) {
        ++messagesLost_;
        // A lost message still reports success; false means no such peer or a full queue.
        return true;
    }
    if (!peer->AcceptMessage(id_, message)) {
        // One line per flood and frame, not one per message.
        if (!peer->floodLogged_[id_])
            system_.Log("net: refused messages to " + std::to_string(to) + ": too many waiting there");
        peer->floodLogged_[id_] = true;
        return false;
    }
    return true;
}

// The named id travels inside the input while the packet's sender stays the real one, so the
// handler gets both.
void HeadlessNet::SendInputAs(std::uint8_t clientID, std::uint32_t action, std::uint16_t h, std::uint16_t v) {
    HeadlessNet* server = hub_ && id_ != kNetServerID ? hub_->Endpoint(kNetServerID) : nullptr;
    if (!server) return;
    ++messagesSent_;
    // 1 + 4 + 2 + 2 bytes.
    bytesSent_ += 9;  // id, mask and two angles, as the engine packs them
    if (loseUnreliable_) {
        ++messagesLost_;
        return;
    }
    Packet p;
    p.from = id_;
    p.isInput = true;
    p.input = {clientID, action, h, v};
    if (!server->Accept(std::move(p))) {
        if (!server->floodLogged_[id_]) system_.Log("net: refused input to the server: too many waiting there");
        server->floodLogged_[id_] = true;
    }
}

void HeadlessNet::SendInput(std::uint32_t action, double yawRad, double pitchRad) {
    // The engine's packing: the heading over a full turn and the pitch over a half turn, each
    // onto 16 bits.
    constexpr double kTurn = 2 * std::numbers::pi, kHalf = std::numbers::pi, kMax = 65535;
    if (!std::isfinite(yawRad)) yawRad = 0;
    if (!std::isfinite(pitchRad)) pitchRad = 0;
    // The inner fmod may leave a negative angle; adding a turn and reducing again brings it into
    // range. A yaw of -pi/2 becomes 3/4 of a turn, 49151.25, sent as 49151.
    const double h = std::fmod(std::fmod(yawRad, kTurn) + kTurn, kTurn) / kTurn * kMax;
    // Pitch is limited to a quarter turn either way: -pi/2 gives 0, level gives 32767.5, rounded
    // to 32768, and pi/2 gives 65535.
    const double v = std::clamp(pitchRad + kHalf / 2, 0.0, kHalf) / kHalf * kMax;
    SendInputAs(id_, action, static_cast<std::uint16_t>(std::lround(h)), static_cast<std::uint16_t>(std::lround(v)));
}

void HeadlessNet::Deliver() {
    // The handlers may cause new packets to arrive; the swap puts those in the other vector, so
    // the loop's own does not grow under it.
    delivering_.swap(inbox_);
    inbox_.clear();
    // Reset before the handlers run, so that what arrives during them counts towards the next
    // delivery.
    waitingFrom_.fill(0);
    floodLogged_.fill(false);
    for (const Packet& p : delivering_) {
        if (p.isInput) {
            if (handlers_.input) handlers_.input(p.from, p.input);
        } else if (handlers_.message) {
            handlers_.message(p.from, p.bytes);
        }
    }
    // The messages' buffers serve the next ones, so that steady traffic allocates nothing.
    for (Packet& p : delivering_) {
        // Inputs own no buffer and are passed over; the cap bounds the memory kept after a burst.
        if (p.bytes.capacity() != 0 && spareBytes_.size() < kSpareBuffers) spareBytes_.push_back(std::move(p.bytes));
    }
    delivering_.clear();
}

NetworkID HeadlessNet::GetNetworkID(EntityHandle e) {
    if (auto it = idOf_.find(e); it != idOf_.end()) return it->second;
    // Only the server makes ids; a client gets just those it has bound.
    if (id_ != kNetServerID || !store_.Contains(e)) return NoNetworkID;
    const NetworkID id = nextNetworkID_++;
    idOf_[e] = id;
    entityOf_[id] = e;
    return id;
}

EntityHandle HeadlessNet::GetEntityByNetworkID(NetworkID id) const {
    auto it = entityOf_.find(id);
    return it == entityOf_.end() ? NoEntity : it->second;
}

void HeadlessNet::BindNetworkID(EntityHandle e, NetworkID id) {
    if (id == NoNetworkID || !store_.Contains(e)) return;
    // Both old pairings go first, to keep the maps one to one. With A as 5 and B as 7, binding A
    // to 7 drops B's id and the entry for 5, leaving only A as 7.
    if (auto old = entityOf_.find(id); old != entityOf_.end()) idOf_.erase(old->second);
    if (auto old = idOf_.find(e); old != idOf_.end()) entityOf_.erase(old->second);
    idOf_[e] = id;
    entityOf_[id] = e;
    // Keeps ids made later clear of the bound one: after binding 7 the next is at least 8.
    if (id >= nextNetworkID_) nextNetworkID_ = id + 1;
}

void HeadlessNet::Forget(EntityHandle e) {
    // Released entities without a network id come here too.
    auto it = idOf_.find(e);
    if (it == idOf_.end()) return;
    entityOf_.erase(it->second);
    idOf_.erase(it);
}

}  // namespace grim::headless

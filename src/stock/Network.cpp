// The network method registry's dispatch, and the wire form of a call: the method's name (a
// length byte and its bytes), then each argument by its signature letter, little-endian:
// e a 32-bit network id (0 for no entity), s a 16-bit length and the bytes, f a 64-bit IEEE
// double, B one byte 0 or 1, b one byte, u a 32-bit unsigned number.
#include "stock/Network.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "stock/StockContext.h"

namespace grim {

namespace {

// The only methods a client may send: everything else is the server's to call.
constexpr std::string_view kClientMethods[] = {"CPlayer.WeaponChangeRequest",
                                               // the console's requests (stock/MPRequests.cpp)
                                               "Game.NewPlayerTeamRequest", "Game.PlayerKill", "Game.SetStateRequest",
                                               "Game.PlayerSpectatorRequest", "Game.ServerInfoRequest", "Game.SayToAll",
                                               "Game.SayToTeam", "Game.NewPlayerNameRequest", "Game.StartVotingRequest",
                                               "Game.PlayerVoteRequest"};

// The largest 32-bit unsigned number, which a double holds exactly, so a value clamped to it
// converts back without overflow.
constexpr double kMaxU32 = 4294967295.0;

// The deliveries whose body runs on the server: Call uses this to run it there, SendOn and Receive
// to decide what may travel from a client.
bool ToServer(Delivery d) {
    return d == Delivery::Server || d == Delivery::ServerAndAllClients || d == Delivery::ServerAndSingleClient;
}

bool ToSingle(Delivery d) {
    return d == Delivery::SingleClient || d == Delivery::ServerAndSingleClient;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // The lowest byte goes first: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Reads little-endian bytes from the front of `in`; false when too few are left.
template <class T>
bool Take(std::span<const std::uint8_t>& in, T& v) {
    // On failure neither `in` nor `v` has changed.
    if (in.size() < sizeof(T)) return false;
    std::uint64_t x = 0;
    // Each byte is widened to 64 bits before the shift, since a shift by up to 56 would overflow
    // an int.
    for (std::size_t i = 0; i < sizeof(T); ++i) x |= std::uint64_t{in[i]} << (8 * i);
    in = in.subspan(sizeof(T));
    // A double takes the bits as they are; a plain cast would turn the bit pattern into a large
    // number instead.
    if constexpr (std::is_same_v<T, double>) {
        v = std::bit_cast<double>(x);
    } else {
        v = static_cast<T>(x);
    }
    return true;
}

// A text from the wire, fit for a log line: control and non-ASCII bytes become "?".
std::string Printable(std::span<const std::uint8_t> bytes) {
    std::string s;
    for (std::uint8_t c : bytes) s += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    return s;
}

// A number rounded and held to [0, top]; nothing for a value that is no number at all.
std::optional<double> Clamped(const Value& a, double top) {
    // A NaN is refused here because clamp would let it through. With a top of 255, -3 gives 0, 2.5
    // gives 3, and 300 or infinity gives 255.
    if (!a.IsNumber() || std::isnan(a.AsNumber())) return std::nullopt;
    return std::clamp(std::round(a.AsNumber()), 0.0, top);
}

}  // namespace

bool Network::ClientMaySend(std::string_view name) {
    return std::find(std::begin(kClientMethods), std::end(kClientMethods), name) != std::end(kClientMethods);
}

void Network::RegisterMethod(std::string name, Delivery delivery, Reliability reliability, std::string signature,
                             NetBody body) {
    // Looked up before the entry takes the name by move. The answer is kept with the entry, so
    // sending and receiving need not search the list again.
    const bool client = ClientMaySend(name);
    Entry entry{std::move(name), delivery, reliability, std::move(signature), std::move(body), client};
    for (Entry& e : methods_) {
        if (e.name == entry.name) {
            // Registering a name again replaces the whole entry, so a name has one body and Find
            // has one answer.
            e = std::move(entry);
            return;
        }
    }
    methods_.push_back(std::move(entry));
}

const Network::Entry* Network::Find(std::string_view name) const {
    for (const Entry& e : methods_) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

void Network::Refuse(const std::string& why) const {
    ctx_.E.sys->Log("Network: " + why);
}

void Network::RefuseFrom(std::uint8_t from, const std::string& why) {
    // A flood of bad messages must not flood the log too.
    const int n = ++refusals_[from];
    // The count is kept per sender. Messages before the limit are logged in full, the one that
    // reaches it adds the closing note, and later ones are counted in silence.
    if (n < kMaxRefusalLogs) {
        Refuse(why);
    } else if (n == kMaxRefusalLogs) {
        Refuse(why + "; further refused messages from " + std::to_string(from) + " are not logged");
    }
}

void Network::IgnoreInputFrom(std::uint8_t from, const std::string& why) {
    // A separate count from the refusals, so ignored input does not use up a sender's refusal
    // lines.
    const int n = ++ignoredInputs_[from];
    if (n < kMaxRefusalLogs) {
        ctx_.E.sys->Log(why);
    } else if (n == kMaxRefusalLogs) {
        ctx_.E.sys->Log(why + "; further ignored input from " + std::to_string(from) + " is not logged");
    }
}

bool Network::Canonical(const std::string& signature, std::span<const Value> args, std::vector<Value>& out) {
    out.clear();
    // An exact count is required, so args[i] below stays in range.
    if (args.size() != signature.size()) return false;
    for (std::size_t i = 0; i < signature.size(); ++i) {
        const Value& a = args[i];
        switch (signature[i]) {
            case 's':
                if (!a.IsString() || a.AsString().size() > kMaxString) return false;
                out.push_back(a);
                break;
            case 'B':
                if (!a.IsBool()) return false;
                out.push_back(a);
                break;
            case 'f':
                if (!a.IsNumber() || !std::isfinite(a.AsNumber())) return false;
                out.push_back(a);
                break;
            case 'e': {
                // An entity handle is passed as it is: it is the engine's, never a count.
                const auto e = a.IsNumber() ? WholeNumber<EntityHandle>(a.AsNumber()) : std::nullopt;
                if (!e) return false;
                out.push_back(a);
                break;
            }
            case 'b':
            case 'u': {
                // A number out of range is held to the nearest end and not refused: a byte of 300
                // is sent as 255.
                const auto n = Clamped(a, signature[i] == 'b' ? 255.0 : kMaxU32);
                if (!n) return false;
                out.emplace_back(*n);
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

// The arguments must have passed Canonical, so their count and kinds are not tested again. The one
// failure left is an entity without a network id, after which `out` holds a partial message that
// must not be sent.
bool Network::Encode(const Entry& e, std::span<const Value> args, std::vector<std::uint8_t>& out) const {
    out.clear();
    out.push_back(static_cast<std::uint8_t>(e.name.size()));
    out.insert(out.end(), e.name.begin(), e.name.end());
    for (std::size_t i = 0; i < e.signature.size(); ++i) {
        const Value& a = args[i];
        switch (e.signature[i]) {
            case 's': {
                const std::string& s = a.AsString();
                out.push_back(static_cast<std::uint8_t>(s.size()));
                out.push_back(static_cast<std::uint8_t>(s.size() >> 8));
                out.insert(out.end(), s.begin(), s.end());
                break;
            }
            case 'B':
                out.push_back(a.AsBool() ? 1 : 0);
                break;
            case 'f': {
                // The double's bits are sent low byte first, the order in which Take puts them
                // together.
                const auto bits = std::bit_cast<std::uint64_t>(a.AsNumber());
                for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
                break;
            }
            case 'e': {
                const auto handle = static_cast<EntityHandle>(a.AsNumber());
                // Handles belong to this machine, so the network id travels instead. NoEntity is
                // sent as NoNetworkID, while a real handle without an id, or without a network to
                // ask, fails below.
                const NetworkID id = handle == NoEntity || !ctx_.E.net ? NoNetworkID : ctx_.E.net->GetNetworkID(handle);
                if (handle != NoEntity && id == NoNetworkID) return false;
                PutU32(out, id);
                break;
            }
            case 'b':
                out.push_back(static_cast<std::uint8_t>(a.AsNumber()));
                break;
            case 'u':
                PutU32(out, static_cast<std::uint32_t>(a.AsNumber()));
                break;
        }
    }
    return true;
}

bool Network::Decode(const Entry& e, std::span<const std::uint8_t> in, std::vector<Value>& out,
                     std::string& why) const {
    out.clear();
    for (char letter : e.signature) {
        switch (letter) {
            case 's': {
                std::uint16_t n = 0;
                // The comma expression sets the reason and then returns false. Take has already
                // removed the two length bytes, so in.size() is what is left for the text.
                if (!Take(in, n) || n > kMaxString || in.size() < n) return why = "a cut-off string", false;
                out.emplace_back(std::string(reinterpret_cast<const char*>(in.data()), n));
                in = in.subspan(n);
                break;
            }
            case 'B': {
                std::uint8_t b = 0;
                // A byte such as 2 is refused, not read as true, so each truth has one form on the
                // wire.
                if (!Take(in, b) || b > 1) return why = "a boolean that is neither 0 nor 1", false;
                out.emplace_back(b == 1);
                break;
            }
            case 'f': {
                double d = 0;
                if (!Take(in, d) || !std::isfinite(d)) return why = "a real that is cut off or not finite", false;
                out.emplace_back(d);
                break;
            }
            case 'e': {
                std::uint32_t id = 0;
                if (!Take(in, id)) return why = "a cut-off entity", false;
                // The id is turned into this machine's own handle. An id of no entity is a valid
                // argument, but one that matches nothing here refuses the whole message.
                const EntityHandle h =
                    id == NoNetworkID || !ctx_.E.net ? NoEntity : ctx_.E.net->GetEntityByNetworkID(id);
                if (id != NoNetworkID && h == NoEntity) return why = "an entity that maps to nothing here", false;
                out.emplace_back(static_cast<double>(h));
                break;
            }
            case 'b': {
                std::uint8_t b = 0;
                if (!Take(in, b)) return why = "a cut-off byte", false;
                out.emplace_back(static_cast<double>(b));
                break;
            }
            case 'u': {
                std::uint32_t u = 0;
                if (!Take(in, u)) return why = "a cut-off number", false;
                out.emplace_back(static_cast<double>(u));
                break;
            }
            default:
                return why = "a signature it cannot read", false;
        }
    }
    // A message must end with its last argument, so a sender with a longer signature for the same
    // name is refused.
    if (!in.empty()) return why = "bytes beyond its signature", false;
    return true;
}

Network::Lent::Lent(Network& n)
    : list(n.listsLent_ < n.lists_.size() ? n.lists_[n.listsLent_] : n.lists_.emplace_back()), n_(n) {
    // A body that makes another call gets the next list: the outer call holds list 0 and the inner
    // one list 1, so the inner arguments do not overwrite the outer ones.
    ++n_.listsLent_;
}

Network::Lent::~Lent() {
    // What the call held goes now; the list's room stays for the next call.
    list.clear();
    // Lists must come back in reverse order of lending, which holds because each Lent is a local
    // of its call.
    --n_.listsLent_;
}

void Network::Record(std::string_view name, std::optional<std::uint8_t> to, std::span<const Value> args) {
    // A long game sends without end: only the newest calls are kept for reading. The records let
    // go keep their storage for the next ones, so that steady sending allocates nothing.
    if (sent_.size() >= kMaxRecorded) {
        // With a limit of 8, the eighth record is followed by a trim: entries 5 to 8 swap places
        // with 1 to 4, keeping their order, and the four old ones now at the back go to the
        // spares.
        const std::size_t keep = sent_.size() - kMaxRecorded / 2;
        std::swap_ranges(sent_.end() - static_cast<std::ptrdiff_t>(keep), sent_.end(), sent_.begin());
        spareSent_.reserve(kMaxRecorded);
        while (sent_.size() > keep) {
            spareSent_.push_back(std::move(sent_.back()));
            sent_.pop_back();
        }
    }
    if (sent_.capacity() < kMaxRecorded) sent_.reserve(kMaxRecorded);
    // A spare still holds an old call until the assignments below overwrite its three fields,
    // reusing the room of its text and list.
    if (spareSent_.empty()) {
        sent_.emplace_back();
    } else {
        sent_.push_back(std::move(spareSent_.back()));
        spareSent_.pop_back();
    }
    NetCall& c = sent_.back();
    c.name.assign(name);
    c.toClient = to;
    c.args.assign(args.begin(), args.end());
}

void Network::SendOn(const Entry& e, std::optional<std::uint8_t> to, std::span<const Value> args) {
    NET* net = ctx_.E.net;
    // Without a connection nothing is sent or logged, and Call still succeeds, as in a single
    // game.
    if (!net || !net->IsConnected()) return;
    const bool server = ctx_.IsServerOrSingle();
    if (!server) {
        // A client sends only what its server takes from a client.
        if (!ToServer(e.delivery) || !e.clientMaySend) return;
        if (!Encode(e, args, wire_)) return Refuse("not sent: " + e.name + " names an entity the server does not know");
        net->Send(kNetServerID, wire_, e.reliability != Reliability::Unreliable);
        return;
    }
    // Call has already run the body on this machine, so nothing is left to send.
    if (e.delivery == Delivery::Server) return;
    if (!Encode(e, args, wire_)) return Refuse("not sent: " + e.name + " names an entity without a network id");
    if (ToSingle(e.delivery)) {
        // The server does not send to itself, and only a failed Send reaches the log line.
        if (to && *to != kNetServerID && !net->Send(*to, wire_, e.reliability != Reliability::Unreliable))
            Refuse("not sent: " + e.name + " to client " + std::to_string(*to) + ", who is not connected");
        return;
    }
    // The message is encoded once and the same bytes go to each client. With ReliableForSingle and
    // a leading id of 3, client 3 gets it reliably and the others unreliably.
    for (std::uint8_t client : net->GetClients()) {
        const bool reliable = e.reliability == Reliability::Reliable ||
                              (e.reliability == Reliability::ReliableForSingle && to && *to == client);
        net->Send(client, wire_, reliable);
    }
}

bool Network::Call(std::string_view name, std::span<const Value> args) {
    const Entry* e = Find(name);
    if (!e) {
        Refuse("unknown method " +
               Printable({reinterpret_cast<const std::uint8_t*>(name.data()), std::min(name.size(), kMaxName)}));
        return false;
    }
    std::optional<std::uint8_t> to;
    // These methods take a client id in front that is not part of the signature. For a signature
    // "s" the arguments {3, "hi"} give the target 3 and leave {"hi"} to be checked.
    if (ToSingle(e->delivery) || e->reliability == Reliability::ReliableForSingle) {
        // A client id is a byte: anything else names no client and the call is refused.
        const auto id = args.empty() || !args[0].IsNumber() ? std::nullopt : WholeNumber<int>(args[0].AsNumber());
        // The comparison with the original number refuses a fraction such as 2.5, and the range
        // test keeps the cast to a byte from wrapping.
        if (!id || *id < 0 || *id > 255 || *id != args[0].AsNumber()) {
            Refuse(e->name + ": the leading client id is no byte");
            return false;
        }
        to = static_cast<std::uint8_t>(*id);
        args = args.subspan(1);
    }
    const Lent lent(*this);
    std::vector<Value>& canonical = lent.list;
    // Checked before anything runs, so a call with wrong arguments neither changes this machine
    // nor reaches another.
    if (!Canonical(e->signature, args, canonical)) {
        Refuse(e->name + ": arguments do not match the signature \"" + e->signature + "\"");
        return false;
    }
    const bool here = ctx_.IsServerOrSingle();
    // The body run here keeps the caller's values; only the copies for other machines travel
    // as the signature carries them (a byte clamped to 0..255).
    if (ToServer(e->delivery) && here) e->body(ctx_, ctx_.LocalClientID(), args);
    // A server's call to itself leaves no record, since nothing travels. A client's call is
    // recorded even when SendOn then drops it.
    if (!here || e->delivery != Delivery::Server) Record(name, to, canonical);
    SendOn(*e, to, canonical);
    return true;
}

// Runs the body on this machine whatever the delivery, with no record, sending or log line. A
// leading client id is not taken off, so the arguments must match the signature alone.
bool Network::RawCallMethod(std::string_view name, std::span<const Value> args) {
    const Entry* e = Find(name);
    const Lent lent(*this);
    if (!e || !Canonical(e->signature, args, lent.list)) return false;
    e->body(ctx_, ctx_.LocalClientID(), args);
    return true;
}

bool Network::Receive(std::uint8_t from, std::span<const std::uint8_t> message) {
    const std::string who = " from " + std::to_string(from);
    // The order matters: the length byte is read only when there is one, and the last test makes
    // sure that the name is complete. A name of 5 bytes needs a message of at least 6.
    if (message.empty() || message[0] == 0 || message[0] > kMaxName || message.size() < 1u + message[0]) {
        RefuseFrom(from, "refused a message without a method name" + who);
        return false;
    }
    const auto nameBytes = message.subspan(1, message[0]);
    // The name is viewed in place, so it is valid only as long as the message.
    const std::string_view name(reinterpret_cast<const char*>(nameBytes.data()), nameBytes.size());
    const Entry* e = Find(name);
    if (!e) {
        RefuseFrom(from, "refused unknown method " + Printable(nameBytes) + who);
        return false;
    }
    // The direction is checked before the arguments are decoded, so a message that may not come
    // this way costs no decoding.
    if (ctx_.IsServerOrSingle()) {
        // The server takes from a client only what a client may send.
        if (from == kNetServerID || !e->clientMaySend || !ToServer(e->delivery)) {
            RefuseFrom(from, "refused " + e->name + who + ": only the server may send it");
            return false;
        }
    } else if (from != kNetServerID) {
        RefuseFrom(from, "refused " + e->name + who + ": a client hears only its server");
        return false;
    }
    const Lent lent(*this);
    std::vector<Value>& args = lent.list;
    std::string why;
    // The body runs only after the whole message has been decoded, so it never sees part of the
    // arguments.
    if (!Decode(*e, message.subspan(1u + message[0]), args, why)) {
        RefuseFrom(from, "refused " + e->name + who + ": " + why);
        return false;
    }
    // The sender passed on is the connection's id, which the bodies in MPRequests.cpp use as the
    // player's id.
    e->body(ctx_, from, args);
    return true;
}

}  // namespace grim

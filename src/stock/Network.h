// The network method registry: methods registered with their delivery, reliability and signature.
// A call whose delivery includes the server runs its body at once on the server and in single
// game; in a network game the call is also encoded by its signature and sent to the machines its
// delivery names, whose registry decodes, checks and runs it (Receive).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stock/Value.h"

namespace grim {

class StockContext;

enum class Delivery { Server, AllClients, ServerAndAllClients, SingleClient, ServerAndSingleClient };
enum class Reliability { Reliable, Unreliable, ReliableForSingle };

// The body of a network method; it finds its objects itself (never through a receiver) and
// learns its sender from the connection.
using NetBody = std::function<void(StockContext&, std::uint8_t sender, std::span<const Value> args)>;

struct NetCall {
    std::string name;
    std::optional<std::uint8_t> toClient;
    std::vector<Value> args;
};

class Network {
public:
    // The longest string argument, in bytes, and the longest method name.
    static constexpr std::size_t kMaxString = 1024;
    static constexpr std::size_t kMaxName = 64;

    explicit Network(StockContext& ctx) : ctx_(ctx) {}

    // Registers "Class.Method"; the signature letters are e s f B b u. Whether a client may send
    // the method comes from the registry's own table, never from the caller.
    void RegisterMethod(std::string name, Delivery delivery, Reliability reliability, std::string signature,
                        NetBody body);
    // Calls a registered method as its call sites do: a client id first when the delivery reaches a
    // single client or the reliability is ReliableForSingle. Bytes are clamped to 0..255 and wider
    // numbers to their range, never wrapped. False (with a log line) for an unknown name or
    // arguments that do not match the signature.
    bool Call(std::string_view name, std::span<const Value> args);
    // Runs a method's body on this machine only.
    bool RawCallMethod(std::string_view name, std::span<const Value> args);
    // A message that came by the connection of `from`: decoded by its method's signature and run
    // with `from` as the sender, when this machine takes the method from that sender. False, with
    // a log line, for a refused or unreadable message.
    bool Receive(std::uint8_t from, std::span<const std::uint8_t> message);
    // Whether a client may send the method; every other method runs only from the server or
    // locally on it.
    static bool ClientMaySend(std::string_view name);

    // The calls sent on, newest last (the oldest are dropped beyond kMaxRecorded).
    const std::vector<NetCall>& Sent() const { return sent_; }
    void ClearSent() { sent_.clear(); }
    static constexpr std::size_t kMaxRecorded = 1024;
    // Refused messages logged per sender; the rest are only counted.
    static constexpr int kMaxRefusalLogs = 32;
    // Input from another machine that this one does not take: logged for the sender's first
    // kMaxRefusalLogs, then counted.
    void IgnoreInputFrom(std::uint8_t from, const std::string& why);

private:
    struct Entry {
        std::string name;
        Delivery delivery;
        Reliability reliability;
        std::string signature;
        NetBody body;
        bool clientMaySend = false;
    };
    const Entry* Find(std::string_view name) const;
    // The arguments as the signature carries them (bytes clamped, ...); false when one cannot be.
    static bool Canonical(const std::string& signature, std::span<const Value> args, std::vector<Value>& out);
    // The call on the wire: its name, then each argument by its letter. False for an entity that
    // has no network id.
    bool Encode(const Entry& e, std::span<const Value> args, std::vector<std::uint8_t>& out) const;
    bool Decode(const Entry& e, std::span<const std::uint8_t> in, std::vector<Value>& out, std::string& why) const;
    void SendOn(const Entry& e, std::optional<std::uint8_t> to, std::span<const Value> args);
    void Record(std::string_view name, std::optional<std::uint8_t> to, std::span<const Value> args);
    // An argument list lent for one call and given back at its end; a body may call or receive
    // again inside it, so each depth of calls has a list of its own.
    class Lent {
    public:
        explicit Lent(Network& n);
        ~Lent();
        Lent(const Lent&) = delete;
        Lent& operator=(const Lent&) = delete;
        std::vector<Value>& list;

    private:
        Network& n_;
    };
    void Refuse(const std::string& why) const;
    // A refused message from another machine: logged for its first kMaxRefusalLogs, then counted.
    void RefuseFrom(std::uint8_t from, const std::string& why);

    StockContext& ctx_;
    std::vector<Entry> methods_;
    std::vector<NetCall> sent_;
    std::vector<NetCall> spareSent_;        // records dropped from sent_, their storage kept for new ones
    std::deque<std::vector<Value>> lists_;  // never moved while lent
    std::size_t listsLent_ = 0;
    std::vector<std::uint8_t> wire_;
    std::array<int, 256> refusals_{}, ignoredInputs_{};
};

}  // namespace grim

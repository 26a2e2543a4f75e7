// The network method registry: methods registered with their delivery, reliability and signature.
// A call whose delivery includes the server runs its body at once on the server and in single
// game; other deliveries are sent (recorded here until the headless network joins sessions).
#pragma once

#include <cstdint>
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
    explicit Network(StockContext& ctx) : ctx_(ctx) {}

    // Registers "Class.Method"; the signature letters are e s f B b u.
    void RegisterMethod(std::string name, Delivery delivery, Reliability reliability, std::string signature,
                        NetBody body);
    // Calls a registered method as its call sites do: a client id first when the delivery reaches a
    // single client or the reliability is ReliableForSingle. False for an unknown name or
    // arguments that do not match the signature.
    bool Call(std::string_view name, std::span<const Value> args);
    // Runs a method's body on this machine only.
    bool RawCallMethod(std::string_view name, std::span<const Value> args);
    const std::vector<NetCall>& Sent() const { return sent_; }
    void ClearSent() { sent_.clear(); }

private:
    struct Entry {
        std::string name;
        Delivery delivery;
        Reliability reliability;
        std::string signature;
        NetBody body;
    };
    const Entry* Find(std::string_view name) const;
    static bool Matches(const std::string& signature, std::span<const Value> args);
    static std::vector<Value> Encode(const std::string& signature, std::span<const Value> args);

    StockContext& ctx_;
    std::vector<Entry> methods_;
    std::vector<NetCall> sent_;
};

}  // namespace grim

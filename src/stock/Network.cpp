// The network method registry's dispatch.
#include "stock/Network.h"

#include <algorithm>
#include <cmath>

#include "stock/StockContext.h"

namespace grim {

void Network::RegisterMethod(std::string name, Delivery delivery, Reliability reliability, std::string signature,
                             NetBody body) {
    for (Entry& e : methods_) {
        if (e.name == name) {
            e = {std::move(name), delivery, reliability, std::move(signature), std::move(body)};
            return;
        }
    }
    methods_.push_back({std::move(name), delivery, reliability, std::move(signature), std::move(body)});
}

const Network::Entry* Network::Find(std::string_view name) const {
    for (const Entry& e : methods_) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

bool Network::Matches(const std::string& signature, std::span<const Value> args) {
    if (args.size() != signature.size()) return false;
    for (std::size_t i = 0; i < signature.size(); ++i) {
        const Value& a = args[i];
        switch (signature[i]) {
            case 's':
                if (!a.IsString()) return false;
                break;
            case 'B':
                if (!a.IsBool()) return false;
                break;
            case 'f':
                if (!a.IsNumber() || !std::isfinite(a.AsNumber())) return false;
                break;
            case 'e':
            case 'u':
                if (!a.IsNumber() || a.AsNumber() < 0 || a.AsNumber() != std::floor(a.AsNumber())) return false;
                break;
            case 'b':
                // Any finite number: the encoder clamps it to a byte (see Encode).
                if (!a.IsNumber() || !std::isfinite(a.AsNumber())) return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

bool Network::Call(std::string_view name, std::span<const Value> args) {
    const Entry* e = Find(name);
    if (!e) return false;
    std::optional<std::uint8_t> to;
    const bool single = e->delivery == Delivery::SingleClient || e->delivery == Delivery::ServerAndSingleClient ||
                        e->reliability == Reliability::ReliableForSingle;
    if (single) {
        // A client id is a byte: anything else names no client and the call is refused.
        const auto id = args.empty() || !args[0].IsNumber() ? std::nullopt : WholeNumber<int>(args[0].AsNumber());
        if (!id || *id < 0 || *id > 255 || *id != args[0].AsNumber()) return false;
        to = static_cast<std::uint8_t>(*id);
        args = args.subspan(1);
    }
    if (!Matches(e->signature, args)) return false;
    const bool toServer = e->delivery == Delivery::Server || e->delivery == Delivery::ServerAndAllClients ||
                          e->delivery == Delivery::ServerAndSingleClient;
    const bool here = ctx_.IsServerOrSingle();
    if (toServer && here) e->body(ctx_, ctx_.LocalClientID(), args);
    if (!here || e->delivery != Delivery::Server) {
        // Only the remote copies travel encoded: the body run here keeps the caller's values.
        sent_.push_back({std::string(name), to, Encode(e->signature, args)});
    }
    return true;
}

std::vector<Value> Network::Encode(const std::string& signature, std::span<const Value> args) {
    std::vector<Value> out(args.begin(), args.end());
    for (std::size_t i = 0; i < signature.size() && i < out.size(); ++i) {
        // A byte is clamped to 0..255 and rounded down, never wrapped: a health of 999 is sent as 255.
        if (signature[i] == 'b') out[i] = std::floor(std::clamp(out[i].AsNumber(), 0.0, 255.0));
    }
    return out;
}

bool Network::RawCallMethod(std::string_view name, std::span<const Value> args) {
    const Entry* e = Find(name);
    if (!e || !Matches(e->signature, args)) return false;
    e->body(ctx_, ctx_.LocalClientID(), args);
    return true;
}

}  // namespace grim

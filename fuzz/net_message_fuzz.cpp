// libFuzzer target of the network message decoder: a message from any sender is decoded by its
// method's signature and run, or refused with a log line, without a crash; what reaches a body
// always matches the signature's letters and bounds. The first byte names the sender; one
// session takes the message as a server, another as a client.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "Main/Session.h"
#include "headless/HeadlessEngine.h"

namespace {

using namespace grim;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "network decoder broken: %s\n", what);
    __builtin_trap();
}

// Checks the arguments a body gets against its signature.
NetBody Checked(std::string signature) {
    return [signature](StockContext&, std::uint8_t, std::span<const Value> args) {
        if (args.size() != signature.size()) Broken("a body got a different number of arguments");
        for (std::size_t i = 0; i < args.size(); ++i) {
            const Value& v = args[i];
            const char letter = signature[i];
            if (letter == 's') {
                if (!v.IsString() || v.AsString().size() > Network::kMaxString)
                    Broken("a string argument out of bounds");
                continue;
            }
            if (letter == 'B') {
                if (!v.IsBool()) Broken("a flag argument that is no flag");
                continue;
            }
            if (!v.IsNumber() || !std::isfinite(v.AsNumber())) Broken("a number argument that is not finite");
            const double n = v.AsNumber();
            if (letter == 'b' && !(n >= 0 && n <= 255 && n == std::floor(n)))
                Broken("a byte argument out of its range");
            if (letter == 'u' && !(n >= 0 && n <= 4294967295.0 && n == std::floor(n)))
                Broken("a whole number argument out of its range");
        }
    };
}

struct Machine {
    explicit Machine(GMode mode) : eng("", ""), s(std::make_unique<Session>(eng.engine())) {
        s->Game.GMode = mode;
        for (const char* sig : {"esfBbu", "s", "e", "ff", "Bu", "bbbb"}) {
            const std::string name = std::string("Fuzz.") + sig;
            s->Net.RegisterMethod(name, Delivery::ServerAndAllClients, Reliability::Reliable, sig, Checked(sig));
        }
    }
    headless::HeadlessEngine eng;
    std::unique_ptr<Session> s;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The sessions live for the whole run: making one per input would cost more than the decode.
    static Machine server(GModes::MultiplayerServer), client(GModes::MultiplayerClient);
    if (size == 0) return 0;
    const std::uint8_t from = data[0];
    const std::span<const std::uint8_t> message(data + 1, size - 1);
    server.s->Net.Receive(from, message);
    client.s->Net.Receive(grim::kNetServerID, message);
    if (server.eng.LogLines().size() > 2 * headless::HeadlessSystem::kLogTail ||
        client.eng.LogLines().size() > 2 * headless::HeadlessSystem::kLogTail)
        Broken("the log grew past its tail");
    return 0;
}

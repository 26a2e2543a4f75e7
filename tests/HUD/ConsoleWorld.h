// Test fixture for the console: sessions on the bundled game data (its language texts, level
// folders and templates), each with its own home folder; a server and its clients joined by the
// headless network when a test asks for them.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Main/Session.h"
#include "TestWorld.h"
#include "headless/HeadlessEngine.h"
#include "headless/HeadlessNet.h"
#include "port/Loader.h"
#include "stock/MPRequests.h"

namespace grim::test {

struct ConsoleMachine {
    // On the bundled data; or, given level folders, on a small data folder of its own that holds
    // only those (empty) folders and a language file of one line.
    explicit ConsoleMachine(int mode, const std::vector<std::string>& levels = {})
        : eng(levels.empty() ? std::filesystem::path(GRIMVANE_SOURCE_DIR) / "data" : OwnData(levels), home.path()) {
        s = std::make_unique<Session>(eng.engine());
        s->Game.GMode = mode;
        RunLoader(*s);
        s->Game.Init();
        // A fresh console: the start-up's own lines do not count.
        s->Game.GMode = mode;
    }
    // The console's messages since the last call.
    std::vector<std::string> Said() {
        const auto& all = eng.ConsoleMessages();
        std::vector<std::string> out(all.begin() + static_cast<long>(seen_), all.end());
        seen_ = all.size();
        return out;
    }
    // Runs a line; the config.ini saves it made are counted by letting each fail with its warning.
    int SavesOf(const std::string& line) {
        eng.Files().SetWritesFail(true);
        const std::size_t before = Warnings();
        s->Console.OnCommand(line);
        eng.Files().SetWritesFail(false);
        return static_cast<int>(Warnings() - before);
    }
    std::size_t Warnings() const {
        std::size_t n = 0;
        for (const std::string& l : eng.LogLines()) n += l.find("config.ini is read-only") != std::string::npos;
        return n;
    }
    const std::deque<MPRequest>& Requests() const { return s->MPRules->Requests(); }
    // The requests of one name, oldest first.
    std::vector<const MPRequest*> RequestsNamed(const std::string& name) const {
        std::vector<const MPRequest*> out;
        for (const MPRequest& r : Requests())
            if (r.name == name) out.push_back(&r);
        return out;
    }

    TempDir home, data;
    headless::HeadlessEngine eng;
    std::unique_ptr<Session> s;

private:
    std::filesystem::path OwnData(const std::vector<std::string>& levels) const {
        for (const std::string& l : levels) std::filesystem::create_directories(data.path() / "Levels" / l);
        std::filesystem::create_directories(data.path() / "LScripts" / "Main");
        std::ofstream(data.path() / "LScripts" / "Main" / "Lang_English.txt") << "1: Yes\n";
        return data.path();
    }
    std::size_t seen_ = 0;
};

// A listen server and clients on one hub; Deliver hands every waiting message over.
struct ConsoleMatch {
    explicit ConsoleMatch(int clients, const std::vector<std::string>& levels = {})
        : server(GModes::MultiplayerServer, levels) {
        server.eng.Net().HostOn(hub);
        for (int i = 0; i < clients; ++i) {
            this->clients.push_back(std::make_unique<ConsoleMachine>(GModes::MultiplayerClient, levels));
            this->clients.back()->eng.Net().JoinOn(hub);
        }
    }
    void Deliver() {
        for (int round = 0; round < 2; ++round) {
            server.eng.Net().Deliver();
            for (auto& c : clients) c->eng.Net().Deliver();
        }
    }
    ConsoleMachine& Client(std::size_t i) { return *clients[i]; }
    // A player's record in the server's statistics, as the rules keep it for each client.
    void AddPlayerStats(int id, const std::string& name, int spectator = 0) {
        Table* stats = server.s->Game.PlayerStats.AsTable();
        Value r = Value::NewTable();
        r.AsTable()->Set("ClientID", id);
        r.AsTable()->Set("Name", name);
        r.AsTable()->Set("Spectator", spectator);
        stats->Set(std::to_string(id), r);
    }

    headless::HeadlessNetHub hub;
    ConsoleMachine server;
    std::vector<std::unique_ptr<ConsoleMachine>> clients;
};

}  // namespace grim::test

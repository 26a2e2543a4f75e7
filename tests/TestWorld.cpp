// Test fixtures shared by the test folders.
#include "TestWorld.h"

#include <atomic>
#include <chrono>

namespace grim::test {

// Gives each test a folder of its own and a session whose game, players and objects write to one
// log. The World constructor hands the session a factory for the recording game, and the Add
// methods pass new recorders to the session's registry, which takes ownership and gives back the
// pointer they cast.
TempDir::TempDir() {
    static std::atomic<int> n{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ =
        std::filesystem::temp_directory_path() / ("grimvane-test-" + std::to_string(stamp) + "-" + std::to_string(n++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // A failed removal is reported in ec instead of being thrown, since an exception leaving a
    // destructor would end the program.
    std::filesystem::remove_all(path_, ec);
}

World::World(std::filesystem::path data, std::filesystem::path home) : eng(std::move(data), std::move(home)) {
    s = std::make_unique<Session>(eng.engine(), 1, [this](Session& session) {
        auto g = std::make_unique<RecordingGame>(session, log);
        // Taken before the return moves g away; the World looks at the game but does not own it.
        game = g.get();
        return g;
    });
}

RecordingPlayer& World::AddLocalPlayer() {
    auto* p = static_cast<RecordingPlayer*>(s->GObjects.Add("Player", std::make_unique<RecordingPlayer>(log, "local")));
    p->_Entity = eng.Create(ETypes::Model, "player");
    s->Player = p;
    s->Game.Players.push_back(p);
    s->Game.Demon_Counter = s->Game.Demon_HowManyCorpses;  // as the level clear leaves it
    return *p;
}

RecordingPlayer& World::AddRemotePlayer(const std::string& tag) {
    auto* p = static_cast<RecordingPlayer*>(s->GObjects.Add(tag, std::make_unique<RecordingPlayer>(log, tag)));
    s->Game.Players.push_back(p);
    return *p;
}

RecordingObject& World::AddObject(const std::string& tag) {
    return *static_cast<RecordingObject*>(s->GObjects.Add(tag, std::make_unique<RecordingObject>(log, tag)));
}

Log World::Only(const std::string& prefix) const {
    Log out;
    for (const auto& e : log) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; an empty prefix keeps every entry.
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
}

}  // namespace grim::test

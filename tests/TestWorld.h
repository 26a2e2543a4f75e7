// Test fixtures: a session on the headless engine, with a game whose later-built operations
// record their calls, and objects and players that record theirs in one shared log.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"

namespace grim::test {

using Log = std::vector<std::string>;

// Turns calls made on a game, its players and its objects into strings in one shared log, so that
// a test can check which calls came and in what order. World owns the log, the engine and the
// session; its Add methods build recorders that point at that log, and Frame runs the engine on
// the session. Player and object entries read as tag, dot, call, so Only can pick out those of one
// tag by prefix.
class RecordingGame : public CGame {
public:
    RecordingGame(Session& s, Log& log) : CGame(s), log_(log) {}
    void EnableGoldenCards() override { log_.push_back("EnableGoldenCards"); }
    void ResetGoldenCardsVars() override { log_.push_back("ResetGoldenCardsVars"); }
    // An absent option leaves no trace in the entry: disabling with no options logs just
    // "EnableDemon off". A dontCount that is present but false reads the same as an absent one.
    // The null result means that no demon object is made.
    CObject* EnableDemon(bool enable, const DemonOptions& o) override {
        std::string e = std::string("EnableDemon ") + (enable ? "on" : "off");
        if (o.time) e += " time=" + FormatNumber(*o.time);
        if (o.fadeTime) e += " fade=" + FormatNumber(*o.fadeTime);
        if (o.dontCount.value_or(false)) e += " dontCount";
        log_.push_back(e);
        return nullptr;
    }
    void UpdateViewFromPlayer() override { log_.push_back("UpdateViewFromPlayer"); }
    void ExecMsgQueue() override { log_.push_back("ExecMsgQueue"); }
    bool IsServer() const override { return isServer; }
    void OnMultiplayerServerTick(double) override { log_.push_back("OnMultiplayerServerTick"); }
    void OnMultiplayerClientTick(double) override { log_.push_back("OnMultiplayerClientTick"); }
    void OnMultiplayerCommonTick(double) override { log_.push_back("OnMultiplayerCommonTick"); }
    void CheckVotingStatus() override { log_.push_back("CheckVotingStatus"); }
    bool isServer = false;

private:
    Log& log_;
};

// The overrides do not call CPlayer's own versions, so an entry shows that a frame reached the
// player while none of that tick's logic runs.
class RecordingPlayer : public Derived<RecordingPlayer, CPlayer> {
public:
    RecordingPlayer(Log& log, std::string tag) : log_(&log), tag_(std::move(tag)) {}
    void ClientTick(double) override { log_->push_back(tag_ + ".ClientTick"); }
    void ServerTick(double) override { log_->push_back(tag_ + ".ServerTick"); }
    void ClientTick2(double) override { log_->push_back(tag_ + ".ClientTick2"); }
    void ClientRender(double) override { log_->push_back(tag_ + ".ClientRender"); }

private:
    // Borrowed from whoever built the player; the log must outlive it.
    Log* log_;
    std::string tag_;
};

class RecordingObject : public Derived<RecordingObject, CObject> {
public:
    RecordingObject(Log& log, std::string tag) : log_(&log), tag_(std::move(tag)) {}
    void Tick(double) override { log_->push_back(tag_ + ".Tick"); }
    void PreUpdate() override { log_->push_back(tag_ + ".PreUpdate"); }
    void Update() override { log_->push_back(tag_ + ".Update"); }
    void Synchronize(double) override { log_->push_back(tag_ + ".Synchronize"); }
    void Tick2(double) override { log_->push_back(tag_ + ".Tick2"); }
    void Tick3(double) override { log_->push_back(tag_ + ".Tick3"); }
    void Render(double) override { log_->push_back(tag_ + ".Render"); }
    void PostRender(double) override { log_->push_back(tag_ + ".PostRender"); }
    // Unlike the other overrides, this one goes on to the base, so the deletion still takes place.
    // The entry is written first and so does not depend on what the base call leaves of the
    // object.
    void Delete() override {
        log_->push_back(tag_ + ".Delete");
        CObject::Delete();
    }

private:
    Log* log_;
    std::string tag_;
};

// A fresh folder under the system's temporary folder, removed with the fixture.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct World {
    explicit World(std::filesystem::path data = {}, std::filesystem::path home = {});
    // Adds a local player that records into the log, registered in the object registry.
    RecordingPlayer& AddLocalPlayer();
    RecordingPlayer& AddRemotePlayer(const std::string& tag);
    RecordingObject& AddObject(const std::string& tag);
    void Frame(double delta) { eng.RunFrame(*s, delta); }
    // Entries of the log that begin with a prefix.
    Log Only(const std::string& prefix) const;

    // The order of these members matters: they are destroyed in reverse, so the session goes
    // first, while the engine it runs on and the log its objects write to still exist.
    Log log;
    headless::HeadlessEngine eng;
    std::unique_ptr<Session> s;
    // Set when the session calls its factory; owned by the session and not to be used after s is
    // reset.
    RecordingGame* game = nullptr;
};

}  // namespace grim::test

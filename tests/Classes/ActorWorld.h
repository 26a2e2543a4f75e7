// Test fixture for actors: a started session over a data folder with one model of the fixture's
// own ("ghoul": joints, looping and play-once animations) and helpers that make actors the way
// the object loader does (copy, template hook, register, Apply).
#pragma once

#include <string>
#include <vector>

#include "Classes/CActor/CActor.h"
#include "Main/LevelWorld.h"

namespace grim::test {

// A brain that notes its calls in the actor's log ("PreUpdate", "OnUpdate", "RotateHead").
class RecordingBrain : public Derived<RecordingBrain, CAiBrain> {
public:
    explicit RecordingBrain(std::vector<std::string>* log = nullptr) : log_(log) {}
    void PreUpdate() override { Note("PreUpdate"); }
    void OnUpdate() override { Note("OnUpdate"); }
    void RotateHead(double) override { Note("RotateHead"); }

private:
    void Note(const std::string& what) {
        if (log_) log_->push_back(what);
    }
    std::vector<std::string>* log_;
};

struct ActorWorld : LevelWorld {
    ActorWorld();
    // Runs frames of 1/30 s: one logic step each.
    void Steps(int n);
    // A registered, applied actor of the class T with the data lines of its template.
    template <class T = CActor>
    T& Spawn(const std::string& name, const std::string& lines = "") {
        auto proto = std::make_unique<T>();
        return static_cast<T&>(Place(name, std::move(proto), lines));
    }
    CActor& Place(const std::string& name, std::unique_ptr<CActor> proto, const std::string& lines);

    std::vector<std::string> brainLog;
};

// Template data of an actor with AI parameters and the fixture model's animations.
std::string GhoulData(const std::string& extra = "");

}  // namespace grim::test

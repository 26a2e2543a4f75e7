// The session's one random generator: seeded, and scriptable so that tests can set the draws.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace grim {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    void Seed(std::uint64_t seed) { gen_.seed(seed), scripted_.clear(); }
    // The next draws of Uniform01 are these values, in order.
    void Script(std::initializer_list<double> draws) { scripted_.insert(scripted_.end(), draws); }
    void Script(const std::vector<double>& draws) { scripted_.insert(scripted_.end(), draws.begin(), draws.end()); }
    // A uniform real in [0, 1).
    double Uniform01();
    // The generator's state as text, and its restoration from such a text; false (nothing
    // changed) for a text that is not one.
    std::string State() const;
    bool SetState(const std::string& state);

private:
    std::mt19937_64 gen_;
    std::deque<double> scripted_;
};

}  // namespace grim

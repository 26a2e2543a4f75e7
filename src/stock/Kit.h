// The template author's kit: vector arithmetic, the stock random draws and the reader of an
// animation event's (or a method's) arguments, so that each template class writes them once.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "platform/Types.h"
#include "stock/Random.h"
#include "stock/Value.h"

namespace grim {

// ---- vectors ----
inline Vec3 Add(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 Sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 Scale(Vec3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
inline double Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline double Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}
// Whether every part is a finite number.
inline bool Finite(Vec3 a) {
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}
// Whether the parts on the ground plane (x and z) are finite numbers, whatever the height.
inline bool FiniteXZ(Vec3 a) {
    return std::isfinite(a.x) && std::isfinite(a.z);
}

// ---- the stock random draws, from the session's generator ----
// A real drawn evenly from a to b.
inline double FRand(Random& r, double a, double b) {
    return a + (b - a) * r.Uniform01();
}
// A real drawn evenly from 0 to `sum` (a weighted roulette's draw).
inline double FRand(Random& r, double sum) {
    return FRand(r, 0, sum);
}
// A whole number drawn evenly from lo to hi, both included; hi, after its draw, for hi below lo.
inline int DrawWhole(Random& r, int lo, int hi) {
    const double span = static_cast<double>(hi) - lo + 1;
    return static_cast<int>(std::min<double>(hi, lo + std::floor(r.Uniform01() * span)));
}
// Heads or tails, with even chances.
inline bool CoinFlip(Random& r) {
    return r.Uniform01() < 0.5;
}
// A whole number drawn from 1 to 100.
inline int Draw100(Random& r) {
    return std::min(100, static_cast<int>(r.Uniform01() * 100) + 1);
}
// A draw of 1..100 below n: n - 1 chances in 100 (none for n of 1 or less).
inline bool Below(Random& r, int n) {
    return Draw100(r) < n;
}
// n chances in 100: a draw of 1..100 below n + 1.
inline bool Chances(Random& r, int n) {
    return Draw100(r) <= n;
}
// A position drawn evenly from a list of n entries; 0, without a draw, for an empty list.
inline std::size_t PickIndex(Random& r, std::size_t n) {
    if (n == 0) return 0;
    return std::min(n - 1, static_cast<std::size_t>(r.Uniform01() * static_cast<double>(n)));
}
// An entry drawn evenly from a list; nothing, without a draw, for an empty one.
template <class T>
const T* Pick(Random& r, std::span<const T> list) {
    return list.empty() ? nullptr : &list[PickIndex(r, list.size())];
}

// ---- arguments of an animation event or a method called by name ----
// Reads the arguments by position; a position past the end or of another kind reads as absent.
class EventArgs {
public:
    explicit EventArgs(std::span<const Value> args) : a_(args) {}
    std::size_t Size() const { return a_.size(); }
    // The argument as it stands (nil past the end).
    const Value& At(std::size_t i) const { return i < a_.size() ? a_[i] : NilValue(); }
    // A finite number; nothing for anything else.
    std::optional<double> Number(std::size_t i) const {
        if (i < a_.size() && a_[i].IsNumber() && std::isfinite(a_[i].AsNumber())) return a_[i].AsNumber();
        return std::nullopt;
    }
    // A text; empty for anything else.
    std::string Text(std::size_t i) const {
        return i < a_.size() && a_[i].IsString() ? a_[i].AsString() : std::string();
    }
    // A text, or nothing when the argument is no text.
    std::optional<std::string> OptText(std::size_t i) const {
        if (i < a_.size() && a_[i].IsString()) return a_[i].AsString();
        return std::nullopt;
    }
    // The argument's truth as data reads it (nil and false are false).
    bool Flag(std::size_t i) const { return At(i).Truthy(); }

private:
    std::span<const Value> a_;
};

}  // namespace grim

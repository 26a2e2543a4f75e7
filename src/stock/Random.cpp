// The session's random generator.
#include "stock/Random.h"

#include <sstream>

namespace grim {

// Draws come from the scripted queue until it is empty and then from the generator, which a
// scripted draw does not advance; State writes both as text, and SetState parses into locals
// before replacing either.
double Random::Uniform01() {
    if (!scripted_.empty()) {
        const double v = scripted_.front();
        scripted_.pop_front();
        return v;
    }
    return std::generate_canonical<double, 53>(gen_);
}

std::string Random::State() const {
    std::ostringstream out;
    out << gen_;
    // With 17 significant digits a finite double reads back as the same value.
    out.precision(17);
    for (double d : scripted_) out << " s" << d;
    return out.str();
}

bool Random::SetState(const std::string& state) {
    std::istringstream in(state);
    std::mt19937_64 gen;
    in >> gen;
    if (in.fail()) return false;
    std::deque<double> scripted;
    for (std::string word; in >> word;) {
        if (word.size() < 2 || word[0] != 's') return false;
        std::istringstream n(word.substr(1));
        double d = 0;
        if (!(n >> d) || !n.eof()) return false;
        scripted.push_back(d);
    }
    gen_ = gen;
    scripted_ = std::move(scripted);
    return true;
}

}  // namespace grim

// The session's random generator.
#include "stock/Random.h"

namespace grim {

double Random::Uniform01() {
    if (!scripted_.empty()) {
        const double v = scripted_.front();
        scripted_.pop_front();
        return v;
    }
    return std::generate_canonical<double, 53>(gen_);
}

}  // namespace grim

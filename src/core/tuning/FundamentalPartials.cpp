#include "core/tuning/FundamentalPartials.h"

#include <algorithm>
#include <cmath>

namespace sonavel::core {

namespace {

// Ratio window around p/q: a little flat (measurement), more sharp: stiff strings stretch
// overtone p by about B p^2, so the window grows with p up to the eighth (5 % there).
constexpr double kFlatTolerance = 0.006;
constexpr double kSharpTolerance = 0.02;
constexpr double kStretchPerSquare = 0.0008;
constexpr double kStretchedUpTo = 8.0;
constexpr double kLargestRatio = 16.0;
// A lower partial this much weaker than the upper one is not taken as its fundamental. An
// unsteady one must be stronger: drum hits leave faint unsteady peaks all over a frame.
constexpr double kWeakestFundamental = 0.01;
constexpr double kWeakestUnsteadyFundamental = 0.3;

bool nearOvertoneRatio(double ratio) {
    if (ratio < 1.45 || ratio > kLargestRatio * (1.0 + kSharpTolerance)) {
        return false;
    }
    for (const double q : {1.0, 2.0}) {
        const double p = std::round(ratio * q);
        for (double candidate = p - 1.0; candidate <= p + 1.0; candidate += 1.0) {
            const double target = candidate / q;
            if (target < 1.5) {
                continue;
            }
            const double sharp = target <= kStretchedUpTo
                                     ? std::max(kSharpTolerance, kStretchPerSquare * target * target)
                                     : kSharpTolerance;
            if (ratio >= target * (1.0 - kFlatTolerance) && ratio <= target * (1.0 + sharp)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::vector<SpectralPeak> fundamentalPartials(const std::vector<SpectralPeak>& partials) {
    std::vector<SpectralPeak> kept;
    kept.reserve(partials.size());
    for (std::size_t j = 0; j < partials.size(); ++j) {
        if (!partials[j].steady) {
            continue;
        }
        bool overtone = false;
        for (std::size_t i = 0; i < j && !overtone; ++i) {
            const double weakest = partials[i].steady ? kWeakestFundamental : kWeakestUnsteadyFundamental;
            overtone = partials[i].magnitude >= weakest * partials[j].magnitude &&
                       nearOvertoneRatio(partials[j].frequency / partials[i].frequency);
        }
        if (!overtone) {
            kept.push_back(partials[j]);
        }
    }
    return kept;
}

} // namespace sonavel::core

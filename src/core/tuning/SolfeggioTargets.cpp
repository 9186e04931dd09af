#include "core/tuning/SolfeggioTargets.h"

namespace sonavel::core {

// Each offset moves the nearest equal-tempered note (A4 = 440 Hz) onto the target and is
// kept to two decimals on purpose: 432 Hz is -0.32, not 12*log2(432/440).
const std::array<SolfeggioTarget, kTargetCount>& solfeggioTargets() {
    static constexpr std::array<SolfeggioTarget, kTargetCount> kTargets{{
        {0, "174 Hz", "174 Hertz", -0.06},
        {1, "285 Hz", "285 Hertz", 0.48},
        {2, "396 Hz", "396 Hertz", 0.17},
        {3, "417 Hz", "417 Hertz", 0.07},
        {4, "432 Hz", "432 Hertz", -0.32},
        {5, "528 Hz", "528 Hertz", 0.16},
        {6, "639 Hz", "639 Hertz", 0.46},
        {7, "741 Hz", "741 Hertz", 0.02},
        {8, "852 Hz", "852 Hertz", 0.44},
        {9, "963 Hz", "963 Hertz", -0.44},
    }};
    return kTargets;
}

} // namespace sonavel::core

#pragma once

#include "core/tuning/SpectralPeak.h"

#include <vector>

namespace sonavel::core {

// Keeps, of one frame's partials (rising frequency), the steady ones that are not overtones of
// a lower partial: a partial standing near p/q times a lower one (q = 1 or 2, p/q from 3/2 up
// to 16) is dropped. Overtones sit off the equal-tempered grid (the third by +2 cents, the
// fifth by -14, the seventh by -31) and stiff strings stretch them further, so only note
// fundamentals (and notes an overtone cannot explain) are left to read the tuning from. An
// unsteady partial never votes, but a strong one still explains its overtones: a fundamental
// that beats (a detuned ensemble, a piano's unison strings) would otherwise hand its vote to
// its steady third partial, 2 cents sharp. The ratio window is wide enough for stretched
// overtones; a note that happens to fall in it is dropped too, which loses a little data but
// biases nothing. Pure function; any thread.
std::vector<SpectralPeak> fundamentalPartials(const std::vector<SpectralPeak>& partials);

} // namespace sonavel::core

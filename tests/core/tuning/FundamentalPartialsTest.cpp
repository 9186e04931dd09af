#include "core/tuning/FundamentalPartials.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sonavel::core {
namespace {

struct PartialsCase {
    const char* name;
    std::vector<SpectralPeak> partials; // rising frequency
    std::vector<double> kept;           // frequencies left to vote
};

std::vector<double> frequencies(const std::vector<SpectralPeak>& peaks) {
    std::vector<double> out;
    for (const SpectralPeak& peak : peaks) {
        out.push_back(peak.frequency);
    }
    return out;
}

class FundamentalPartialsCases : public ::testing::TestWithParam<PartialsCase> {};

TEST_P(FundamentalPartialsCases, KeepOnlyWhatNoLowerPartialExplains) {
    const PartialsCase& c = GetParam();
    EXPECT_EQ(frequencies(fundamentalPartials(c.partials)), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FundamentalPartialsCases,
    ::testing::Values(
        PartialsCase{
            "overtonesOfASteadyNote", {{100.0, 1.0}, {200.0, 0.6}, {300.0, 0.5}, {400.0, 0.3}}, {100.0}},
        PartialsCase{"stretchedOvertoneOfAStiffString", {{100.0, 1.0}, {803.0, 0.2}}, {100.0}},
        PartialsCase{"aWeakSteadyFundamentalStillExplains", {{100.0, 0.02}, {300.0, 1.0}}, {100.0}},
        // A fundamental that beats or wavers is not measured, but it is there: its third
        // partial, 2 cents sharp of the grid, must not vote in its place.
        PartialsCase{"anUnsteadyFundamentalExplainsButDoesNotVote",
                     {{100.0, 1.0, false}, {300.0, 0.5}, {500.0, 0.3}},
                     {}},
        // Drums leave unsteady peaks everywhere; a faint one must not silence a note above it.
        PartialsCase{"aFaintUnsteadyPeakExplainsNothing", {{100.0, 0.1, false}, {300.0, 1.0}}, {300.0}},
        PartialsCase{"notesAtNoOvertoneRatioAllVote",
                     {{200.0, 1.0}, {283.0, 0.8}, {440.0, 0.5}},
                     {200.0, 283.0, 440.0}}),
    [](const ::testing::TestParamInfo<PartialsCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace sonavel::core

/*
 * One table of inputs and expected results drives both forms of the float to 16-bit conversion,
 * first value by value and then as a whole array, so the two cannot drift apart unnoticed.
 */
#include "engine/encoder/SampleConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace sonavel::engine {
namespace {

TEST(SampleConvert, scalesRoundsAndClips) {
    struct Case {
        float in;
        std::int16_t out;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Full scale is 32768, so 1.0 lands one past the top and is clipped to 32767, while -1.0 fits
    // exactly. Halves go to the even neighbour: 1.5 and 2.5 steps both give 2. NaN becomes
    // silence.
    const std::vector<Case> cases = {
        {0.0f, 0},         {1.0f, 32767},       {-1.0f, -32768},    {1.5f, 32767},
        {-2.0f, -32768},   {0.5f, 16384},       {-0.5f, -16384},    {inf, 32767},
        {-inf, -32768},    {1e30f, 32767},      {std::nanf(""), 0}, {1.5f / 32768, 2},
        {2.5f / 32768, 2}, {-1.5f / 32768, -2}, {0.4f / 32768, 0},  {32766.6f / 32768, 32767},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SampleConvert::floatToInt16(c.in), c.out) << "input " << c.in;
    }
    std::vector<float> in;
    std::vector<std::int16_t> expected;
    for (const Case& c : cases) {
        in.push_back(c.in);
        expected.push_back(c.out);
    }
    std::vector<std::int16_t> out(in.size());
    SampleConvert::floatToInt16(in.data(), out.data(), in.size());
    EXPECT_EQ(out, expected);
}

} // namespace
} // namespace sonavel::engine

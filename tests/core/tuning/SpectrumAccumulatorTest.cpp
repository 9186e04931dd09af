/*
 * Checks when accumulateSpectrum stops reading and what it has summed by then. A fake source fills
 * each block with its own number and counts the requests, so the sum shows which blocks were added
 * and the count shows whether one was requested too many. Each table row pairs a supply of blocks
 * and a byte limit with the expected outcome.
 */
#include "core/tuning/SpectrumAccumulator.h"
#include "core/tuning/CandidateSearch.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace sonavel::core {
namespace {

// A block source that hands out `blocks` blocks of `bytesPerBlock` bytes, then `endValue`.
struct FakeSource {
    int blocks;
    std::int64_t bytesPerBlock;
    std::int64_t endValue = 0;
    int requests = 0;

    std::int64_t read(float* magnitudes) {
        ++requests;
        if (requests > blocks) {
            // A final buffer that was added by mistake would raise every sum by 99.
            std::fill(magnitudes, magnitudes + 16384, 99.0f); // must not be summed
            return endValue;
        }
        std::fill(magnitudes, magnitudes + 16384, static_cast<float>(requests));
        return bytesPerBlock;
    }
};

struct ReadCase {
    const char* name;
    int available;
    std::int64_t bytesPerBlock;
    std::int64_t endValue;
    std::int64_t byteLimit;
    int expectedBlocks;
    // Equals expectedBlocks when the limit stops the reading, and is one higher when the source
    // has to report its end.
    int expectedRequests;
};

class ReadingStops : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingStops, AfterTheBlockThatReachesTheLimitOrAtTheEnd) {
    const ReadCase& c = GetParam();
    FakeSource source{c.available, c.bytesPerBlock, c.endValue};
    const SummedSpectrum spectrum =
        accumulateSpectrum([&](float* magnitudes) { return source.read(magnitudes); }, c.byteLimit);
    EXPECT_EQ(spectrum.blocksRead, c.expectedBlocks);
    EXPECT_EQ(source.requests, c.expectedRequests);
    // A negative end value must not be counted: five blocks of 100 bytes followed by -1 give 500,
    // not 499.
    EXPECT_EQ(spectrum.bytesConsumed, c.expectedBlocks * c.bytesPerBlock);
    // Block n is filled with n, so the sum is 1 + 2 + ... + n; for 135 blocks that is 9180, which
    // a float holds exactly.
    const float expectedSum = static_cast<float>(c.expectedBlocks * (c.expectedBlocks + 1) / 2);
    ASSERT_EQ(spectrum.summed.size(), kSpectrumSize);
    EXPECT_EQ(spectrum.summed[0], expectedSum);
    EXPECT_EQ(spectrum.summed[16383], expectedSum);
    // The sum is longer than the 16384 elements a block supplies, and the element after them must
    // stay zero.
    EXPECT_EQ(spectrum.summed[16384], 0.0f);
}

// 100 s of 44.1 kHz stereo float is 35280000 bytes; each 32768-frame block is 262144 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingStops,
    ::testing::Values(ReadCase{"hundredSecondsAt44k", 1000, 262144, 0, 35280000, 135, 135},
                      ReadCase{"limitReachedExactly", 10, 100, 0, 300, 3, 3},
                      ReadCase{"songEndsFirst", 5, 100, 0, 100000, 5, 6},
                      ReadCase{"errorEndsReading", 5, 100, -1, 100000, 5, 6},
                      ReadCase{"nothingReadable", 0, 100, 0, 100000, 0, 1},
                      ReadCase{"errorAtFirstBlock", 0, 100, -1, 100000, 0, 1},
                      ReadCase{"noLimitStillReadsOneBlock", 10, 100, 0, 0, 1, 1},
                      ReadCase{"failedLimitStillReadsOneBlock", 10, 100, 0, -1, 1, 1}),
    [](const ::testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace sonavel::core

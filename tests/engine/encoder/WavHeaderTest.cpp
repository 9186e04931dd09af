/*
 * WAV headers are built for known and unknown data lengths and checked field by field at their
 * byte offsets, using small little-endian readers that do not depend on the code under test.
 * Formats or lengths that would overflow a header field must give no header at all.
 */
#include "engine/encoder/WavHeader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sonavel::engine {
namespace {

// Each byte is widened before its shift, because a byte promoted to int and shifted by 24 could
// reach the sign bit.
std::uint32_t le32(const WavHeader::Bytes& h, std::size_t at) {
    return std::uint32_t{h[at]} | std::uint32_t{h[at + 1]} << 8 | std::uint32_t{h[at + 2]} << 16 |
           std::uint32_t{h[at + 3]} << 24;
}
std::uint16_t le16(const WavHeader::Bytes& h, std::size_t at) {
    return static_cast<std::uint16_t>(h[at] | h[at + 1] << 8);
}

// The derived fields are spelled out by hand instead of computed: 96000 Hz with 6 channels of 2
// bytes gives a block of 12 bytes and 1152000 bytes per second.
struct FormatCase {
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint32_t byteRate;
    std::uint16_t blockAlign;
};

class WavHeaderFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WavHeaderFormat, describesSixteenBitPcm) {
    const FormatCase c = GetParam();
    const auto h = WavHeader::forDataBytes({c.rate, c.channels}, 1000u * c.blockAlign);
    ASSERT_TRUE(h);
    EXPECT_EQ(0, std::memcmp(h->data(), "RIFF", 4));
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header contributes 36.
    EXPECT_EQ(le32(*h, 4), 36u + 1000u * c.blockAlign);
    EXPECT_EQ(0, std::memcmp(h->data() + 8, "WAVEfmt ", 8));
    EXPECT_EQ(le32(*h, 16), 16u);
    EXPECT_EQ(le16(*h, 20), 1u);
    EXPECT_EQ(le16(*h, 22), c.channels);
    EXPECT_EQ(le32(*h, 24), c.rate);
    EXPECT_EQ(le32(*h, 28), c.byteRate);
    EXPECT_EQ(le16(*h, 32), c.blockAlign);
    EXPECT_EQ(le16(*h, 34), 16u);
    EXPECT_EQ(0, std::memcmp(h->data() + 36, "data", 4));
    EXPECT_EQ(le32(*h, 40), 1000u * c.blockAlign);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavHeaderFormat,
                         ::testing::Values(FormatCase{44100, 2, 176400, 4}, FormatCase{48000, 1, 96000, 2},
                                           FormatCase{96000, 6, 1152000, 12}, FormatCase{8000, 1, 16000, 2}));

TEST(WavHeader, streamOfUnknownLengthMarksBothSizes) {
    const auto h = WavHeader::streaming({44100, 2});
    ASSERT_TRUE(h);
    EXPECT_EQ(le32(*h, 4), 0xFFFFFFFFu);
    EXPECT_EQ(le32(*h, 40), 0xFFFFFFFFu);
    EXPECT_EQ(le16(*h, 22), 2u);
}

TEST(WavHeader, refusesWhatTheFieldsCannotHold) {
    EXPECT_FALSE(WavHeader::streaming({44100, 0}));
    EXPECT_FALSE(WavHeader::streaming({0, 2}));
    EXPECT_FALSE(WavHeader::streaming({44100, 40000}));   // block size above 16 bits
    EXPECT_FALSE(WavHeader::streaming({0xFFFFFFFFu, 2})); // byte rate above 32 bits
    EXPECT_FALSE(WavHeader::forDataBytes({44100, 2}, WavHeader::kMaxDataBytes + 1));
    const auto largest = WavHeader::forDataBytes({44100, 2}, WavHeader::kMaxDataBytes);
    ASSERT_TRUE(largest);
    // The limit comes from the RIFF size, not the data size: 36 more bytes must still fit in 32
    // bits, which leaves 4294967259 for the data.
    EXPECT_EQ(le32(*largest, 4), 0xFFFFFFFFu);
}

} // namespace
} // namespace sonavel::engine

// The voice track in memory: its header, the growth steps of the recording procedure, the
// sizes patched at stop and the clean stop at the limit a WAV header can state.
#include "core/recorder/VoiceBuffer.h"
#include "core/recorder/RecorderWav.h"
#include "core/recorder/TakeAlignment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace sonavel::core {
namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

TEST(RecorderWav, HeaderDescribesTheFormatAndTheSizesWritten) {
    struct Case {
        std::uint16_t channels, bits;
        std::uint32_t rate, blockAlign, bytesPerSecond;
    };
    for (const Case c :
         {Case{2, 16, 44100, 4, 176400}, Case{1, 16, 22050, 2, 44100}, Case{2, 8, 44100, 2, 88200}}) {
        RecorderWavHeader h = recorderWavHeader(c.channels, c.rate, c.bits);
        EXPECT_EQ(std::memcmp(h.data(), "RIFF", 4), 0);
        EXPECT_EQ(std::memcmp(h.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(std::memcmp(h.data() + 36, "data", 4), 0);
        EXPECT_EQ(le32(h.data() + 4), 0u);
        EXPECT_EQ(le32(h.data() + 40), 0u);
        EXPECT_EQ(le32(h.data() + 16), 16u);
        EXPECT_EQ(le16(h.data() + 20), 1);
        EXPECT_EQ(le16(h.data() + 22), c.channels);
        EXPECT_EQ(le32(h.data() + 24), c.rate);
        EXPECT_EQ(le32(h.data() + 28), c.bytesPerSecond);
        EXPECT_EQ(le16(h.data() + 32), c.blockAlign);
        EXPECT_EQ(le16(h.data() + 34), c.bits);
        setRecorderWavSizes(h.data(), 44 + 1764000);
        EXPECT_EQ(le32(h.data() + 4), 1764036u);
        EXPECT_EQ(le32(h.data() + 40), 1764000u);
    }
}

TEST(VoiceBuffer, TenSecondsGiveTheStatedSizes) {
    VoiceBuffer voice;
    ASSERT_TRUE(voice.begin(200000));
    std::vector<std::uint8_t> block(4096, 7);
    std::uint32_t total = 0;
    while (total < 1764000) {
        const auto n = std::min<std::uint32_t>(4096, 1764000 - total);
        ASSERT_TRUE(voice.append(block.data(), n));
        total += n;
    }
    voice.finish();
    EXPECT_EQ(voice.length(), 44u + 1764000u);
    EXPECT_EQ(le32(voice.data() + 4), 1764036u);
    EXPECT_EQ(le32(voice.data() + 40), 1764000u);
    EXPECT_EQ(le16(voice.data() + 22), 2);
    EXPECT_EQ(le32(voice.data() + 24), 44100u);
    EXPECT_EQ(voice.data()[44 + 1000], 7);
    EXPECT_FALSE(voice.reachedLimit());
}

// Growth: a block that reaches the next multiple of the step grows the buffer to what is
// used + the block + one step; otherwise nothing changes.
TEST(VoiceBuffer, GrowsByTheBlockPlusOneStepWhenAStepBoundaryIsReached) {
    struct Case {
        std::uint32_t before; // bytes used before the block, header included
        std::uint32_t block;
        std::size_t allocatedAfter;
    };
    const std::uint32_t step = 1000;
    for (const Case c : {Case{44, 900, 1000}, Case{44, 955, 1000}, Case{44, 956, 44 + 956 + 1000},
                         Case{44, 2500, 44 + 2500 + 1000}}) {
        VoiceBuffer voice;
        ASSERT_TRUE(voice.begin(step));
        std::vector<std::uint8_t> block(c.block, 1);
        ASSERT_TRUE(voice.append(block.data(), c.block));
        EXPECT_EQ(voice.allocated(), c.allocatedAfter) << c.block;
        EXPECT_EQ(voice.length(), c.before + c.block);
        EXPECT_LE(voice.length(), voice.allocated());
    }
    // Many small blocks: the used part never passes what is held.
    VoiceBuffer voice;
    ASSERT_TRUE(voice.begin(step));
    std::vector<std::uint8_t> block(348, 2);
    std::size_t grows = 0, last = voice.allocated();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(voice.append(block.data(), 348));
        ASSERT_LE(voice.length(), voice.allocated());
        grows += voice.allocated() != last;
        last = voice.allocated();
    }
    EXPECT_EQ(grows, 34u); // about once per step: 34844 bytes used, steps of 1000
}

TEST(VoiceBuffer, StopsCleanlyAtTheLimitWithWhatFits) {
    VoiceBuffer voice;
    ASSERT_TRUE(voice.begin(1000, 44 + 10000 + 2)); // room for 2500 frames (and 2 odd bytes)
    std::vector<std::uint8_t> block(4096, 3);
    EXPECT_TRUE(voice.append(block.data(), 4096));
    EXPECT_TRUE(voice.append(block.data(), 4096));
    EXPECT_FALSE(voice.append(block.data(), 4096)); // only 1808 bytes fit: recording ends
    EXPECT_TRUE(voice.reachedLimit());
    EXPECT_EQ(voice.length(), 44u + 10000u);
    EXPECT_FALSE(voice.append(block.data(), 4));
    voice.finish();
    EXPECT_EQ(le32(voice.data() + 40), 10000u);
    EXPECT_EQ(le32(voice.data() + 4), 10036u);
}

TEST(VoiceBuffer, ReleasedBufferTakesNothing) {
    VoiceBuffer voice;
    std::uint8_t b[4] = {};
    EXPECT_FALSE(voice.append(b, 4));
    ASSERT_TRUE(voice.begin(200000));
    voice.release();
    EXPECT_EQ(voice.length(), 0u);
    EXPECT_FALSE(voice.append(b, 4));
    voice.finish(); // harmless
}

} // namespace
} // namespace sonavel::core

namespace sonavel::core {
namespace {

TEST(VoiceBuffer, DropsTheFramesCapturedBeforeTheSongWasHeard) {
    VoiceBuffer voice;
    ASSERT_TRUE(voice.begin(1000));
    std::vector<std::uint8_t> frames(40);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<std::uint8_t>(i / 4); // frame k holds k
    ASSERT_TRUE(voice.append(frames.data(), 40));
    voice.dropLeadingFrames(3);
    voice.finish();
    EXPECT_EQ(voice.length(), 44u + 28u);
    EXPECT_EQ(voice.data()[44], 3);
    EXPECT_EQ(le32(voice.data() + 40), 28u);
    voice.dropLeadingFrames(100); // more than recorded: an empty voice
    voice.finish();
    EXPECT_EQ(voice.length(), 44u);
    EXPECT_EQ(le32(voice.data() + 40), 0u);
}

TEST(TakeAlignment, LeadIsTheVoiceCapturedBeyondTheSongHeard) {
    struct Case {
        std::int64_t voiceBytes;
        double heardSeconds;
        std::uint32_t lead;
    };
    for (const Case c : {Case{4 * 44100, 0.9, 4410}, Case{4 * 44100, 1.0, 0}, Case{4 * 44100, 1.2, 0},
                         Case{-1, 1.0, 0}, Case{4 * 44100, -1.0, 0}})
        EXPECT_EQ(voiceLeadFrames(c.voiceBytes, c.heardSeconds), c.lead);
}

} // namespace
} // namespace sonavel::core

/*
 * These tests draw interleaved float samples, one frame per column, into an image of palette
 * indices and check the rows, colours and connected traces that result. Storage row 0 holds sample
 * +1 and is shown at the bottom, so tests that use at() count rows upwards from there, while
 * displayRow() and toRgb32() run from the top. Expected positions come from literal rows or from
 * rowFor(), whose rounding has its own test. The last two tests turn the indices into 32-bit
 * colours through a palette.
 */
#include "core/visual/WaveformRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace sonavel::core {
namespace {

constexpr int W = WaveformRaster::kWidth;
constexpr int H = WaveformRaster::kHeight;

// Repeats one frame for every column, so the trace stays flat and each column can be checked
// alike. The frame must hold as many values as the channel count passed to draw().
std::vector<float> constantFrames(std::vector<float> frame) {
    std::vector<float> samples;
    for (int x = 0; x < W; ++x) {
        samples.insert(samples.end(), frame.begin(), frame.end());
    }
    return samples;
}

// Rows of column x that hold a non-background pixel.
std::vector<int> litRows(const WaveformRaster& r, int x) {
    std::vector<int> rows;
    for (int y = 0; y < H; ++y) {
        if (r.at(x, y) != WaveformRaster::kBackground) {
            rows.push_back(y);
        }
    }
    return rows;
}

int countColour(const WaveformRaster& r, std::uint8_t colour) {
    int n = 0;
    for (auto p : r.pixels()) {
        n += p == colour ? 1 : 0;
    }
    return n;
}

// The cases fit row = 70 - 70 * sample, rounded and then limited to 0..139. For example 0.5 gives
// 35, and -1 gives 140, which is limited to 139. NaN is drawn like silence. The two cases around
// 1/140 need more than float precision: at this size a float would turn 69.49999997 into 69.5,
// which rounds to 70 instead of 69.
TEST(WaveformRaster, rowFormulaRoundsHalvesToEvenAndClamps) {
    struct Case {
        float sample;
        int row;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // clang-format off
    const std::vector<Case> cases = {
        {1.0f, 0}, {1.5f, 0}, {inf, 0}, {-1.0f, 139}, {-2.0f, 139}, {-inf, 139},
        {0.0f, 70}, {0.5f, 35}, {std::nanf(""), 70},
        {0.75f, 18},                 // exactly 17.5: the even neighbour is 18
        {0.25f, 52},                 // exactly 52.5 -> 52
        {-0.25f, 88},                // exactly 87.5 -> 88
        {-0.75f, 122},               // exactly 122.5 -> 122
        {1.0f / 140, 69},            // 69.49999997: this float lies just above 1/140
        {0.007142812479287386f, 70}, // 69.50000313: just past the half
        {-0.98f, 139},               // 138.6 -> 139
        {-0.995f, 139},              // 139.65 -> 140, clamped
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(WaveformRaster::rowFor(c.sample), c.row) << "sample " << c.sample;
    }
}

TEST(WaveformRaster, silentStereoDrawsTheRightChannelOverTheLeftOnRow70) {
    WaveformRaster r;
    r.draw(constantFrames({0.0f, 0.0f}), 2);
    for (int x = 0; x < W; ++x) {
        ASSERT_EQ(litRows(r, x), std::vector<int>{70}) << "column " << x;
        EXPECT_EQ(r.at(x, 70), WaveformRaster::kOddChannelColour);
    }
    // A full count of W shows that no column kept the left channel's colour, although both
    // channels map to the same row.
    EXPECT_EQ(countColour(r, WaveformRaster::kOddChannelColour), W);
}

// Colours go by the parity of the channel index, so the third channel, index 2, takes the even
// colour again.
TEST(WaveformRaster, eachChannelHasItsColourAndLaterChannelsWin) {
    WaveformRaster r;
    // Left at +0.5 (row 35), right silent (row 70), a third channel at -1 (row 139).
    r.draw(constantFrames({0.5f, 0.0f, -1.0f}), 3);
    for (int x = 0; x < W; ++x) {
        ASSERT_EQ(litRows(r, x), (std::vector<int>{35, 70, 139}));
        EXPECT_EQ(r.at(x, 35), WaveformRaster::kEvenChannelColour);
        EXPECT_EQ(r.at(x, 70), WaveformRaster::kOddChannelColour);
        EXPECT_EQ(r.at(x, 139), WaveformRaster::kEvenChannelColour);
    }
}

TEST(WaveformRaster, fullScaleLandsOnTheBottomAndTopRows) {
    struct Case {
        float sample;
        int row;
    };
    for (const Case c : {Case{1.0f, 0}, Case{1.5f, 0}, Case{-1.0f, 139}, Case{-2.0f, 139}}) {
        WaveformRaster r;
        r.draw(constantFrames({c.sample}), 1);
        for (int x = 0; x < W; ++x) {
            ASSERT_EQ(litRows(r, x), std::vector<int>{c.row}) << "sample " << c.sample << " column " << x;
        }
        // One pixel per column also means that clamped samples draw no vertical run.
        EXPECT_EQ(countColour(r, WaveformRaster::kEvenChannelColour), W);
    }
}

// The sine repeats every 92 columns and moves about four rows per column at its steepest, which
// exercises short runs in both directions.
TEST(WaveformRaster, monoSongDrawsOneConnectedEvenColouredTrace) {
    std::vector<float> samples(W);
    for (int x = 0; x < W; ++x) {
        samples[x] = 0.9f * static_cast<float>(std::sin(2 * std::numbers::pi * x / 92.0));
    }
    WaveformRaster r;
    r.draw(samples, 1);
    EXPECT_EQ(countColour(r, WaveformRaster::kOddChannelColour), 0);
    // The pen starts on the first sample's own row, so column 0 holds a single pixel and no line
    // from the middle.
    int previous = WaveformRaster::rowFor(samples[0]);
    for (int x = 0; x < W; ++x) {
        const int v = WaveformRaster::rowFor(samples[x]);
        // The pen runs from the previous row to this one: the rows it passes, the old one
        // excluded unless it did not move.
        std::vector<int> expected;
        if (v == previous) {
            expected = {v};
        }
        // Rows are collected in ascending order whichever way the pen moves, to match litRows().
        // Going from row 70 to 66 expects 66 to 69. When the row is unchanged this loop adds
        // nothing, hence the separate case above.
        for (int y = std::min(previous, v); y <= std::max(previous, v); ++y) {
            if (y != previous) {
                expected.push_back(y);
            }
        }
        ASSERT_EQ(litRows(r, x), expected) << "column " << x;
        previous = v;
    }
}

// Arbitrary input, extremes included: every column of every channel is drawn, only the
// three colours appear, and each channel's pixels in a column form one unbroken run.
TEST(WaveformRaster, anyInputGivesUnbrokenTracesInTheThreeColours) {
    // The fixed seed repeats the same input on every run, so a failing column can be reproduced.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> wild(-3.0f, 3.0f);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::denorm_min()};
    for (unsigned channels = 1; channels <= 4; ++channels) {
        std::vector<float> samples(W * channels);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // 17 shares no factor with 5 or with the channel counts 1 to 4, so the special values
            // take turns and reach every channel.
            samples[i] = i % 17 == 0 ? specials[i % 5] : wild(rng);
        }
        WaveformRaster r;
        r.draw(samples, channels);
        for (auto p : r.pixels()) {
            // Literal palette indices pin the stored values themselves: 0 is the background, 1 the
            // even channels and 127 the odd ones.
            ASSERT_TRUE(p == 0 || p == 1 || p == 127);
        }
        // Drawn alone, a channel's column holds one contiguous run.
        for (unsigned c = 0; c < channels; ++c) {
            // In the shared image a later channel may paint over part of an earlier run, so each
            // channel is pulled out and drawn by itself before looking for gaps.
            std::vector<float> alone(W);
            for (int x = 0; x < W; ++x) {
                alone[x] = samples[x * channels + c];
            }
            WaveformRaster single;
            single.draw(alone, 1);
            for (int x = 0; x < W; ++x) {
                const auto rows = litRows(single, x);
                ASSERT_FALSE(rows.empty());
                // litRows() lists distinct rows in ascending order, so the span equals the count
                // exactly when none is missing: rows 3 to 7 span five and must number five.
                ASSERT_EQ(rows.back() - rows.front() + 1, static_cast<int>(rows.size())) << "column " << x;
            }
        }
    }
}

TEST(WaveformRaster, steepRampDrawsTheWholeVerticalRun) {
    std::vector<float> samples(W, -1.0f);
    samples[0] = 1.0f; // column 0 at the bottom row, then straight to the top row
    WaveformRaster r;
    r.draw(samples, 1);
    EXPECT_EQ(litRows(r, 0), std::vector<int>{0});
    // Row 0 is left out because the pen was already there in column 0. With 139 rows starting at
    // 1, the run has to reach row 139.
    EXPECT_EQ(litRows(r, 1).size(), 139u); // rows 1..139
    EXPECT_EQ(litRows(r, 1).front(), 1);
    EXPECT_EQ(litRows(r, 2), std::vector<int>{139});
}

// Zero channels and missing samples are different cases: the first leaves only background, the
// second draws a trace at row 70.
TEST(WaveformRaster, noChannelsGiveABlackImageAndShortInputIsSilence) {
    WaveformRaster r;
    r.draw(constantFrames({1.0f, -1.0f}), 2);
    // Drawn over a filled image on purpose: the earlier traces have to be cleared even when there
    // is nothing to draw.
    r.draw(constantFrames({1.0f, -1.0f}), 0);
    EXPECT_EQ(countColour(r, WaveformRaster::kBackground), W * H);

    r.draw(std::vector<float>(10, 1.0f), 1); // ten frames delivered, the rest missing
    EXPECT_EQ(litRows(r, 5), std::vector<int>{0});
    EXPECT_EQ(litRows(r, 200), std::vector<int>{70});
    r.draw({}, 2);
    // The previous draw lit row 0 in this column, so finding row 70 alone also proves that the old
    // image is gone.
    EXPECT_EQ(litRows(r, 0), std::vector<int>{70});
}

TEST(WaveformRaster, displayRowsAndPixelsRunTopDown) {
    // Left channel at the bottom row (+1), right channel at the top row (-1).
    WaveformRaster r;
    r.draw(constantFrames({1.0f, -1.0f}), 2);
    EXPECT_EQ(r.displayRow(0)[0], WaveformRaster::kOddChannelColour);
    EXPECT_EQ(r.displayRow(H - 1)[W - 1], WaveformRaster::kEvenChannelColour);

    // A palette entry takes four bytes: blue, green, red and a reserved one. The table packs them
    // as 0xAARRGGBB with alpha set to ff, so entry 1 becomes 0xff02fe00.
    std::vector<std::uint8_t> palette(WaveformRaster::kPaletteBytes, 0);
    palette[1 * 4 + 1] = 254; // entry 1: blue 0, green 254, red 2
    palette[1 * 4 + 2] = 2;
    palette[127 * 4 + 1] = 2; // entry 127: blue 0, green 2, red 254
    palette[127 * 4 + 2] = 254;
    const auto table = WaveformRaster::rgbTable(
        std::span<const std::uint8_t, WaveformRaster::kPaletteBytes>(palette.data(), palette.size()));
    // The filler value differs from every expected colour, so a checked pixel that was never
    // written would show.
    std::vector<std::uint32_t> rgb(W * H, 0x12345678u);
    ASSERT_TRUE(r.toRgb32(table, rgb));
    EXPECT_EQ(rgb[0], 0xfffe0200u); // top line: the right channel, red
    EXPECT_EQ(rgb[W - 1], 0xfffe0200u);
    EXPECT_EQ(rgb[W], 0xff000000u);                // second line: black
    EXPECT_EQ(rgb[(H - 1) * W + 17], 0xff02fe00u); // bottom line: the left channel, green

    // A target one pixel short is refused, and its first element keeps the filler value.
    std::vector<std::uint32_t> tooSmall(W * H - 1, 7u);
    EXPECT_FALSE(r.toRgb32(table, tooSmall));
    EXPECT_EQ(tooSmall[0], 7u);
}

// Both forms of rgbTable() must agree: one takes entries with named colour fields, the other raw
// bytes in blue, green, red order. Each colour follows a different formula, so swapped channels
// would show. For entry 2, blue is 2, green 253 and red 6, giving 0xff06fd02.
TEST(WaveformRaster, paletteEntriesWithNamedColoursGiveTheSameTable) {
    struct Entry {
        std::uint8_t blue = 0;
        std::uint8_t green = 0;
        std::uint8_t red = 0;
        std::uint8_t reserved = 0;
    };
    std::array<Entry, 256> entries{};
    std::vector<std::uint8_t> bytes(WaveformRaster::kPaletteBytes, 0);
    for (int i = 0; i < 256; ++i) {
        entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>(i * 3), 0x55};
        bytes[i * 4] = entries[i].blue;
        bytes[i * 4 + 1] = entries[i].green;
        bytes[i * 4 + 2] = entries[i].red;
        bytes[i * 4 + 3] = 0x55;
    }
    const auto fromEntries = WaveformRaster::rgbTable(entries);
    EXPECT_EQ(fromEntries,
              WaveformRaster::rgbTable(
                  std::span<const std::uint8_t, WaveformRaster::kPaletteBytes>(bytes.data(), bytes.size())));
    EXPECT_EQ(fromEntries[2], 0xff06fd02u); // the reserved byte never shows
}

} // namespace
} // namespace sonavel::core

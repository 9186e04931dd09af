/*
 * Checks the audio error message, the spectrum palette with its bitmap header, and the presence
 * and version checks on the engine modules. The module test copies the default list and replaces
 * single callbacks, so it can produce each failure while the real modules are in place.
 */
#include "core/app/AudioErrorText.h"
#include "core/app/EngineModules.h"
#include "core/app/SpectrumPalette.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

TEST(AudioErrorText, FourLinesWithTheCode) {
    EXPECT_EQ(audioErrorText("Can't play the file", 2),
              "Can't play the file\r\n\r\nBASS Error Code: 2\r\nBASS_FX Error Code: ");
    EXPECT_EQ(audioErrorText("", -1), "\r\n\r\nBASS Error Code: -1\r\nBASS_FX Error Code: ");
}

TEST(SpectrumPalette, SelectedEntries) {
    const auto pal = spectrumPalette();
    struct Case {
        int index;
        PaletteEntry entry; // blue, green, red
    };
    // Up to 127, green falls and red rises by two per index: 64 gives 256 - 128 = 128 green and
    // 128 red. From 128 on, each block of 32 entries moves in steps of 8, so 159 holds 31 * 8 =
    // 248 blue.
    const Case cases[] = {
        {0, {0, 0, 0, 0}},       {1, {0, 254, 2, 0}},     {64, {0, 128, 128, 0}},  {127, {0, 2, 254, 0}},
        {128, {0, 0, 0, 0}},     {159, {248, 0, 0, 0}},   {160, {255, 0, 0, 0}},   {191, {255, 0, 248, 0}},
        {192, {248, 0, 255, 0}}, {223, {0, 248, 255, 0}}, {224, {0, 255, 255, 0}}, {255, {248, 255, 255, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pal[c.index], c.entry) << c.index;
}

TEST(SpectrumPalette, HeaderBytes) {
    const auto b = bitmapHeaderBytes(kSpectrumBitmapHeader);
    // Fields are little-endian: the header size 40, the width 0x0170 = 368, the height 140, one
    // plane and 8 bits per pixel. The two closing groups 0, 1, 0, 0 are 256 each, the colours used
    // and the important ones.
    const std::array<std::uint8_t, 40> expected{40, 0, 0, 0, 0x70, 1, 0, 0, 140, 0, 0, 0, 1, 0,
                                                8,  0, 0, 0, 0,    0, 0, 0, 0,   0, 0, 0, 0, 0,
                                                0,  0, 0, 0, 0,    1, 0, 0, 0,   1, 0, 0};
    EXPECT_EQ(b, expected);
}

TEST(EngineModules, ChecksPresenceAndVersionInListOrder) {
    auto modules = defaultEngineModules();
    ASSERT_EQ(modules.size(), 2u);
    // An empty result means that no module failed.
    EXPECT_FALSE(checkModulesPresent(modules));
    EXPECT_FALSE(checkModuleVersions(modules)) << "the engine reports version 2.4";

    auto missingEffects = modules;
    missingEffects[1].present = [] { return false; };
    auto f = checkModulesPresent(missingEffects);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, "BASS_FX.DLL does not exists!");
    EXPECT_EQ(f->title, "BASS_FX.DLL");

    // With both missing, only the first module in the list is reported.
    auto bothMissing = missingEffects;
    bothMissing[0].present = [] { return false; };
    f = checkModulesPresent(bothMissing);
    EXPECT_EQ(f->message, "BASS.DLL does not exists");
    EXPECT_EQ(f->title, "BASS.DLL");

    auto oldEffects = modules;
    // This reads as version 2.3, below the required 2.4. The 0x02050001 further down reads as 2.5
    // and is refused too, so newer does not pass.
    oldEffects[1].version = [] { return std::uint32_t{0x02030000}; };
    f = checkModuleVersions(oldEffects);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, "An incorrect version of BASS_FX.DLL was loaded (2.4 is required)");
    EXPECT_EQ(f->title, "Sonavel");

    auto badEngine = modules;
    badEngine[0].version = [] { return std::uint32_t{0x02050001}; };
    EXPECT_EQ(checkModuleVersions(badEngine)->message, "An incorrect version of BASS.DLL was loaded");
}

} // namespace
} // namespace sonavel::core

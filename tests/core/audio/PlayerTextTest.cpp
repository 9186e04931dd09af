/*
 * Checks by table two helpers that work on plain text: one cuts a song title out of a path, the
 * other reads the number a text starts with.
 */
#include "core/audio/PlayerText.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

TEST(PlayerText, SongTitleDropsFolderAndLastFourCharacters) {
    // The cut is four characters whatever the extension, so "track.flac" keeps its dot, and ".mp3"
    // leaves an empty title.
    const std::pair<const char*, const char*> cases[] = {{"/music/Song.mp3", "Song"},
                                                         {"/a/b/My Song.WAV", "My Song"},
                                                         {"Song.mp3", "Song"},
                                                         {"/music/track.flac", "track."},
                                                         {"/music/.mp3", ""},
                                                         {"/music/", ""},
                                                         {"", ""}};
    for (const auto& [path, title] : cases)
        EXPECT_EQ(songTitleOf(path), title) << path;
}

TEST(PlayerText, LeadingNumberReadsLikeVal) {
    // Reading stops at the first character that cannot continue the number, so "4.3.2" gives 4.3.
    // A text without a leading number gives 0.
    const std::pair<const char*, double> cases[] = {
        {"432", 432.0}, {" 432 Hz", 432.0}, {"432.0", 432.0}, {"+432", 432.0}, {"-0.32", -0.32},
        {"440", 440.0}, {"", 0.0},          {"abc", 0.0},     {"-", 0.0},      {"4.3.2", 4.3}};
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(text), value) << text;
}

} // namespace
} // namespace sonavel::core

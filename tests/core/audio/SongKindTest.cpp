/*
 * Checks by table that a path's ending picks its song kind, and that the test for an audio ending
 * is stricter than the kind.
 */
#include "core/audio/SongKind.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

TEST(SongKind, DerivedFromTheEnding) {
    // Audio is also the fallback, so "/m/a.txt" is Audio without an audio ending. The dot is not
    // needed: "kar" and "/m/amid" count as Midi.
    const std::tuple<const char*, SongKind, bool> cases[] = {
        {"/m/a.mp3", SongKind::Audio, true},    {"/m/a.MP3", SongKind::Audio, true},
        {"/m/a.wav", SongKind::Audio, true},    {"/m/a.WaV", SongKind::Audio, true},
        {"/m/a.mid", SongKind::Midi, false},    {"/m/a.KAR", SongKind::Midi, false},
        {"/m/a.kzb", SongKind::Archive, false}, {"/m/a.KZB", SongKind::Archive, false},
        {"/m/a.txt", SongKind::Audio, false},   {"/m/a", SongKind::Audio, false},
        {"", SongKind::Audio, false},           {"ar", SongKind::Audio, false},
        {"kar", SongKind::Midi, false},         {"/m/amid", SongKind::Midi, false},
    };
    for (const auto& [path, kind, audioEnding] : cases) {
        EXPECT_EQ(songKindOf(path), kind) << path;
        EXPECT_EQ(hasAudioEnding(path), audioEnding) << path;
    }
}

} // namespace
} // namespace sonavel::core

// Syncs on the lyric, text and tempo events of MIDI streams (when rendered and when heard),
// and the marks a file's lyric text is read from.
#include "engine/Engine.h"
#include "engine/midi/MidiSequencer.h"
#include "support/MidiFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sonavel::engine;
using namespace sonavel::testsupport;

namespace {

constexpr std::uint32_t kRate = 44100;

// The lyric ticks of tempoChangeSong(): one a bar.
std::vector<std::uint32_t> tempoSongLyricTicks() {
    std::vector<std::uint32_t> ticks;
    for (std::uint32_t bar = 0; bar < 8; ++bar)
        ticks.push_back(bar * 1920);
    return ticks;
}

// The output frame of a tick of tempoChangeSong() (120 BPM, then 90 BPM; division 480).
std::int64_t tempoSongFrame(std::uint32_t tick) {
    const double seconds =
        tick <= kTempoChangeTick ? tick / 960.0 : 8.0 + (tick - kTempoChangeTick) / 480.0 * 0.666667;
    return static_cast<std::int64_t>(std::ceil(seconds * kRate - 1e-6));
}

struct Fired {
    std::uint32_t data;
    std::int64_t at; // frames pulled or rendered before the call that fired it
};

class EngineMidiSync : public ::testing::Test {
protected:
    void SetUp() override {
        writeSineSoundFont(m_dir.file("sine.sf2"));
        const Handle font = m_engine.midiFontInit(m_dir.file("sine.sf2"));
        ASSERT_NE(font, 0u);
        ASSERT_TRUE(m_engine.midiStreamSetFont(0, font));
    }

    Handle create(const SmfWriter& song, std::uint32_t streamFlags) {
        const std::string path = m_dir.file("song" + std::to_string(++m_files) + ".mid");
        song.save(path);
        const Handle h = m_engine.midiStreamCreateFile(path, streamFlags | flags::kFloat);
        EXPECT_NE(h, 0u) << static_cast<int>(m_engine.errorGetCode());
        return h;
    }

    // A sync that records its data and the frame count `*clock` when it fires.
    SyncHandle record(Handle h, SyncType type, std::vector<Fired>& into, std::uint64_t param = 0) {
        const SyncHandle sync =
            m_engine.channelSetSync(h, type, param, [&into, this](Handle, Handle, std::uint32_t data) {
                into.push_back({data, m_clock});
            });
        EXPECT_TRUE(sync) << static_cast<int>(m_engine.errorGetCode());
        return sync;
    }

    // Pulls a decoding stream to its end in `block`-frame reads, keeping m_clock.
    void decodeAll(Handle h, std::size_t block = 441) {
        std::vector<float> buf(2 * block);
        m_clock = 0;
        for (std::int64_t got; (got = m_engine.channelGetDataFloat(h, buf.data(), 2 * block)) > 0;)
            m_clock += got / 2;
    }

    // Renders the offline output for `frames` in `piece`-frame calls, keeping m_clock.
    void renderFor(std::size_t frames, std::size_t piece = 256) {
        for (std::size_t done = 0; done < frames; done += piece) {
            ASSERT_TRUE(m_engine.render(nullptr, piece));
            m_clock += static_cast<std::int64_t>(piece);
        }
    }

    static std::vector<std::uint32_t> dataOf(const std::vector<Fired>& fired) {
        std::vector<std::uint32_t> data;
        for (const Fired& f : fired)
            data.push_back(f.data);
        return data;
    }

    TempDir m_dir;
    Engine m_engine;
    std::int64_t m_clock = 0;
    int m_files = 0;
};

} // namespace

// Decoding: both kinds fire in order, with the event's tick, in the read that renders it.
TEST_F(EngineMidiSync, LyricSyncsOfADecodingStreamFireInOrderWithTheirTicks) {
    const Handle h = create(tempoChangeSong(), flags::kDecode);
    std::vector<Fired> heard, rendered;
    record(h, SyncType::MidiLyric, heard);
    record(h, withMixTime(SyncType::MidiLyric), rendered);
    decodeAll(h);
    EXPECT_EQ(dataOf(heard), tempoSongLyricTicks());
    EXPECT_EQ(dataOf(rendered), tempoSongLyricTicks());
    for (const Fired& f : heard) {
        const std::int64_t frame = tempoSongFrame(f.data);
        EXPECT_LE(f.at, frame) << f.data;
        EXPECT_GT(f.at, frame - 1024 - 441) << f.data; // one source block and one read early at most
    }
}

// Played: a plain sync fires once its event is heard, a mix-time one when it is rendered,
// ahead of the output queue.
TEST_F(EngineMidiSync, APlayedStreamFiresPlainSyncsWhenHeardAndMixTimeOnesWhenRendered) {
    ASSERT_TRUE(m_engine.init(0, kRate, flags::kDeviceOffline));
    const Handle h = create(tempoChangeSong(), 0);
    std::vector<Fired> heard, rendered;
    record(h, SyncType::MidiLyric, heard);
    record(h, withMixTime(SyncType::MidiLyric), rendered);
    ASSERT_TRUE(m_engine.channelPlay(h, false));
    renderFor(5 * kRate);
    const std::vector<std::uint32_t> firstThree{0, 1920, 3840};
    ASSERT_EQ(dataOf(heard), firstThree);
    ASSERT_EQ(dataOf(rendered), firstThree);
    for (std::size_t i = 1; i < firstThree.size(); ++i) {
        const std::int64_t frame = tempoSongFrame(firstThree[i]);
        EXPECT_GE(heard[i].at + 256, frame) << i;     // not before it was heard
        EXPECT_LE(heard[i].at, frame + 2048) << i;    // and within ~45 ms after
        EXPECT_LT(rendered[i].at + 1024, frame) << i; // well ahead of being heard
    }
}

// What a heard sync reads as the position is what is heard: at or past its event, and never
// ahead of what is read once the mixing step is over (a channel read in the step under way is
// not counted a step further).
TEST_F(EngineMidiSync, APositionReadInAHeardSyncIsHeardAndNeverStepsBack) {
    ASSERT_TRUE(m_engine.init(0, kRate, flags::kDeviceOffline));
    const Handle h = create(tempoChangeSong(), 0);
    std::vector<std::int64_t> positions;                         // bytes, in the order they were read
    std::vector<std::pair<std::uint32_t, std::int64_t>> atSyncs; // event tick, tick heard then
    m_engine.channelSetSync(h, SyncType::MidiLyric, 0, [&](Handle, Handle channel, std::uint32_t tick) {
        positions.push_back(m_engine.channelGetPosition(channel));
        atSyncs.emplace_back(tick, m_engine.channelGetPosition(channel, PosMode::MidiTick));
    });
    ASSERT_TRUE(m_engine.channelPlay(h, false));
    for (int piece = 0; piece < static_cast<int>(5 * kRate / 256); ++piece) {
        ASSERT_TRUE(m_engine.render(nullptr, 256));
        positions.push_back(m_engine.channelGetPosition(h));
    }
    ASSERT_EQ(atSyncs.size(), 3u);
    for (const auto& [tick, heardTick] : atSyncs)
        EXPECT_GE(heardTick, tick);
    for (std::size_t i = 1; i < positions.size(); ++i)
        ASSERT_GE(positions[i], positions[i - 1]) << "read " << i;
}

TEST_F(EngineMidiSync, TextAndTempoSyncsCarryTheirTickAndTheNewTempo) {
    const Handle h = create(karaokeSong(), flags::kDecode);
    std::vector<Fired> texts, lyrics;
    record(h, SyncType::MidiText, texts);
    record(h, SyncType::MidiLyric, lyrics);
    decodeAll(h);
    std::vector<std::uint32_t> ticks{0, 0};
    for (std::uint32_t tick = 240; ticks.size() < karaokeTexts().size(); tick += 120)
        ticks.push_back(tick);
    EXPECT_EQ(dataOf(texts), ticks);
    EXPECT_TRUE(lyrics.empty());

    const Handle song = create(tempoChangeSong(), flags::kDecode);
    std::vector<Fired> tempi;
    record(song, SyncType::MidiEvent, tempi, static_cast<std::uint64_t>(MidiEventType::Tempo));
    decodeAll(song);
    EXPECT_EQ(dataOf(tempi), (std::vector<std::uint32_t>{500000, 666667}));
    ASSERT_EQ(tempi.size(), 2u);
    EXPECT_LE(tempi[1].at, tempoSongFrame(kTempoChangeTick));
}

// The player's tempo sync sends the scaled tempo back from the mixing thread, which the
// engine allows; the scale then holds across the song's tempo change.
TEST_F(EngineMidiSync, AMixTimeTempoSyncMaySendEventsToItsStream) {
    ASSERT_TRUE(m_engine.init(0, kRate, flags::kDeviceOffline));
    const Handle h = create(tempoChangeSong(), 0);
    const std::int64_t fullLength = m_engine.channelGetLength(h);
    ASSERT_TRUE(m_engine.channelSetSync(h, withMixTime(SyncType::MidiEvent), 62,
                                        [this, h](Handle, Handle, std::uint32_t tempo) {
                                            m_engine.midiStreamEvent(h, 0, MidiEventType::Tempo, tempo / 2);
                                        }));
    bool ended = false;
    m_engine.channelSetSync(h, SyncType::End, 0, [&](Handle, Handle, std::uint32_t) { ended = true; });
    ASSERT_TRUE(m_engine.channelPlay(h, false));
    renderFor(static_cast<std::size_t>(fullLength / 8 / 2 - kRate / 10));
    EXPECT_FALSE(ended);
    renderFor(kRate / 5);
    EXPECT_TRUE(ended);
}

TEST_F(EngineMidiSync, ASeekFiresSyncsFromItsTargetOn) {
    const Handle h = create(tempoChangeSong(), flags::kDecode);
    std::vector<Fired> heard;
    record(h, SyncType::MidiLyric, heard);
    ASSERT_TRUE(m_engine.channelSetPosition(h, 5000, PosMode::MidiTick));
    decodeAll(h);
    EXPECT_EQ(dataOf(heard), (std::vector<std::uint32_t>{5760, 7680, 9600, 11520, 13440}));
}

TEST_F(EngineMidiSync, MidiSyncsAreCheckedAndRemovable) {
    const Handle h = create(tempoChangeSong(), flags::kDecode);
    std::vector<Fired> fired;
    const SyncHandle sync = record(h, SyncType::MidiLyric, fired);
    EXPECT_TRUE(m_engine.channelRemoveSync(h, sync));
    decodeAll(h);
    EXPECT_TRUE(fired.empty());

    auto none = [](Handle, Handle, std::uint32_t) {};
    EXPECT_FALSE(m_engine.channelSetSync(h, SyncType::MidiEvent, 7, none));
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::IllegalParam);
    const Handle user = m_engine.streamCreate(kRate, 2, flags::kDecode, {});
    for (const SyncType type : {SyncType::MidiLyric, SyncType::MidiText, withMixTime(SyncType::MidiText)}) {
        EXPECT_FALSE(m_engine.channelSetSync(user, type, 0, none));
        EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::IllegalType);
    }
    // Mix-time End syncs are End syncs.
    EXPECT_TRUE(m_engine.channelSetSync(user, withMixTime(SyncType::End), 0, none));
}

TEST_F(EngineMidiSync, MarksListLyricAndTextEventsWithTheirTicksAndPositions) {
    const Handle h = create(lyricSong(1), flags::kDecode);
    const auto lyrics = m_engine.midiStreamGetMarks(h, MidiMarkType::Lyric);
    ASSERT_EQ(lyrics.size(), lyricSyllables().size());
    for (std::size_t i = 0; i < lyrics.size(); ++i) {
        EXPECT_EQ(lyrics[i].index, i);
        EXPECT_EQ(lyrics[i].text, lyricSyllables()[i]);
        EXPECT_EQ(lyrics[i].tick, 96 * (i + 1));
        EXPECT_EQ(lyrics[i].track, 1u);
    }
    // The byte position of a mark leads back to its tick.
    for (const std::size_t i : {std::size_t{0}, lyrics.size() / 2, lyrics.size() - 1}) {
        ASSERT_TRUE(m_engine.channelSetPosition(h, lyrics[i].pos, PosMode::Byte));
        EXPECT_EQ(m_engine.channelGetPosition(h, PosMode::MidiTick), lyrics[i].tick);
    }
    EXPECT_TRUE(m_engine.midiStreamGetMarks(h, MidiMarkType::Text).empty());

    const Handle kar = create(karaokeSong(), flags::kDecode);
    const auto texts = m_engine.midiStreamGetMarks(kar, MidiMarkType::Text);
    ASSERT_EQ(texts.size(), karaokeTexts().size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].text, karaokeTexts()[i]);
    EXPECT_TRUE(m_engine.midiStreamGetMarks(kar, MidiMarkType::Lyric).empty());
    EXPECT_TRUE(m_engine.midiStreamGetMarks(0, MidiMarkType::Lyric).empty());
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::Handle);
}

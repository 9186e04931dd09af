// MIDI streams through the engine: fonts, lengths and positions in bytes and ticks, seeks,
// fine tuning, bad files, and freeing a font while a stream plays it.
#include "engine/Engine.h"
#include "engine/midi/SmfFile.h"
#include "support/MidiFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using namespace sonavel::engine;
using namespace sonavel::testsupport;

namespace {

constexpr std::uint32_t kRate = 44100;

// Frequency of the left channel between two frames.
double measuredHz(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
    return zeroCrossingHz(stereo, from, to, kRate);
}

// The first frame whose left sample is audible, or -1.
std::int64_t onset(const std::vector<float>& stereo) {
    for (std::size_t i = 0; i < stereo.size() / 2; ++i)
        if (std::fabs(stereo[2 * i]) > 1e-3f)
            return static_cast<std::int64_t>(i);
    return -1;
}

float peak(const std::vector<float>& stereo) {
    float p = 0.0f;
    for (const float s : stereo)
        p = std::max(p, std::fabs(s));
    return p;
}

std::uint32_t lengthTicksOf(const SmfWriter& song) {
    SmfFile file;
    EXPECT_TRUE(file.parse(song.bytes()));
    return file.lengthTicks();
}

// A song with silence and then one A4 of the sine font at `tick` for `ticks` (120 BPM, 480).
SmfWriter noteAt(std::uint32_t tick, std::uint32_t ticks) {
    SmfWriter song(1, 480);
    song.addTrack().tempo(0, 500000);
    song.addTrack().program(0, 0, 0).note(tick, ticks, 0, 69);
    return song;
}

class EngineMidiStream : public ::testing::Test {
protected:
    void SetUp() override {
        writeSineSoundFont(m_dir.file("sine.sf2"));
        m_font = m_engine.midiFontInit(m_dir.file("sine.sf2"));
        ASSERT_NE(m_font, 0u) << static_cast<int>(m_engine.errorGetCode());
        ASSERT_TRUE(m_engine.midiStreamSetFont(0, m_font));
    }

    std::string save(const SmfWriter& song, const std::string& name = "song.mid") {
        const std::string path = m_dir.file(name);
        song.save(path);
        return path;
    }

    Handle decoder(const SmfWriter& song, std::uint32_t extraFlags = flags::kFloat) {
        const Handle h = m_engine.midiStreamCreateFile(save(song), flags::kDecode | extraFlags);
        EXPECT_NE(h, 0u) << static_cast<int>(m_engine.errorGetCode());
        return h;
    }

    // Pulls `frames` float stereo frames (fewer at the end) in blocks of `block`.
    std::vector<float> pull(Handle h, std::size_t frames, std::size_t block = 4410) {
        std::vector<float> out;
        std::vector<float> buf(2 * block);
        while (out.size() < 2 * frames) {
            const auto want = static_cast<std::uint32_t>(std::min(2 * block, 2 * frames - out.size()));
            const auto got = m_engine.channelGetDataFloat(h, buf.data(), want);
            if (got <= 0)
                break;
            out.insert(out.end(), buf.begin(), buf.begin() + got);
        }
        return out;
    }

    TempDir m_dir;
    Engine m_engine;
    Handle m_font = 0;
};

} // namespace

TEST_F(EngineMidiStream, LengthInTicksAndBytesFollowsTheTempoMap) {
    const SmfWriter song = tempoChangeSong(); // 120 BPM, then 90 BPM from kTempoChangeTick
    const std::uint32_t ticks = lengthTicksOf(song);
    ASSERT_GT(ticks, kTempoChangeTick);
    const double seconds = 8.0 + (ticks - kTempoChangeTick) / 480.0 * 0.666667;
    const auto frames = std::llround(seconds * kRate);
    struct Case {
        std::uint32_t flags;
        std::int64_t bytesPerFrame;
    };
    for (const Case c : {Case{0, 4}, Case{flags::kFloat, 8}}) {
        const Handle h = decoder(song, c.flags);
        EXPECT_EQ(m_engine.channelGetLength(h, PosMode::MidiTick), ticks);
        EXPECT_NEAR(m_engine.channelGetLength(h, PosMode::Byte), frames * c.bytesPerFrame, c.bytesPerFrame);
        ChannelInfo info;
        ASSERT_TRUE(m_engine.channelGetInfo(h, info));
        EXPECT_EQ(info.freq, kRate);
        EXPECT_EQ(info.chans, 2u);
        // Decoding delivers exactly that many bytes, then ends.
        std::vector<unsigned char> buf(20000);
        std::int64_t total = 0;
        for (std::int64_t got; (got = m_engine.channelGetData(h, buf.data(), 20000)) > 0;)
            total += got;
        EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::Ended);
        EXPECT_EQ(total, m_engine.channelGetLength(h, PosMode::Byte));
        EXPECT_EQ(m_engine.channelGetPosition(h, PosMode::MidiTick), ticks);
        EXPECT_EQ(m_engine.channelIsActive(h), ActiveState::Stopped);
    }
}

TEST_F(EngineMidiStream, TickPositionFollowsWhatWasDecoded) {
    const Handle h = decoder(tempoChangeSong());
    pull(h, 6 * kRate); // 6 s at 120 BPM, division 480: tick 5760
    EXPECT_NEAR(m_engine.channelGetPosition(h, PosMode::MidiTick), 5760, 1);
    pull(h, 4 * kRate); // 2 s more at 120 BPM, then 2 s at 90 BPM (720 ticks a second)
    EXPECT_NEAR(m_engine.channelGetPosition(h, PosMode::MidiTick), kTempoChangeTick + 1440, 1);
    EXPECT_EQ(m_engine.channelGetPosition(h, PosMode::Byte), 10 * kRate * 8);
}

// The note starts at tick 1920 (2 s). Seeking to 1.5 s, by tick or by byte, puts it 0.5 s
// into what follows (FluidSynth starts a note on its next 64-frame block).
TEST_F(EngineMidiStream, ASeekLandsOnTheSampleOfItsTick) {
    const SmfWriter song = noteAt(1920, 960);
    for (const PosMode mode : {PosMode::MidiTick, PosMode::Byte}) {
        const Handle h = decoder(song);
        const std::int64_t target = mode == PosMode::MidiTick ? 1440 : std::int64_t{kRate} * 3 / 2 * 8;
        ASSERT_TRUE(m_engine.channelSetPosition(h, target, mode));
        EXPECT_EQ(m_engine.channelGetPosition(h, PosMode::Byte), std::int64_t{kRate} * 3 / 2 * 8);
        EXPECT_EQ(m_engine.channelGetPosition(h, PosMode::MidiTick), 1440);
        const auto out = pull(h, kRate);
        const std::int64_t start = onset(out);
        EXPECT_GE(start, kRate / 2);
        EXPECT_LE(start, kRate / 2 + 80);
    }
    const Handle h = decoder(song);
    EXPECT_FALSE(m_engine.channelSetPosition(h, lengthTicksOf(song) + 1, PosMode::MidiTick));
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::Position);
    EXPECT_FALSE(m_engine.channelSetPosition(h, -1, PosMode::MidiTick));
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::Position);
}

// After a seek past a program change and a volume controller, the song sounds as if it had
// played from the start: the note after the seek has the song's program and volume.
TEST_F(EngineMidiStream, ASeekRestoresProgramsAndControllers) {
    SmfWriter song(1, 480);
    song.addTrack().tempo(0, 500000);
    song.addTrack().program(0, 0, 5).controller(0, 0, 7, 0).note(1920, 960, 0, 69); // program 5: no sound
    const Handle h = decoder(song);
    ASSERT_TRUE(m_engine.channelSetPosition(h, 1440, PosMode::MidiTick));
    EXPECT_EQ(m_engine.midiStreamGetEvent(h, 0, MidiEventType::Volume), 0);
    EXPECT_LT(peak(pull(h, kRate)), 1e-4f);
}

TEST_F(EngineMidiStream, FineTuneDetunesEveryChannelButTheDrums) {
    struct Case {
        std::uint32_t value;
        double cents;
    };
    for (const Case c : {Case{8192, 0.0}, Case{5632, -31.25}, Case{9472, 15.625}}) {
        const Handle h = decoder(sustainedNoteSong(69, 2.0));
        for (int channel = 0; channel < 16; ++channel) {
            if (channel == 9)
                continue;
            ASSERT_TRUE(m_engine.midiStreamEvent(h, channel, MidiEventType::FineTune, c.value));
        }
        EXPECT_EQ(m_engine.midiStreamGetEvent(h, 0, MidiEventType::FineTune), c.value);
        EXPECT_EQ(m_engine.midiStreamGetEvent(h, 9, MidiEventType::FineTune), 8192);
        const auto out = pull(h, 3 * kRate / 2);
        // FluidSynth sounds a voice's pitch in whole cents (rounding down).
        const double heard = centsFrom(measuredHz(out, kRate / 4, out.size() / 2), 440.0);
        EXPECT_LE(heard, c.cents + 0.05) << c.value;
        EXPECT_GT(heard, c.cents - 1.0) << c.value;
    }
    // 432 Hz as the player asks for it: 5632, within half a cent of A = 432 Hz.
    const Handle h = decoder(sustainedNoteSong(69, 2.0));
    ASSERT_TRUE(m_engine.midiStreamEvent(h, 0, MidiEventType::FineTune, 5632));
    const auto out = pull(h, 3 * kRate / 2);
    EXPECT_NEAR(centsFrom(measuredHz(out, kRate / 4, out.size() / 2), 432.0), 0.0, 0.5);
}

TEST_F(EngineMidiStream, EventsAreCheckedAndReadBack) {
    const Handle h = decoder(sustainedNoteSong(69, 1.0));
    EXPECT_TRUE(m_engine.midiStreamEvent(h, 3, MidiEventType::Volume, 90));
    EXPECT_EQ(m_engine.midiStreamGetEvent(h, 3, MidiEventType::Volume), 90);
    EXPECT_TRUE(m_engine.midiStreamEvent(h, 0, MidiEventType::Transpose, 103));
    EXPECT_EQ(m_engine.midiStreamGetEvent(h, 0, MidiEventType::Transpose), 103);
    EXPECT_EQ(m_engine.midiStreamGetEvent(h, 9, MidiEventType::Transpose), 100);
    EXPECT_EQ(m_engine.midiStreamGetEvent(h, 0, MidiEventType::Tempo), 500000);
    struct Bad {
        int channel;
        MidiEventType event;
        std::uint32_t param;
    };
    for (const Bad b : {Bad{16, MidiEventType::Volume, 10}, Bad{-1, MidiEventType::Volume, 10},
                        Bad{0, MidiEventType::Volume, 128}, Bad{0, MidiEventType::FineTune, 16384},
                        Bad{0, MidiEventType::Transpose, 130}, Bad{0, MidiEventType::Tempo, 0}}) {
        EXPECT_FALSE(m_engine.midiStreamEvent(h, b.channel, b.event, b.param));
        EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::IllegalParam);
    }
    EXPECT_EQ(m_engine.midiStreamGetEvent(h, 3, MidiEventType::Volume), 90);

    // Not a MIDI stream, or no channel at all.
    const Handle user = m_engine.streamCreate(kRate, 2, flags::kDecode, {});
    EXPECT_FALSE(m_engine.midiStreamEvent(user, 0, MidiEventType::Volume, 10));
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::IllegalType);
    EXPECT_EQ(m_engine.channelGetPosition(user, PosMode::MidiTick), -1);
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::NotAvailable);
    EXPECT_FALSE(m_engine.midiStreamEvent(m_font, 0, MidiEventType::Volume, 10));
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::Handle);
}

// Tempo 62 with twice the song's tempo plays it at half speed, across its own tempo change.
TEST_F(EngineMidiStream, TheTempoEventScalesEveryTempoOfTheSong) {
    const SmfWriter song = tempoChangeSong();
    const Handle normal = decoder(song);
    const std::int64_t length = m_engine.channelGetLength(normal, PosMode::Byte);
    const Handle slow = decoder(song);
    ASSERT_TRUE(m_engine.midiStreamEvent(slow, 0, MidiEventType::Tempo, 1000000));
    EXPECT_NEAR(m_engine.channelGetLength(slow, PosMode::Byte), 2 * length, 16);
    const auto all = pull(slow, 60 * kRate);
    EXPECT_NEAR(static_cast<double>(all.size() / 2), 2.0 * length / 8, 2.0);
    // Reading the tempo back gives the song's own tempo there, before the scale.
    EXPECT_EQ(m_engine.midiStreamGetEvent(slow, 0, MidiEventType::Tempo), 666667);
}

TEST_F(EngineMidiStream, BadFilesFailWithAClearCode) {
    const std::vector<std::uint8_t> good = lyricSong(1).bytes();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        ErrorCode code;
    };
    const std::vector<Case> cases{
        {"empty.mid", {}, ErrorCode::FileForm},
        {"header.mid", {good.begin(), good.begin() + 10}, ErrorCode::FileForm},
        {"headeronly.mid", {good.begin(), good.begin() + 14}, ErrorCode::FileForm},
        {"text.mid", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, ErrorCode::FileForm},
        {"riff.mid", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, ErrorCode::FileForm},
    };
    for (const Case& c : cases) {
        writeBytes(m_dir.file(c.name), c.bytes);
        EXPECT_EQ(m_engine.midiStreamCreateFile(m_dir.file(c.name), flags::kDecode), 0u) << c.name;
        EXPECT_EQ(m_engine.errorGetCode(), c.code) << c.name;
    }
    EXPECT_EQ(m_engine.midiStreamCreateFile(m_dir.file("missing.mid"), flags::kDecode), 0u);
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::FileOpen);
    EXPECT_EQ(m_engine.midiStreamCreateFile(m_dir.path().string(), flags::kDecode), 0u);
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::FileOpen);
    // Played streams need an output.
    EXPECT_EQ(m_engine.midiStreamCreateFile(save(lyricSong(1)), 0), 0u);
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::Init);

    // Cut inside its track, a file plays what comes before the cut.
    writeBytes(m_dir.file("cut.mid"), {good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3)});
    const Handle cut = m_engine.midiStreamCreateFile(m_dir.file("cut.mid"), flags::kDecode);
    ASSERT_NE(cut, 0u);
    EXPECT_GT(m_engine.channelGetLength(cut, PosMode::MidiTick), 0);
    EXPECT_LT(m_engine.channelGetLength(cut, PosMode::MidiTick), lengthTicksOf(lyricSong(1)));
}

TEST_F(EngineMidiStream, FontsLoadOnlyFromSoundFontFiles) {
    EXPECT_EQ(m_engine.midiFontInit(m_dir.file("none.sf2")), 0u);
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::FileOpen);
    lyricSong(1).save(m_dir.file("song.sf2"));
    EXPECT_EQ(m_engine.midiFontInit(m_dir.file("song.sf2")), 0u);
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::FileForm);
    EXPECT_FLOAT_EQ(m_engine.midiFontGetVolume(m_font), 1.0f);
    EXPECT_FALSE(m_engine.midiFontSetVolume(m_font, -0.5f));
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::IllegalParam);
    // A font handle is no channel, and a channel no font.
    EXPECT_EQ(m_engine.channelGetLength(m_font), -1);
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::Handle);
    const Handle h = decoder(lyricSong(1));
    EXPECT_FALSE(m_engine.midiFontSetVolume(h, 0.5f));
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::Handle);
    EXPECT_FALSE(m_engine.midiStreamSetFont(h, h));
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::Handle);
}

TEST_F(EngineMidiStream, TheFontVolumeScalesItsStreams) {
    auto level = [&](float volume) {
        EXPECT_TRUE(m_engine.midiFontSetVolume(m_font, volume));
        const Handle h = decoder(sustainedNoteSong(69, 1.0));
        const auto out = pull(h, kRate / 2);
        return peak({out.begin() + kRate / 2, out.end()});
    };
    const float half = level(0.5f);
    const float quarter = level(0.25f);
    ASSERT_GT(half, 0.01f);
    EXPECT_NEAR(quarter / half, 0.5, 0.02);
}

// A stream keeps the font it loaded when the font's handle is freed, even while it plays;
// new streams no longer start with it.
TEST_F(EngineMidiStream, FreeingAFontInUseIsSafe) {
    ASSERT_TRUE(m_engine.init(0, kRate, flags::kDeviceOffline));
    const Handle h = m_engine.midiStreamCreateFile(save(sustainedNoteSong(69, 3.0)), flags::kFloat);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(m_engine.channelPlay(h, false));
    std::vector<float> out(2 * kRate / 2);
    ASSERT_TRUE(m_engine.render(out.data(), kRate / 2));
    ASSERT_TRUE(m_engine.midiFontFree(m_font));
    ASSERT_TRUE(m_engine.render(out.data(), kRate / 2));
    EXPECT_GT(peak(out), 0.01f);
    EXPECT_FALSE(m_engine.midiFontSetVolume(m_font, 0.5f));
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::Handle);
    EXPECT_FALSE(m_engine.midiFontFree(m_font));
    EXPECT_EQ(m_engine.errorGetCode(), ErrorCode::Handle);

    const Handle silent = decoder(sustainedNoteSong(69, 1.0));
    EXPECT_LT(peak(pull(silent, kRate / 2)), 1e-6f);
    EXPECT_TRUE(m_engine.channelFree(h));
}

// Played through the offline output: the stream is heard, its position is what is heard,
// and it ends (an End sync fires once) where the song ends.
TEST_F(EngineMidiStream, APlayedStreamIsMixedAndEnds) {
    ASSERT_TRUE(m_engine.init(0, kRate, flags::kDeviceOffline));
    const SmfWriter song = songOfLength(1.0);
    const Handle h = m_engine.midiStreamCreateFile(save(song), 0);
    ASSERT_NE(h, 0u);
    int ends = 0;
    ASSERT_TRUE(m_engine.channelSetSync(h, SyncType::End, 0, [&](Handle, Handle, std::uint32_t) { ++ends; }));
    ASSERT_TRUE(m_engine.channelSetAttribute(h, Attribute::Volume, 0.5f));
    ASSERT_TRUE(m_engine.channelPlay(h, false));
    std::vector<float> out(2 * kRate / 2);
    ASSERT_TRUE(m_engine.render(out.data(), kRate / 2));
    EXPECT_GT(peak(out), 0.001f);
    EXPECT_NEAR(m_engine.channelGetPosition(h, PosMode::MidiTick), 480, 2);
    EXPECT_NEAR(m_engine.channelGetPosition(h, PosMode::Byte), kRate / 2 * 4, 4);
    ASSERT_TRUE(m_engine.render(out.data(), kRate / 2));
    ASSERT_TRUE(m_engine.render(out.data(), kRate / 2));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(m_engine.channelIsActive(h), ActiveState::Stopped);
}

// Being a channel, a MIDI stream has FFT and level data like any other.
TEST_F(EngineMidiStream, FftAndLevelSeeTheRenderedNote) {
    const Handle h = decoder(sustainedNoteSong(69, 2.0));
    pull(h, kRate / 4);
    std::vector<float> bins(Engine::kFft32768Bins);
    ASSERT_GT(m_engine.channelGetFft32768(h, bins.data()), 0);
    const auto loudest = std::max_element(bins.begin() + 1, bins.end()) - bins.begin();
    EXPECT_NEAR(static_cast<double>(loudest) * kRate / 32768.0, 440.0, 2.0);
    const std::int32_t level = m_engine.channelGetLevel(h);
    EXPECT_GT(level & 0xFFFF, 300);
    EXPECT_GT(level >> 16, 300);
}

// Binding a font to a stream that plays: it goes on sounding, with its programs restored.
TEST_F(EngineMidiStream, AFontBoundWhilePlayingKeepsTheSongSounding) {
    ASSERT_TRUE(m_engine.init(0, kRate, flags::kDeviceOffline));
    SmfWriter song(1, 480);
    song.addTrack().tempo(0, 500000);
    song.addTrack().program(0, 0, 0).note(0, 960, 0, 69).note(1920, 960, 0, 69);
    const Handle h = m_engine.midiStreamCreateFile(save(song), flags::kFloat);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(m_engine.channelPlay(h, false));
    std::vector<float> out(2 * kRate);
    ASSERT_TRUE(m_engine.render(out.data(), kRate));
    ASSERT_TRUE(m_engine.midiStreamSetFont(h, m_font));
    ASSERT_TRUE(m_engine.render(out.data(), kRate));
    ASSERT_TRUE(m_engine.render(out.data(), kRate / 2)); // 2.0 .. 2.5 s: the second note
    EXPECT_GT(peak(out), 0.01f);
}

// The real-time mixing thread renders the stream while another thread sends it events,
// seeks it and binds its font: the song keeps going and every change lands.
TEST_F(EngineMidiStream, EventsSeeksAndFontsFromAnotherThreadWhileTheMixerRenders) {
    ASSERT_TRUE(m_engine.init(-1, kRate));
    const Handle h = m_engine.midiStreamCreateFile(save(tempoChangeSong()), 0);
    ASSERT_NE(h, 0u);
    std::atomic<std::uint32_t> lastLyric{0xFFFFFFFFu};
    ASSERT_TRUE(m_engine.channelSetSync(h, SyncType::MidiLyric, 0,
                                        [&](Handle, Handle, std::uint32_t tick) { lastLyric = tick; }));
    ASSERT_TRUE(m_engine.channelPlay(h, false));
    auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return m_engine.channelGetPosition(h, PosMode::MidiTick) > 0; }));
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(m_engine.midiStreamEvent(h, round % 16, MidiEventType::Volume, 100));
        ASSERT_TRUE(m_engine.midiStreamEvent(h, 0, MidiEventType::FineTune, round % 2 ? 5632 : 8192));
        ASSERT_TRUE(m_engine.midiStreamEvent(h, 0, MidiEventType::Tempo, 400000));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(m_engine.midiStreamSetFont(h, m_font));
    ASSERT_TRUE(m_engine.channelSetPosition(h, 1900, PosMode::MidiTick));
    // The lyric at tick 1920 is heard soon after the seek.
    EXPECT_TRUE(waitFor([&] { return lastLyric.load() == 1920; }));
    EXPECT_EQ(m_engine.midiStreamGetEvent(h, 0, MidiEventType::FineTune), 5632);
    EXPECT_EQ(m_engine.channelIsActive(h), ActiveState::Playing);
    EXPECT_TRUE(m_engine.channelFree(h));
}

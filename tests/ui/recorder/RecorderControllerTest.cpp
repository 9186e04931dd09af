// The recorder in the window: arming (and the archive refusal), the count-in, a voice sung
// through SDL's disk driver landing in vocaltrack.wav, the mix and the saved MP3 with its
// tuning tag, cancelling, a MIDI song, and the level window with and without a microphone.
#include "ui/recorder/RecorderController.h"
#include "core/tags/Id3v1Block.h"
#include "support/DiskCapture.h"
#include "support/MidiFixtures.h"
#include "ui/audio/PlayerFixture.h"
#include "ui/recorder/LevelWindow.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QLabel>
#include <QSlider>

#include <sndfile.h>
#include <sys/resource.h>

#include <csignal>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace sonavel::uitest {
namespace {

namespace fs = std::filesystem;
namespace ts = testsupport;

struct Track {
    int rate = 0, channels = 0;
    std::vector<float> samples; // interleaved
    std::size_t frames() const { return channels ? samples.size() / std::size_t(channels) : 0; }
};

Track readTrack(const fs::path& path) {
    SF_INFO info{};
    Track t;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return t;
    t.rate = info.samplerate;
    t.channels = info.channels;
    t.samples.resize(std::size_t(info.frames * info.channels));
    sf_readf_float(f, t.samples.data(), info.frames);
    sf_close(f);
    return t;
}

std::uint32_t le32At(const fs::path& path, std::streamoff at) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(at);
    unsigned char b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
}

// Left channel over frames [from, to): frequency from rising zero crossings and the peak.
struct Tone {
    double hz = 0;
    float peak = 0;
};
Tone toneOf(const Track& t, std::size_t from, std::size_t to) {
    Tone tone;
    std::size_t first = 0, last = 0, count = 0;
    to = std::min(to, t.frames());
    for (std::size_t i = from + 1; i < to; ++i) {
        const float a = t.samples[(i - 1) * t.channels], b = t.samples[i * t.channels];
        tone.peak = std::max(tone.peak, std::fabs(b));
        if (a < 0 && b >= 0) {
            first = count == 0 ? i : first;
            last = i;
            ++count;
        }
    }
    tone.hz = count < 2 ? 0.0 : double(count - 1) * t.rate / double(last - first);
    return tone;
}

class RecorderControllerTest : public PlayerFixture {
protected:
    fs::path tracks() const { return home() / "TKKK"; }
    ui::RecorderController* recorder() { return window().findChild<ui::RecorderController*>(); }
    bool labelShown(const char* name) { return window().control<QLabel>(name)->isVisibleTo(&window()); }
    bool said(const QString& text) {
        for (const auto& m : dialogs.messages)
            if (m.text == text)
                return true;
        return false;
    }
    // Reopens the engine's devices under the disk driver, whose input file is the microphone.
    void useDiskDevices() {
        engine::Engine& e = shell().engine();
        e.free();
        e.recordFree();
        ASSERT_TRUE(e.recordInit(0));
        ASSERT_TRUE(e.init(1, 44100, 0));
    }
    std::int64_t recordedBytes() {
        const engine::Handle h = recorderState().RecordChannel;
        return h ? shell().engine().recordGetPosition(h) : -1;
    }
};

TEST_F(RecorderControllerTest, AnArchiveIsRefusedAndNothingIsArmed) {
    songRecord().CurrentSongPath = "/songs/tracks.KZB";
    window().control("CmdRec")->setEnabled(true);
    ASSERT_TRUE(press("CmdRec"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("La Registrazione non è possibile con i file KZB "));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Recorder"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MessageIcon::Question);
    EXPECT_FALSE(recorderState().RecordArmed);
    EXPECT_FALSE(labelShown("LblTm(0)"));
    EXPECT_EQ(recorder()->levelWindow(), nullptr);
}

TEST_F(RecorderControllerTest, ArmingShowsTheLabelsAndTheLevelWindow) {
    load(sineSong("song.wav", 440.0, 1.0));
    ASSERT_TRUE(press("CmdRec"));
    EXPECT_TRUE(recorderState().RecordArmed);
    EXPECT_FALSE(enabled("CmdRec"));
    EXPECT_FALSE(enabled("CmdPause"));
    EXPECT_FALSE(enabled("Cmd_Stop"));
    EXPECT_TRUE(enabled("cmdplaystop"));
    EXPECT_TRUE(labelShown("LblTm(0)"));
    EXPECT_EQ(text("LblTm(0)"), QStringLiteral(" Record  On "));
    EXPECT_EQ(text("LblTm(1)"), QStringLiteral(" Press Play"));
    ui::LevelWindow* level = recorder()->levelWindow();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->windowTitle(), QStringLiteral("Level"));
    EXPECT_TRUE(level->metering()); // the dummy driver's silent microphone
    EXPECT_TRUE(dialogs.messages.empty());
    // The input-volume slider sets the input level: the top is full, the bottom silent.
    level->volumeSlider().setValue(25);
    EXPECT_FLOAT_EQ(shell().engine().recordGetVolume(), 0.75f);
    level->close();
    EXPECT_FALSE(level->metering());
}

TEST_F(RecorderControllerTest, WithoutAMicrophoneTheLevelWindowSaysSo) {
    shell().engine().recordFree();
    load(sineSong("song.wav", 440.0, 1.0));
    ASSERT_TRUE(press("CmdRec"));
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text,
              QStringLiteral("Collegare il Microfono e riavviare l' applicazione"));
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("Orvanta"));
    EXPECT_FALSE(recorder()->levelWindow()->metering());
}

// The full take: a 1 kHz voice sung over a 440 Hz song, mixed, encoded and saved.
TEST_F(RecorderControllerTest, AVoiceSungOverASongIsMixedEncodedAndSavedWithItsTuning) {
    if (ts::lamePath().empty())
        GTEST_SKIP() << "lame is not installed";
    const double seconds = 3.0;
    ts::DiskCapture mic(songs.path().string(), ts::sine(1000.0, seconds + 2.0, 44100, 2, 0.5f));
    useDiskDevices();
    load(sineSong("song.wav", 440.0, seconds));
    const std::string saved = songs.file("take.mp3");
    dialogs.files.push_back(QString::fromStdString(saved));
    dialogs.answers = {ui::MessageAnswer::Ok}; // "Crea Mp3 "
    ASSERT_TRUE(press("CmdRec"));
    ASSERT_TRUE(press("CmdPlw"));
    // The count-in: four seconds and a half, waited with the window painting.
    EXPECT_EQ(dialogs.paintingWaits, (std::vector<int>{1000, 1000, 1000, 1000, 500}));
    EXPECT_FALSE(labelShown("LblTm(0)"));
    EXPECT_TRUE(window().control("PicStart")->isVisibleTo(&window()));
    EXPECT_TRUE(recorder()->backingEncoder());
    ASSERT_NE(recorderState().RecordChannel, 0u);
    ASSERT_TRUE(waitUntil([&] { return recordedBytes() >= std::int64_t(seconds * 176400); }, 30000));
    // The level window shows the sung level: half scale fills 16384 / 30000 of the meter.
    ui::LevelMeter& meter = recorder()->levelWindow()->meter();
    ASSERT_TRUE(waitUntil([&] { return meter.barHeight() > 0; }));
    EXPECT_NEAR(meter.barHeight(), meter.height() * 16384.0 / 30000.0, 2.0);
    dialogs.paintingWaits.clear();
    ASSERT_TRUE(press("CmdStw"));

    EXPECT_EQ(recorderState().RecordChannel, 0u);
    EXPECT_EQ(dialogs.paintingWaits.size(), 5u); // the progress steps, then the wait after saving
    EXPECT_TRUE(said(QStringLiteral("Crea Mp3 ")));
    EXPECT_TRUE(said(QStringLiteral("Fatto !")));
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[1].title, QStringLiteral("Save Mp3 File As"));

    // The voice track: the tone at its level, with sizes that match the file.
    const fs::path voicePath = tracks() / "vocaltrack.wav";
    ASSERT_TRUE(fs::exists(voicePath));
    const auto voiceBytes = static_cast<std::uint32_t>(fs::file_size(voicePath));
    EXPECT_EQ(le32At(voicePath, 4), voiceBytes - 8);
    EXPECT_EQ(le32At(voicePath, 40), voiceBytes - 44);
    const Track voice = readTrack(voicePath);
    ASSERT_EQ(voice.rate, 44100);
    ASSERT_EQ(voice.channels, 2);
    EXPECT_GE(voice.frames(),
              std::size_t((seconds - 0.2) * 44100)); // less the lead before the song was heard
    const Tone sung = toneOf(voice, 0, 44100);
    EXPECT_NEAR(sung.hz, 1000.0, 2.0);
    EXPECT_NEAR(sung.peak, 0.5f, 0.01f);

    // The backing track: the song as heard, whole.
    const Track backing = readTrack(tracks() / "BackingTrack.WAV");
    EXPECT_NEAR(toneOf(backing, 4410, 44100).hz, 440.0, 2.0);
    EXPECT_NEAR(double(backing.frames()), seconds * 44100, 0.05 * 44100);

    // The mix holds both from the same start: less the backing, the voice remains.
    const Track mix = readTrack(home() / "LiveTrack.wav");
    ASSERT_EQ(mix.frames(), std::max(voice.frames(), backing.frames()));
    float worst = 0;
    for (std::size_t i = 0; i < 44100 * 2; ++i)
        worst = std::max(worst, std::fabs(mix.samples[i] - backing.samples[i] - voice.samples[i]));
    EXPECT_LT(worst, 3.0f / 32768.0f);

    // The saved MP3 decodes and names the tuning the song was played at; output.mp3 is gone.
    EXPECT_FALSE(fs::exists(home() / "output.mp3"));
    ASSERT_TRUE(fs::exists(saved));
    const auto tag = core::Id3v1Block::read(saved);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->comment.substr(0, 3), "440");
    EXPECT_EQ(tuningChoice().ReferenceTuningText, "440");
    engine::Engine decoder;
    const engine::Handle mp3 = decoder.streamCreateFile(saved, engine::flags::kDecode);
    ASSERT_NE(mp3, 0u);
    EXPECT_NEAR(decoder.channelBytes2Seconds(mp3, decoder.channelGetLength(mp3)),
                double(mix.frames()) / 44100, 0.1);
    EXPECT_TRUE(recorderState().RecordArmed); // a song must be loaded again before the next take
    EXPECT_FALSE(enabled("CmdRec"));
    EXPECT_FALSE(enabled("CmdPlw"));
}

TEST_F(RecorderControllerTest, CancellingLeavesNoMixAndNoMp3) {
    load(sineSong("song.wav", 440.0, 2.0));
    dialogs.answers = {ui::MessageAnswer::Cancel}; // "Crea Mp3 "
    ASSERT_TRUE(press("CmdRec"));
    ASSERT_TRUE(press("CmdPlw"));
    ASSERT_TRUE(waitUntil([&] { return recordedBytes() >= 44100; }));
    ASSERT_TRUE(press("CmdStw"));
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("Registrazione Annullata"));
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("Sonavel"));
    EXPECT_FALSE(recorderState().RecordArmed);
    EXPECT_EQ(recorderState().RecordBuffer.length(), 0u);
    EXPECT_FALSE(fs::exists(home() / "LiveTrack.wav"));
    EXPECT_FALSE(fs::exists(home() / "output.mp3"));
    EXPECT_EQ(dialogs.fileRequests.size(), 1u); // no save dialog
    EXPECT_FALSE(said(QStringLiteral("Fatto !")));
}

TEST_F(RecorderControllerTest, AVoiceTrackThatCannotBeWrittenIsReportedAndNotLeftHalfWritten) {
    load(sineSong("song.wav", 440.0, 2.0));
    dialogs.answers = {ui::MessageAnswer::Cancel}; // "Crea Mp3 "
    ASSERT_TRUE(press("CmdRec"));
    ASSERT_TRUE(press("CmdPlw"));
    ASSERT_TRUE(waitUntil([&] { return recordedBytes() >= 4 * 44100; }));
    {
        // A file size limit fails the write the way a full disk does.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 50000;
        setrlimit(RLIMIT_FSIZE, &small);
        press("CmdStw");
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    bool reported = false;
    for (const auto& m : dialogs.messages)
        reported = reported || (m.text.contains(QStringLiteral("vocaltrack.wav")) &&
                                m.text.contains(QStringLiteral("could not be written")));
    EXPECT_TRUE(reported);
    EXPECT_FALSE(fs::exists(tracks() / "vocaltrack.wav"));
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("Registrazione Annullata"));
}

// MIDI Play and Stop run the recorder's steps around the MIDI stream as audio Play and Stop do.
TEST_F(RecorderControllerTest, AMidiSongIsRecordedToo) {
    const std::string path = songs.file("song.mid");
    ts::lyricSong(1).save(path);
    load(path);
    dialogs.answers = {ui::MessageAnswer::Cancel};
    ASSERT_TRUE(press("CmdRec"));
    EXPECT_TRUE(recorderState().RecordArmed);
    ASSERT_TRUE(press("Cmd_play"));
    EXPECT_EQ(dialogs.paintingWaits, (std::vector<int>{1000, 1000, 1000, 1000, 500}));
    ASSERT_NE(recorderState().RecordChannel, 0u);
    EXPECT_TRUE(recorder()->backingEncoder());
    engine::Engine& e = shell().engine();
    ASSERT_TRUE(waitUntil([&] {
        return recordedBytes() >= 44100 && e.channelGetPosition(songRecord().PlaybackHandle) > 44100;
    }));
    ASSERT_TRUE(press("Cmd_Stop"));
    EXPECT_EQ(recorderState().RecordChannel, 0u);
    EXPECT_GT(fs::file_size(tracks() / "vocaltrack.wav"), 44u + 44100u);
    EXPECT_GT(fs::file_size(tracks() / "BackingTrack.WAV"), 44u + 44100u);
    EXPECT_EQ(le32At(tracks() / "BackingTrack.WAV", 40), fs::file_size(tracks() / "BackingTrack.WAV") - 44);
    EXPECT_FALSE(enabled("Cmd_play"));
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("Registrazione Annullata"));
}

} // namespace
} // namespace sonavel::uitest

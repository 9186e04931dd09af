/*
 * Recordings are written to a scratch folder and judged from outside, by file size and by decoding
 * them again with libsndfile, so a mistake in the writer cannot cancel itself out. A writer is
 * opened, fed whole frames and then closed or discarded; the file is read only after the close.
 * The remaining tests cover clipping of float input, failures reported through return values and
 * the error message, and removal of a discarded file.
 */
#include "engine/encoder/WavFileWriter.h"

#include "engine/encoder/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sndfile.h>
#include <vector>

namespace sonavel::engine {
namespace {

using test::ScratchFolder;

struct Decoded {
    SF_INFO info{};
    std::vector<std::int16_t> samples;
};

// A file that cannot be opened is recorded as a test failure and gives an empty result, so the
// caller's comparisons still run. libsndfile wants the format field zero before opening for
// reading, which the initialiser of info provides.
Decoded readWav(const std::string& path) {
    Decoded d;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &d.info);
    if (f == nullptr) {
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return d;
    }
    d.samples.resize(static_cast<std::size_t>(d.info.frames * d.info.channels));
    sf_readf_short(f, d.samples.data(), d.info.frames);
    sf_close(f);
    return d;
}

TEST(WavFileWriter, roundTripsThroughLibsndfile) {
    ScratchFolder dir;
    struct Case {
        std::uint32_t rate;
        std::uint16_t channels;
        std::size_t frames;
    };
    // 70000 stereo frames pass the internal buffer several times at odd boundaries.
    for (const Case c : {Case{44100, 2, 70001}, Case{22050, 1, 3}, Case{48000, 6, 1000}, Case{8000, 1, 0}}) {
        std::vector<std::int16_t> samples(c.frames * c.channels);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // The multiplier is odd, so no value repeats within 65536 samples and a lost or
            // swapped piece shows up. The subtraction wraps in unsigned arithmetic and the cast
            // brings it back into range: i = 1 gives 7919 - 32768 = -24849.
            samples[i] = static_cast<std::int16_t>(i * 7919 % 65536 - 32768);
        }
        // Each round reuses the name, so opening must also drop the old contents: the first file
        // has 280048 bytes, the second only 50.
        const std::string path = dir.file("take.wav");
        WavFileWriter writer;
        ASSERT_TRUE(writer.open(path, {c.rate, c.channels})) << writer.errorMessage();
        // In uneven pieces, as a recorder delivers them.
        std::size_t at = 0;
        // Pieces grow as 1, 4, 13, 40 frames and the last is cut to what remains; with 3 frames
        // they are 1 and 2. With 0 frames nothing is written, and the file must still be a valid
        // 44-byte header.
        for (std::size_t piece = 1; at < c.frames; piece = piece * 3 + 1) {
            const std::size_t n = std::min(piece, c.frames - at);
            ASSERT_TRUE(writer.write(samples.data() + at * c.channels, n));
            at += n;
        }
        EXPECT_EQ(writer.dataBytes(), samples.size() * 2);
        ASSERT_TRUE(writer.close()) << writer.errorMessage();
        EXPECT_EQ(std::filesystem::file_size(path), 44 + samples.size() * 2);

        const Decoded d = readWav(path);
        EXPECT_EQ(d.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(d.info.samplerate, static_cast<int>(c.rate));
        EXPECT_EQ(d.info.channels, c.channels);
        EXPECT_EQ(d.samples, samples);
    }
}

TEST(WavFileWriter, floatSamplesAreClippedToSixteenBits) {
    ScratchFolder dir;
    WavFileWriter writer;
    ASSERT_TRUE(writer.open(dir.file("f.wav"), {44100, 2}));
    const std::vector<float> frames = {0.0f, 0.5f, 1.0f, -1.0f, 3.0f, -3.0f};
    // The count is in frames, so 3 stereo frames cover all six floats.
    ASSERT_TRUE(writer.writeFloat(frames.data(), 3));
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(readWav(dir.file("f.wav")).samples,
              (std::vector<std::int16_t>{0, 16384, 32767, -32768, 32767, -32768}));
}

TEST(WavFileWriter, reportsFailuresInsteadOfIgnoringThem) {
    ScratchFolder dir;
    {
        WavFileWriter writer;
        EXPECT_FALSE(writer.open(dir.file("missing/take.wav"), {44100, 2}));
        EXPECT_EQ(writer.errorMessage(),
                  "cannot create " + dir.file("missing/take.wav") + ": No such file or directory");
        const std::int16_t frame[2] = {1, 2};
        EXPECT_FALSE(writer.write(frame, 1));
    }
    {
        WavFileWriter writer;
        EXPECT_FALSE(writer.open(dir.file("none.wav"), {44100, 0}));
        EXPECT_FALSE(writer.errorMessage().empty());
    }
    if (std::filesystem::exists("/dev/full")) {
        // A full disk: the failure shows at the latest when the file is closed.
        WavFileWriter writer;
        ASSERT_TRUE(writer.open("/dev/full", {44100, 2}));
        const std::vector<std::int16_t> second(2 * 44100, 5);
        bool allWritten = writer.write(second.data(), 44100);
        // The close comes first in the condition so that it runs even after a failed write; either
        // of the two may be the one to report the full device.
        allWritten = writer.close() && allWritten;
        EXPECT_FALSE(allWritten);
        EXPECT_EQ(writer.errorMessage(), "cannot write /dev/full: No space left on device");
    }
}

TEST(WavFileWriter, discardLeavesNoFile) {
    ScratchFolder dir;
    WavFileWriter writer;
    ASSERT_TRUE(writer.open(dir.file("cancelled.wav"), {44100, 2}));
    const std::int16_t frame[2] = {1, 2};
    ASSERT_TRUE(writer.write(frame, 1));
    writer.discard();
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.file("cancelled.wav")));
}

} // namespace
} // namespace sonavel::engine

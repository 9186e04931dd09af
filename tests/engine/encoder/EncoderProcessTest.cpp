/*
 * Runs real child programs (lame, sh, cat, sleep) behind EncoderProcess and checks what reaches
 * them and what comes back. The usual path is start(), which launches the child and sends a WAV
 * header down its standard input, then writes of 16-bit or float frames, then finish(), which
 * closes that input and returns the exit status. Error kind, message and signal number are read
 * around these calls, because finish() can replace an error left by a write. Output files land in
 * scratch folders passed as the child's working folder. The lame tests skip themselves where lame
 * is not installed.
 */
#include "engine/encoder/EncoderProcess.h"
#include "engine/encoder/ProgramLocator.h"
#include "engine/encoder/WavHeader.h"

#include "engine/encoder/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <pthread.h>
#include <sndfile.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <vector>

namespace sonavel::engine {
namespace {

using test::ScratchFolder;

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison in the caller.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// With a null new set, pthread_sigmask ignores its first argument and only reports the calling
// thread's mask. Call it on the thread that did the writing, since the mask belongs to a thread.
bool sigpipeBlockedOrPending() {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&mask, SIGPIPE) == 1 || sigismember(&pending, SIGPIPE) == 1;
}

// Zero crossings per second of one channel over the middle half of the signal.
double crossingFrequency(const std::vector<float>& frames, int channels, int channel, int rate) {
    // The outer quarters are skipped so that encoder padding or a soft edge cannot disturb the
    // count.
    const std::size_t n = frames.size() / channels;
    std::size_t crossings = 0;
    for (std::size_t i = n / 4 + 1; i < 3 * n / 4; ++i) {
        const float a = frames[(i - 1) * channels + channel];
        const float b = frames[i * channels + channel];
        // Zero counts as positive here, so a sample of exactly 0 between two signs gives one
        // crossing, not two.
        if ((a < 0.0f) != (b < 0.0f)) {
            ++crossings;
        }
    }
    // A sine crosses zero twice per period. One second at 44100 Hz leaves 22050 frames, or 0.5 s:
    // 440 crossings / 2 / 0.5 s = 440 Hz.
    return crossings / 2.0 / ((n / 2.0) / rate);
}

TEST(EncoderProcess, lameEncodesAToneFromItsInput) {
    if (!ProgramLocator::find("lame", "")) {
        GTEST_SKIP() << "lame is not installed (apt-get install lame)";
    }
    ScratchFolder work;
    // Nothing is in this folder, so the lookup has to fall through to PATH.
    ScratchFolder emptyAppFolder;
    constexpr int kRate = 44100;
    std::vector<float> tone(2 * kRate);
    for (int i = 0; i < kRate; ++i) {
        // A different tone per channel makes swapped or mixed-down channels visible in the decoded
        // file.
        tone[2 * i] = 0.5f * std::sin(2 * std::numbers::pi * 440.0 * i / kRate);
        tone[2 * i + 1] = 0.5f * std::sin(2 * std::numbers::pi * 660.0 * i / kRate);
    }
    EncoderProcess encoder;
    ASSERT_TRUE(encoder.start({{"lame", "-b", "192", "-", "output.mp3"}, work.path(), emptyAppFolder.path()},
                              {kRate, 2}))
        << encoder.errorMessage();
    // 44100 is no multiple of 1000: the last call passes 100 frames, so a short final block is
    // covered too.
    for (int at = 0; at < kRate; at += 1000) {
        ASSERT_TRUE(encoder.writeFloat(tone.data() + 2 * at, std::min(1000, kRate - at)))
            << encoder.errorMessage();
    }
    EXPECT_EQ(encoder.finish(), 0) << encoder.errorMessage();
    EXPECT_TRUE(encoder.ok());
    // Floats go out as 16-bit samples: 2 channels of 2 bytes make 4 bytes per frame.
    EXPECT_EQ(encoder.bytesWritten(), WavHeader::kSize + 4u * kRate);

    SF_INFO info{};
    SNDFILE* mp3 = sf_open(work.file("output.mp3").c_str(), SFM_READ, &info);
    ASSERT_NE(mp3, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, kRate);
    std::vector<float> decoded(static_cast<std::size_t>(info.frames) * 2);
    const sf_count_t got = sf_readf_float(mp3, decoded.data(), info.frames);
    sf_close(mp3);
    // The encoder's own header lets the decoder drop its padding: the length comes back exactly.
    EXPECT_EQ(info.frames, kRate);
    EXPECT_EQ(got, kRate);
    // Over the measured half second one crossing more or less moves the result by 1 Hz, so the
    // tolerance allows three.
    EXPECT_NEAR(crossingFrequency(decoded, 2, 0, kRate), 440.0, 3.0);
    EXPECT_NEAR(crossingFrequency(decoded, 2, 1, kRate), 660.0, 3.0);
}

TEST(EncoderProcess, lameThatCannotWriteItsOutputSaysWhy) {
    if (!ProgramLocator::find("lame", "")) {
        GTEST_SKIP() << "lame is not installed (apt-get install lame)";
    }
    ScratchFolder work;
    EncoderProcess encoder;
    // The result is left unchecked because lame may exit before or after the header is written;
    // either way finish() has to give the same report.
    encoder.start({{"lame", "-b", "192", "-", "missing/output.mp3"}, work.path(), ""}, {44100, 2});
    const std::vector<std::int16_t> block(2 * 44100, 100);
    // Stops at the first refused write, or after 20 s of audio if none is refused.
    for (int i = 0; i < 20 && encoder.write(block.data(), 44100); ++i) {
    }
    EXPECT_EQ(encoder.finish(), 255);
    EXPECT_EQ(encoder.error(), EncoderError::ExitStatus);
    EXPECT_EQ(encoder.errorMessage(),
              "lame failed with exit status 255: Can't init outfile 'missing/output.mp3'");
}

TEST(EncoderProcess, programInTheApplicationFolderWinsAndGetsItsArgumentsVerbatim) {
    ScratchFolder app;
    ScratchFolder work;
    // The script ends each argument with a bar, so one split in two would show an extra bar, and
    // saves its whole input unchanged. Both files use relative names and so appear in the working
    // folder.
    app.script("lame", "printf '%s|' \"$@\" > args.txt; cat > received.raw");
    EncoderProcess encoder;
    // A shell in between would split this argument at the space, end the command at the semicolon
    // and expand the variable.
    ASSERT_TRUE(encoder.start(
        {{"lame", "-b", "192", "-", "two words; $HOME", "output.mp3"}, work.path(), app.path()}, {22050, 1}))
        << encoder.errorMessage();
    // Both extremes, both signs, and 258 = 0x0102, whose two bytes differ and so reveal the byte
    // order.
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 258};
    ASSERT_TRUE(encoder.write(samples.data(), samples.size()));
    EXPECT_EQ(encoder.finish(), 0) << encoder.errorMessage();

    EXPECT_EQ(readFile(work.file("args.txt")), "-b|192|-|two words; $HOME|output.mp3|");
    const std::string received = readFile(work.file("received.raw"));
    const auto header = *WavHeader::streaming({22050, 1});
    ASSERT_EQ(received.size(), header.size() + 2 * samples.size());
    EXPECT_EQ(received.substr(0, header.size()), std::string(header.begin(), header.end()));
    const std::string pcm = received.substr(header.size());
    // Little-endian pairs: 1 is 01 00, -1 is ff ff, 32767 is ff 7f, -32768 is 00 80, 258 is 02 01.
    // The explicit length is needed because the literal contains zero bytes.
    EXPECT_EQ(pcm, std::string("\x00\x00\x01\x00\xff\xff\xff\x7f\x00\x80\x02\x01", 12));
}

TEST(EncoderProcess, missingProgramIsReportedByName) {
    ScratchFolder app;
    EncoderProcess encoder;
    EXPECT_FALSE(encoder.start({{"sonavel-no-such-encoder", "-"}, "", app.path()}, {44100, 2}));
    EXPECT_EQ(encoder.error(), EncoderError::NotFound);
    EXPECT_EQ(encoder.errorMessage(), "sonavel-no-such-encoder not found in " + app.path() + " or on PATH");
    const std::int16_t frame[2] = {0, 0};
    EXPECT_FALSE(encoder.write(frame, 1));
    // Using the object after a failed start is harmless, and the first error survives both calls.
    EXPECT_EQ(encoder.finish(), EncoderProcess::kNotStarted);
    EXPECT_EQ(encoder.error(), EncoderError::NotFound);
}

TEST(EncoderProcess, refusesBadStarts) {
    ScratchFolder work;
    struct Case {
        EncoderLaunch launch;
        PcmFormat format;
        EncoderError error;
    };
    // In order: no program at all, zero channels, a working folder that does not exist, and a
    // program given by a path that leads nowhere.
    const std::vector<Case> cases = {
        {{{}, "", ""}, {44100, 2}, EncoderError::BadArguments},
        {{{"cat"}, "", ""}, {44100, 0}, EncoderError::BadArguments},
        {{{"cat"}, work.file("no-such-folder"), ""}, {44100, 2}, EncoderError::NoFolder},
        {{{work.file("missing/lame")}, "", ""}, {44100, 2}, EncoderError::NotFound},
    };
    for (const Case& c : cases) {
        EncoderProcess encoder;
        EXPECT_FALSE(encoder.start(c.launch, c.format));
        EXPECT_EQ(encoder.error(), c.error) << encoder.errorMessage();
        EXPECT_FALSE(encoder.errorMessage().empty());
        // A failed start is final: a second one does not run anything either.
        EXPECT_FALSE(encoder.start({{"cat"}, "", ""}, {44100, 2}));
        // No child was ever left behind, neither by the refused start nor by the second attempt.
        EXPECT_EQ(encoder.pid(), 0);
    }
}

// Encoders that end while data is still coming: the writes fail instead of killing this
// process with SIGPIPE, and the exit status reaches the caller with the encoder's own words.
TEST(EncoderProcess, encoderThatExitsEarlyReportsItsStatus) {
    struct Case {
        std::vector<std::string> argv;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"false"}, 1, "false failed with exit status 1"},
        {{"sh", "-c", "exit 3"}, 3, "sh failed with exit status 3"},
        {{"sh", "-c", "echo 'output.mp3: Permission denied' >&2; exit 2"},
         2,
         "sh failed with exit status 2: output.mp3: Permission denied"},
        {{"sh", "-c", "kill -9 $$"}, 128 + 9, "sh was stopped by signal 9"},
    };
    // 65536 stereo frames of 16-bit samples are 256 KiB, so 64 blocks make 16 MiB.
    const std::vector<std::int16_t> block(2 * 65536, 1000);
    for (const Case& c : cases) {
        EncoderProcess encoder;
        // The encoder may be gone before its header is written: start() then fails already.
        bool failed = !encoder.start({c.argv, "", ""}, {44100, 2});
        // A start may fail here for one reason only, the child closing its input; a program that
        // was not found would make the case meaningless.
        ASSERT_TRUE(!failed || encoder.error() == EncoderError::InputClosed) << encoder.errorMessage();
        for (int i = 0; i < 64 && !failed; ++i) { // 16 MiB: far more than a pipe holds
            failed = !encoder.write(block.data(), block.size() / 2);
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(encoder.error(), EncoderError::InputClosed);
        EXPECT_EQ(encoder.finish(), c.status);
        // Once the child is collected, its nonzero status explains more than the closed pipe and
        // replaces InputClosed.
        EXPECT_EQ(encoder.error(), EncoderError::ExitStatus);
        EXPECT_EQ(encoder.errorMessage(), c.message);
        // Death by a signal is reported as 128 plus its number, as shells do: 137 gives signal 9,
        // while a plain exit 3 gives 0.
        EXPECT_EQ(encoder.termSignal(), c.status > 128 ? c.status - 128 : 0);
        // However the writes suppress SIGPIPE, the thread must come out with it neither blocked
        // nor waiting to be delivered.
        EXPECT_FALSE(sigpipeBlockedOrPending());
    }
}

TEST(EncoderProcess, encoderThatStopsReadingIsAFailureEvenWithStatusZero) {
    EncoderProcess encoder;
    // 100 bytes cover the header and a little audio, so start() succeeds and the failure comes
    // from a later write.
    ASSERT_TRUE(encoder.start({{"sh", "-c", "head -c 100 > /dev/null"}, "", ""}, {44100, 2}));
    const std::vector<std::int16_t> block(2 * 65536, 0);
    bool failed = false;
    for (int i = 0; i < 64 && !failed; ++i) {
        failed = !encoder.write(block.data(), 65536);
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(encoder.finish(), 0);
    // Exit status 0 alone is not success: the unread input keeps the error set, although finish()
    // returns the child's own 0.
    EXPECT_FALSE(encoder.ok());
    EXPECT_EQ(encoder.error(), EncoderError::InputClosed);
    EXPECT_EQ(encoder.errorMessage(), "sh stopped reading its input before the end");
}

// A second encoder must not inherit the first one's pipe: the first would then never see
// the end of its input (as with several conversions running side by side).
TEST(EncoderProcess, parallelEncodersEachSeeTheEndOfTheirInput) {
    EncoderProcess first;
    EncoderProcess second;
    ASSERT_TRUE(first.start({{"sh", "-c", "cat > /dev/null"}, "", ""}, {44100, 2}));
    ASSERT_TRUE(second.start({{"sh", "-c", "cat > /dev/null"}, "", ""}, {44100, 2}));
    // The first is finished while the second is still open, the order in which an inherited pipe
    // end would keep cat waiting. The 10 s limit turns such a hang into a failure.
    EXPECT_EQ(first.finish(std::chrono::milliseconds(10000)), 0) << first.errorMessage();
    EXPECT_TRUE(first.ok());
    EXPECT_EQ(second.finish(std::chrono::milliseconds(10000)), 0) << second.errorMessage();
}

// An empty handler is enough: the default action of SIGALRM would end the process, and an ignored
// signal would not interrupt a write.
extern "C" void countAlarm(int) {}

// Signals arriving while a write waits on a full pipe interrupt it (EINTR); every byte must
// still arrive, once.
TEST(EncoderProcess, interruptedWritesLoseNothing) {
    ScratchFolder work;
    EncoderProcess encoder;
    // The sleep leaves the pipe unread at first, so it fills up and the writes block while alarms
    // arrive.
    ASSERT_TRUE(encoder.start({{"sh", "-c", "sleep 0.2; wc -c > count.txt"}, work.path(), ""}, {44100, 2}));

    struct sigaction alarm {};
    alarm.sa_handler = countAlarm; // no SA_RESTART: blocked writes return EINTR
    sigemptyset(&alarm.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGALRM, &alarm, &previous), 0);
    // Fires every 500 microseconds, starting 500 microseconds from now.
    itimerval every{{0, 500}, {0, 500}};
    setitimer(ITIMER_REAL, &every, nullptr);

    const std::vector<std::int16_t> block(2 * 65536, 3);
    bool allWritten = true;
    for (int i = 0; i < 32; ++i) { // 8 MiB
        // write() stands on the left of && so that every block is still attempted after a failure.
        allWritten = encoder.write(block.data(), 65536) && allWritten;
    }
    // The timer is still running, so waiting for the child is interrupted as well.
    const int status = encoder.finish();

    // The timer goes off before the old handler returns; in the other order a late alarm could
    // meet the default action and kill the test run.
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);

    EXPECT_TRUE(allWritten) << encoder.errorMessage();
    EXPECT_EQ(status, 0) << encoder.errorMessage();
    // 32 blocks of 65536 frames at 4 bytes are 8388608 bytes, plus the header. A lost or repeated
    // piece changes the total.
    EXPECT_EQ(std::stoull(readFile(work.file("count.txt"))), WavHeader::kSize + 32ull * 65536 * 4);
}

TEST(EncoderProcess, destructorClosesTheInputAndReapsTheChild) {
    pid_t pid = 0;
    {
        EncoderProcess encoder;
        ASSERT_TRUE(encoder.start({{"sh", "-c", "cat > /dev/null"}, "", ""}, {44100, 2}));
        pid = encoder.pid();
        ASSERT_GT(pid, 0);
    }
    int status = 0;
    errno = 0;
    // waitpid would return 0 for a child still running and its pid for one not yet collected; -1
    // with ECHILD means the destructor already waited for it.
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(EncoderProcess, abortAndPatienceEndEncodersThatDoNotStop) {
    EncoderProcess waiting;
    ASSERT_TRUE(waiting.start({{"sleep", "60"}, "", ""}, {44100, 2}));
    // sleep never reads its input, so closing the pipe would not end it; abort() ends it with
    // SIGTERM, giving 128 + 15 = 143.
    EXPECT_EQ(waiting.abort(), 128 + SIGTERM);

    EncoderProcess stubborn;
    ASSERT_TRUE(stubborn.start({{"sleep", "60"}, "", ""}, {44100, 2}));
    // Out of patience after 50 ms, finish() kills the child with SIGKILL, giving 128 + 9 = 137.
    EXPECT_EQ(stubborn.finish(std::chrono::milliseconds(50)), 128 + SIGKILL);
    EXPECT_EQ(stubborn.error(), EncoderError::TimedOut);
    EXPECT_EQ(stubborn.errorMessage(), "sleep did not finish in time and was stopped");
    // A repeated finish() gives the stored status again, though the child is gone.
    EXPECT_EQ(stubborn.finish(), 128 + SIGKILL);
}

} // namespace
} // namespace sonavel::engine

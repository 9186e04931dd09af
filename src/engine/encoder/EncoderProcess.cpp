/*
 * Runs an external program with a pipe as its standard input and feeds it PCM data. start()
 * resolves the program, builds the pipe and spawns the child; the write methods all end in
 * writeBytes(), the one place that touches the pipe. finish() and abort() close the pipe and
 * collect the child through reap(). The first recorded error sticks: it makes later writes fail at
 * once, and only finish() may replace it, when the exit status explains a closed pipe better.
 */
#include "engine/encoder/EncoderProcess.h"

#include "engine/encoder/ProgramLocator.h"
#include "engine/encoder/SampleConvert.h"
#include "engine/encoder/WavHeader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace sonavel::engine {

namespace {

constexpr std::size_t kScratchSamples = 16384;
constexpr int kPipeBytes = 1 << 20;
// How long the destructor waits for an encoder whose input is closed. An encoder has at
// most a pipe's worth of data left to encode by then; this only bounds a broken one.
constexpr std::chrono::milliseconds kDestructorPatience{30000};
constexpr std::chrono::milliseconds kAbortPatience{2000};

// Blocks SIGPIPE for the calling thread while a write to the encoder runs, and swallows the
// SIGPIPE that a write to a closed pipe raises (the write then fails with EPIPE, which is
// how the caller learns that the encoder went away). Leaves a SIGPIPE that was already
// pending when it started alone, and restores the thread's signal mask.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_set, &m_old);
        sigset_t pending;
        sigemptyset(&pending);
        // Must be sampled before any write, since afterwards a SIGPIPE of our own could not be
        // told from one that was already waiting.
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeBlock() {
        // The signal has to be consumed while it is still blocked; restoring the old mask first
        // would deliver it to the host. The zero timeout makes this a poll that cannot hang.
        if (m_raised && !m_wasPending) {
            const timespec zero{0, 0};
            while (sigtimedwait(&m_set, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;
    void noteRaised() { m_raised = true; }

private:
    sigset_t m_set{};
    sigset_t m_old{};
    bool m_wasPending = false;
    bool m_raised = false;
};

// Moves `fd` above the standard descriptors so that the child's dup2 onto 0 or 2 can never
// be a no-op that keeps close-on-exec set. Returns the descriptor to use.
int aboveStandardFds(int fd) {
    if (fd > 2) {
        return fd;
    }
    // F_DUPFD_CLOEXEC picks the lowest free descriptor from 3 upwards and sets close-on-exec on
    // the copy, which a plain dup would not do.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

EncoderProcess::EncoderProcess() = default;

EncoderProcess::~EncoderProcess() {
    finish(kDestructorPatience);
}

// Keeps the first error, as later ones are usually its consequences. Returns false in every case
// so that callers can write "return fail(...)".
bool EncoderProcess::fail(EncoderError error, std::string message) {
    if (m_error == EncoderError::None) {
        m_error = error;
        m_message = std::move(message);
    }
    return false;
}

bool EncoderProcess::start(const EncoderLaunch& launch, const PcmFormat& format) {
    if (m_startCalled) {
        return fail(EncoderError::BadArguments, "the encoder has already been started");
    }
    // Set before the arguments are checked, so a start that fails on bad arguments cannot be
    // repeated on the same object either.
    m_startCalled = true;
    if (launch.argv.empty() || launch.argv[0].empty()) {
        return fail(EncoderError::BadArguments, "no encoder program given");
    }
    m_programName = baseName(launch.argv[0]);
    if (!format.isValid()) {
        return fail(EncoderError::BadArguments, "unsupported sample format for " + m_programName + ": " +
                                                    std::to_string(format.channels) + " channels at " +
                                                    std::to_string(format.rate) + " Hz");
    }
    const auto program = ProgramLocator::find(launch.argv[0], launch.programFolder);
    if (!program) {
        std::string where;
        if (launch.argv[0].find('/') != std::string::npos) {
            where = " (" + launch.argv[0] + " is missing or not executable)";
        } else if (!launch.programFolder.empty()) {
            where = " in " + launch.programFolder + " or on PATH";
        } else {
            where = " on PATH";
        }
        return fail(EncoderError::NotFound, m_programName + " not found" + where);
    }
    if (!launch.workingFolder.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(launch.workingFolder, ec)) {
            return fail(EncoderError::NoFolder,
                        "the folder " + launch.workingFolder + " for " + m_programName + " does not exist");
        }
    }

    int fds[2];
    // Close-on-exec keeps the write end out of programs the host starts elsewhere. A copy held
    // there would stop the encoder from seeing end of input after closeInput().
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return fail(EncoderError::StartFailed,
                    "could not start " + m_programName + ": " + std::strerror(errno));
    }
    int readEnd = aboveStandardFds(fds[0]);
    m_inputFd = fds[1];
    // A larger pipe (up to the system's limit, 1 MiB by default) lets the encoder keep
    // reading while its feeder computes the next blocks; failure only keeps the default.
    (void)fcntl(m_inputFd, F_SETPIPE_SZ, kPipeBytes);
    // The encoder's error output goes to an anonymous file so that its last line can be
    // quoted when it fails; without one the encoder shares our standard error.
    m_stderrFd = memfd_create("sonavel-encoder-stderr", MFD_CLOEXEC);
    if (m_stderrFd >= 0) {
        m_stderrFd = aboveStandardFds(m_stderrFd);
    }
    if (readEnd < 0) {
        closeFd(m_inputFd);
        closeFd(m_stderrFd);
        return fail(EncoderError::StartFailed,
                    "could not start " + m_programName + ": " + std::strerror(errno));
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added. closefrom must come last, because it closes
    // everything from 3 up, including the descriptors that the dup2 actions copy from.
    posix_spawn_file_actions_adddup2(&actions, readEnd, STDIN_FILENO);
    if (m_stderrFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, m_stderrFd, STDERR_FILENO);
    }
    if (!launch.workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, launch.workingFolder.c_str());
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The child starts with no blocked signals and the default action for the signals a
    // host program commonly changes (an ignored SIGPIPE would otherwise be inherited).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) {
        sigaddset(&defaults, sig);
    }
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    args.reserve(launch.argv.size() + 1);
    for (const auto& a : launch.argv) {
        // The pointers borrow the strings in launch.argv, which outlive the spawn call. The cast
        // only satisfies the C signature.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    pid_t pid = 0;
    // Uses the path the locator found, without another PATH search, while args still carries
    // argv[0] as the caller gave it.
    const int rc = posix_spawn(&pid, program->c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(readEnd);
    // Our copy of the read end is already closed here; while it stayed open, writing after the
    // encoder's exit would fill the pipe and block instead of failing with EPIPE. posix_spawn
    // returns its error number, so rc is used rather than errno.
    if (rc != 0) {
        closeFd(m_inputFd);
        closeFd(m_stderrFd);
        return fail(EncoderError::StartFailed,
                    "could not start " + m_programName + " (" + *program + "): " + std::strerror(rc));
    }
    m_pid = pid;
    m_format = format;
    m_scratch.resize(kScratchSamples);
    // m_pid is set by now, so if the header cannot be written the child still exists and has to be
    // collected by finish(), abort() or the destructor.
    if (launch.writeWavHeader) {
        const auto header = WavHeader::streaming(format);
        return writeBytes(header->data(), header->size());
    }
    return true;
}

bool EncoderProcess::writeBytes(const void* data, std::size_t bytes) {
    if (m_error != EncoderError::None) {
        return false;
    }
    if (m_inputFd < 0) {
        return fail(EncoderError::WriteFailed, "the encoder is not running");
    }
    SigpipeBlock block;
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (bytes > 0) {
        // A write may take only part of the data. If 4096 of 10000 bytes go through, p moves on by
        // 4096 and the loop tries the remaining 5904.
        const ssize_t n = ::write(m_inputFd, p, bytes);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EPIPE) {
                // EPIPE comes with a SIGPIPE that is now pending on this thread; noting it tells
                // the guard's destructor to swallow it.
                block.noteRaised();
                closeFd(m_inputFd);
                return fail(EncoderError::InputClosed,
                            m_programName + " stopped reading its input before the end");
            }
            // Saved first, because closing the descriptor can change errno.
            const int err = errno;
            closeFd(m_inputFd);
            return fail(EncoderError::WriteFailed,
                        "could not write to " + m_programName + ": " + std::strerror(err));
        }
        p += n;
        bytes -= static_cast<std::size_t>(n);
        m_bytesWritten += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Shared precondition of write() and writeFloat(). When the process is unusable, the empty
// writeBytes() call returns false and records "not running" if no error is set yet. The division
// guards the later size multiplication against overflow.
bool EncoderProcess::checkFrames(std::size_t frames) {
    if (m_error != EncoderError::None || m_inputFd < 0) {
        return writeBytes(nullptr, 0);
    }
    if (frames > SIZE_MAX / m_format.blockAlign()) {
        return fail(EncoderError::BadArguments, "too many frames in one write to " + m_programName);
    }
    return true;
}

bool EncoderProcess::write(const std::int16_t* interleaved, std::size_t frames) {
    if (!checkFrames(frames)) {
        return false;
    }
    const std::size_t samples = frames * m_format.channels;
    if constexpr (std::endian::native == std::endian::little) {
        return writeBytes(interleaved, samples * sizeof(std::int16_t));
    } else {
        // Big-endian hosts swap bytes in the scratch buffer, as the caller's samples are const.
        for (std::size_t done = 0; done < samples;) {
            const std::size_t n = std::min(samples - done, m_scratch.size());
            std::copy_n(interleaved + done, n, m_scratch.data());
            SampleConvert::toLittleEndian(m_scratch.data(), n);
            if (!writeBytes(m_scratch.data(), n * sizeof(std::int16_t))) {
                return false;
            }
            done += n;
        }
        return m_error == EncoderError::None;
    }
}

bool EncoderProcess::writeFloat(const float* interleaved, std::size_t frames) {
    if (!checkFrames(frames)) {
        return false;
    }
    const std::size_t samples = frames * m_format.channels;
    for (std::size_t done = 0; done < samples;) {
        // Works through the scratch buffer in pieces: 20000 samples go out as 16384 and then 3616.
        // A piece may end inside a frame, which does no harm in a continuous byte stream.
        const std::size_t n = std::min(samples - done, m_scratch.size());
        SampleConvert::floatToInt16(interleaved + done, m_scratch.data(), n);
        SampleConvert::toLittleEndian(m_scratch.data(), n);
        if (!writeBytes(m_scratch.data(), n * sizeof(std::int16_t))) {
            return false;
        }
        done += n;
    }
    return m_error == EncoderError::None;
}

void EncoderProcess::closeInput() {
    closeFd(m_inputFd);
}

void EncoderProcess::recordExit(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        m_exitStatus = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        m_signal = WTERMSIG(waitStatus);
        // Follows the shell convention: a child killed by SIGKILL (9) reports 137.
        m_exitStatus = 128 + m_signal;
    } else {
        m_exitStatus = 255;
    }
}

// Collects the child and records how it ended. Zero or positive patience polls until the deadline
// and then kills; negative patience makes waitpid() block, so the deadline below is never reached.
int EncoderProcess::reap(std::chrono::milliseconds patience) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    auto nap = std::chrono::milliseconds(1);
    for (;;) {
        const pid_t r = ::waitpid(m_pid, &status, patience < std::chrono::milliseconds::zero() ? 0 : WNOHANG);
        if (r == m_pid) {
            recordExit(status);
            break;
        }
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Someone else reaped the child (SIGCHLD ignored by the host): the status is lost.
            m_exitStatus = 255;
            fail(EncoderError::ExitStatus, "the exit status of " + m_programName + " could not be read");
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            // SIGKILL cannot be caught or ignored, so this wait may block. It is still needed to
            // remove the zombie and obtain the status.
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            recordExit(status);
            fail(EncoderError::TimedOut, m_programName + " did not finish in time and was stopped");
            break;
        }
        std::this_thread::sleep_for(nap);
        // Naps grow 1, 2, 4, 8, 16 and then stay at 20 ms: a quick exit is noticed early and a
        // long one costs little CPU.
        nap = std::min(nap * 2, std::chrono::milliseconds(20));
    }
    // Once reaped, the number may be given to another process, so it must not be signalled or
    // waited for again.
    m_pid = 0;
    return m_exitStatus;
}

// Returns the last non-blank line within the final 4096 bytes of error output, cut to 200 bytes.
// For "a\nbad input\n", end is 10, lineBreak is 1 and first is 2, which yields "bad input".
std::string EncoderProcess::lastErrorLine() const {
    if (m_stderrFd < 0) {
        return {};
    }
    struct stat st {};
    if (fstat(m_stderrFd, &st) != 0 || st.st_size <= 0) {
        return {};
    }
    constexpr off_t kTail = 4096;
    const off_t from = std::max<off_t>(0, st.st_size - kTail);
    std::string tail(static_cast<std::size_t>(st.st_size - from), '\0');
    // pread() leaves the file offset alone, which matters because the child's standard error
    // shares it.
    const ssize_t n = ::pread(m_stderrFd, tail.data(), tail.size(), from);
    if (n <= 0) {
        return {};
    }
    tail.resize(static_cast<std::size_t>(n));
    const std::size_t end = tail.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) {
        return {};
    }
    const std::size_t lineBreak = tail.find_last_of("\r\n", end);
    const std::size_t first =
        tail.find_first_not_of(" \t", lineBreak == std::string::npos ? 0 : lineBreak + 1);
    constexpr std::size_t kLongest = 200;
    return tail.substr(first, std::min(end + 1 - first, kLongest));
}

int EncoderProcess::finish(std::chrono::milliseconds patience) {
    if (m_finished) {
        return m_exitStatus;
    }
    // Must come before the wait: the encoder reads until end of input, so with the pipe open both
    // sides could wait for each other forever.
    closeInput();
    if (m_pid > 0) {
        reap(patience);
        if (m_exitStatus != 0 && (m_error == EncoderError::None || m_error == EncoderError::InputClosed)) {
            // Cleared because fail() would otherwise keep the earlier InputClosed and ignore the
            // new message.
            m_error = EncoderError::None; // the exit status says more than the closed pipe
            std::string message =
                m_signal != 0 ? m_programName + " was stopped by signal " + std::to_string(m_signal)
                              : m_programName + " failed with exit status " + std::to_string(m_exitStatus);
            const std::string detail = lastErrorLine();
            if (!detail.empty()) {
                message += ": " + detail;
            }
            fail(EncoderError::ExitStatus, std::move(message));
        }
    }
    // Closed only now, since lastErrorLine() above reads from it.
    closeFd(m_stderrFd);
    m_finished = true;
    return m_exitStatus;
}

// Unlike finish(), this does not turn the exit status into an error, so a child ended by SIGTERM
// leaves m_error as it was.
int EncoderProcess::abort() {
    if (m_finished) {
        return m_exitStatus;
    }
    closeInput();
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        reap(kAbortPatience);
    }
    closeFd(m_stderrFd);
    m_finished = true;
    return m_exitStatus;
}

} // namespace sonavel::engine

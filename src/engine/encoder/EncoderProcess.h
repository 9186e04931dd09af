#pragma once
// An external encoder (Debian's `lame`) running as a child process that reads a WAV stream
// on its standard input: started from an argument vector, never through a shell; fed a WAV
// header and 16-bit PCM; closed and waited for, so it never outlives its owner as a zombie.
// Owned by whoever feeds it (the engine's encoder facility, a test); one thread at a time.

#include "engine/encoder/EncoderLaunch.h"
#include "engine/encoder/PcmFormat.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sonavel::engine {

enum class EncoderError {
    None,
    BadArguments, // empty argument vector or a format no WAV header can describe
    NotFound,     // the program is neither in the program folder nor on PATH
    NoFolder,     // the working folder does not exist
    StartFailed,  // the program exists but could not be started
    InputClosed,  // the encoder stopped reading before the end of the stream
    WriteFailed,  // another error writing to the encoder
    ExitStatus,   // the encoder ended with a non-zero status or was killed
    TimedOut,     // the encoder did not end in time after its input was closed
};

class EncoderProcess {
public:
    static constexpr std::chrono::milliseconds kWaitForever{-1};
    static constexpr int kNotStarted = -1;

    EncoderProcess();
    // Closes the input and waits for the encoder, like finish().
    ~EncoderProcess();
    EncoderProcess(const EncoderProcess&) = delete;
    EncoderProcess& operator=(const EncoderProcess&) = delete;

    // Starts the encoder with `format` as the layout of what write() receives. On failure
    // nothing is left running and error()/errorMessage() say why (for a missing program:
    // "lame not found in <folder> or on PATH"). When the program started but went away
    // before taking its header, start() fails with InputClosed and finish() still gives
    // its exit status. A process can be started once.
    bool start(const EncoderLaunch& launch, const PcmFormat& format);

    // Writes interleaved frames (channels as given to start). Blocks while the encoder's
    // pipe is full. Returns false once any write has failed; an encoder that has gone away
    // never raises SIGPIPE in this process. Frame counts are frames, not samples.
    bool write(const std::int16_t* interleaved, std::size_t frames);
    bool writeFloat(const float* interleaved, std::size_t frames); // converted with clipping
    bool writeBytes(const void* data, std::size_t bytes);          // raw bytes, no conversion

    // Closes the encoder's input and waits for it to end. Returns its exit status: 0 for
    // success, 1..255 as it exited, 128 + n when killed by signal n (see termSignal()),
    // kNotStarted when it never ran. With a finite `patience` an encoder still running
    // after that long is killed (TimedOut). Later calls return the same status.
    int finish(std::chrono::milliseconds patience = kWaitForever);
    // Stops the encoder at once (closes its input, sends SIGTERM, kills it after two
    // seconds) and waits for it; for cancelled work whose output is thrown away.
    int abort();

    bool isRunning() const { return m_pid > 0; }
    // The signal that ended the encoder (0 when it exited by itself or never ran); tells a
    // status of 128 + n from a plain exit status above 128.
    int termSignal() const { return m_signal; }
    bool ok() const { return m_error == EncoderError::None; }
    EncoderError error() const { return m_error; }
    // A sentence for the user naming the program; empty while nothing went wrong.
    const std::string& errorMessage() const { return m_message; }
    // Process id while running (0 otherwise); for diagnostics and tests.
    pid_t pid() const { return m_pid; }
    std::uint64_t bytesWritten() const { return m_bytesWritten; }

private:
    bool fail(EncoderError error, std::string message);
    bool checkFrames(std::size_t frames);
    void closeInput();
    int reap(std::chrono::milliseconds patience);
    void recordExit(int waitStatus);
    std::string lastErrorLine() const;

    std::string m_programName; // for messages: argv[0] without its folder
    PcmFormat m_format;
    pid_t m_pid = 0;
    int m_inputFd = -1;
    int m_stderrFd = -1; // what the encoder wrote to its standard error, kept to quote it
    int m_exitStatus = kNotStarted;
    int m_signal = 0; // the signal that ended the encoder, 0 when it exited
    bool m_startCalled = false;
    bool m_finished = false;
    EncoderError m_error = EncoderError::None;
    std::string m_message;
    std::uint64_t m_bytesWritten = 0;
    std::vector<std::int16_t> m_scratch; // reused for float conversion
};

} // namespace sonavel::engine

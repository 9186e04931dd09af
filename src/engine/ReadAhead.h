#pragma once
// Decodes a played file stream ahead of the mix on a reader thread of its own, into a
// lock-free single-producer/single-consumer ring, so the thread that mixes never reads the
// disk. The first frames of the file stay in memory (restarts and loops need no disk), and a
// seek prepared off the mixing thread brings its first frames along. Owned by its FileStream;
// read() and seek() run under the channel's lock (one consumer at a time) and take no other
// lock; prepareSeek() runs on any thread but the mixing thread.
//
// The ring carries pieces, each a small header (the seek it belongs to, its frame count,
// whether the file ended there) followed by its frames. A seek only tells the reader where
// to go next; the pieces of older seeks still in the ring are skipped by the reader's
// consumer, so neither side ever waits for the other.

#include "engine/FloatRing.h"

#include <sndfile.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sonavel::engine {

class ReadAhead {
public:
    // Takes over reading `file` (still owned, and closed, by the caller after this object is
    // gone) from frame `startFrame`; `path` opens a second handle for prepared seeks.
    ReadAhead(SNDFILE* file, const std::string& path, std::uint32_t chans, std::int64_t startFrame);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Up to `frames` frames from the current position. With `mayWait` a caller that finds the
    // ring empty waits for the reader; without, it gets fewer frames (the reader is behind).
    // `ended` is set when the file has nothing more from here.
    std::size_t read(float* out, std::size_t frames, bool mayWait, bool& ended);
    // Moves the read position to `frame`; never reads the disk.
    void seek(std::int64_t frame);
    // Decodes the first frames at `frame` now, so that a following seek(frame) has them at once.
    void prepareSeek(std::int64_t frame);

    static constexpr std::size_t kStartFrames = 16384; // kept from the start of the file
    static constexpr std::size_t kRingFrames = 32768;  // decoded ahead (~0.7 s at 44.1 kHz)
    static constexpr std::size_t kPieceFrames = 4096;  // decoded per disk read
    static constexpr std::size_t kHeader = 3;          // floats before a piece's frames

private:
    // Frames served before the ring: the file's start or a prepared seek's first frames.
    struct Front {
        const std::vector<float>* samples = nullptr;
        std::size_t pos = 0;   // next frame
        std::size_t count = 0; // frames it holds
    };

    void run();
    std::size_t takeFront(float* out, std::size_t frames);
    static std::size_t decode(SNDFILE* file, float* out, std::size_t frames, std::uint32_t chans);

    SNDFILE* m_file;
    SNDFILE* m_seekFile = nullptr; // the second handle, for prepareSeek()
    const std::uint32_t m_chans;
    FloatRing m_ring;
    std::vector<float> m_start;
    std::size_t m_startFrames = 0;

    // Consumer side (channel lock).
    Front m_front;
    std::vector<float> m_seekFront;
    std::uint32_t m_wanted = 0;  // the seek whose pieces are read; the others are skipped
    std::size_t m_pieceLeft = 0; // samples of the current piece not yet read
    bool m_pieceEnds = false;    // the file ends after the current piece
    bool m_ended = false;        // ... and the piece is read

    // Prepared seeks (any non-mixing thread).
    std::mutex m_prepareMutex;
    std::vector<float> m_prepared;
    std::size_t m_preparedFrames = 0;
    std::int64_t m_preparedAt = -1;

    // Seek requests for the reader: `m_target` is written before `m_generation` is bumped.
    std::atomic<std::uint32_t> m_generation{0};
    std::atomic<std::int64_t> m_target{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_wakeMutex; // only for the reader's and a waiting consumer's naps
    std::condition_variable m_wake;
    std::thread m_reader;
};

} // namespace sonavel::engine

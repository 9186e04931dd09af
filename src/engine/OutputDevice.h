#pragma once
// The open output device (SDL2, 44100 Hz stereo float, or no sound) and the engine's mixing
// thread. The mixing thread pulls every playing channel a little ahead into a short ring
// that the device callback drains; with no sound the mixing thread drains it in real time.
// An offline output has no thread at all: render() mixes and drains on its caller, which is
// then the mixing thread. Owned by Engine::Impl; open/close from the thread that calls
// init()/free().

#include "engine/Channel.h"
#include "engine/FloatRing.h"
#include "engine/PlayClock.h"

#include <SDL.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sonavel::engine {

class OutputDevice {
public:
    // Returns the channels to mix now (playing, not decoding, not freed); called briefly.
    using Snapshot = std::function<void(std::vector<std::shared_ptr<Channel>>&)>;
    // Called on the mixing thread when a played channel reached its end (not a loop point).
    using Ended = std::function<void(const std::shared_ptr<Channel>&)>;

    OutputDevice(Snapshot snapshot, Ended ended);
    ~OutputDevice();
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    enum class Kind { Sdl, Silent, Offline };
    // deviceName empty with Kind::Sdl = default device. Sets Driver/Start on failure.
    bool open(Kind kind, const char* deviceName, std::uint32_t freq);
    void close();

    bool offline() const { return m_kind == Kind::Offline; }
    // Offline output only: plays `frames` frames as a device would take them, in device-sized
    // pieces, keeping the same queue ahead; writes them (interleaved stereo) to `out` if given.
    void render(float* out, std::size_t frames);
    // True on the thread that is mixing a block right now (the mixing thread or render()'s
    // caller): such a thread must never wait for anything outside the engine.
    static bool onMixingThread();
    // True on the real-time mixing thread while it mixes: it must take what is ready and go on.
    // (render()'s caller may wait: nobody is listening in real time.)
    static bool mustNotWait();
    // On the thread mixing a block (or firing heard syncs between blocks): seconds of output
    // mixed but not yet heard when it began, i.e. how long until its first frame is heard.
    // 0 elsewhere.
    static double queuedAheadSeconds();
    // On the thread mixing a block: the output frame where that block ends. -1 elsewhere.
    static std::int64_t blockOutputEnd();
    // Keeps the mixer from starting a step until the lock is dropped (a group seek moves
    // several channels between two steps). Never on the mixing thread.
    std::unique_lock<std::mutex> holdMixing() { return std::unique_lock(m_step); }

    std::uint32_t freq() const { return m_freq; }
    // Output frames mixed but not yet heard: those queued ahead of the device and the part
    // of the device's own buffer it has not played yet; with `through`, those up to that
    // output frame only. Any thread.
    double framesAheadOfEar(std::int64_t through = -1) const;
    // Device callbacks that found the mix not ready (an underrun each); any thread.
    std::uint64_t underruns() const { return m_underruns.load(std::memory_order_relaxed); }

private:
    static void sdlCallback(void* user, Uint8* stream, int len);
    void run();
    void mixBlock();
    // Between mixing steps: lets the channels fire the syncs of what has been heard since.
    // True while some channel still has syncs waiting to be heard.
    bool fireHeardSyncs();
    void mixChannel(const std::shared_ptr<Channel>& ch);
    // Adds to `jumps` each output frame where the channel's position jumped (a seek, a restart).
    std::size_t pullResampled(Channel& ch, float* out, std::size_t frames, std::vector<std::size_t>& jumps);

    Snapshot m_snapshot;
    Ended m_ended;
    FloatRing m_ring;
    Kind m_kind = Kind::Silent;
    SDL_AudioDeviceID m_device = 0;
    std::uint32_t m_freq = 44100;
    std::atomic<bool> m_running{false};
    std::mutex m_step; // held while a block is mixed
    std::thread m_thread;

    // De-clicking. What each channel added to the last frame of the previous block, so that a
    // channel entering the mix (start, resume) fades in, one leaving it (pause, stop, free,
    // end) fades out from where it was instead of dropping to 0, and one that jumped (a seek)
    // glides from its old value to the new one. kDeclickFrames is about 6 ms at 44.1 kHz.
    struct LastOut {
        const Channel* channel; // identity only, never dereferenced
        float left;
        float right;
    };
    struct Tail {
        float left;
        float right;
        std::size_t done;
        std::size_t from = 0; // the frame of the current block where it starts
    };
    static constexpr std::size_t kDeclickFrames = 256;
    void mixTails();
    std::vector<LastOut> m_lastOut;
    std::vector<LastOut> m_nextOut;
    std::vector<Tail> m_tails;
    std::vector<const Channel*> m_fadedInBlock; // stopped inside this block, their tail already set
    std::vector<std::size_t> m_jumps;           // the frames of this block where the channel jumped

    // Touched only by the device callback: when the mix falls behind (the ring runs dry), the
    // output fades out from its last frame instead of dropping to silence, and fades in again
    // when the mix is back.
    struct Underrun {
        float lastLeft = 0.0f;
        float lastRight = 0.0f;
        std::size_t fadedOut = kDeclickFrames; // frames of the fade-out done
        std::size_t fadedIn = kDeclickFrames;  // frames of the fade-in done
    };
    Underrun m_underrun;
    std::atomic<std::uint64_t> m_underruns{0};
    PlayClock m_clock;                           // what the device has taken, and when
    std::atomic<std::uint64_t> m_mixedFrames{0}; // frames written into the ring so far

    std::vector<std::shared_ptr<Channel>> m_channels;
    std::vector<float> m_mix;
    std::vector<float> m_pull;
    std::vector<float> m_chunk; // a resampled channel's source frames
    std::vector<float> m_drain;
};

} // namespace sonavel::engine

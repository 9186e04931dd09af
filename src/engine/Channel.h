#pragma once
// Base of every channel (file, user and tempo streams): its sample format, state, volume,
// processing chain (effects and DSP in priority order), syncs, and the history of its latest
// output. Owned through shared_ptr by the Engine's handle table (and by the mixing thread while
// it mixes). Every member is guarded by mutex(); syncs are called after the lock is released.

#include "engine/ChannelStage.h"
#include "engine/Engine.h"
#include "engine/SampleFormat.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace sonavel::engine {

class ChannelEncoder;

class Channel {
public:
    Channel(Handle handle, SampleFormat format, std::uint32_t flags);
    virtual ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    Handle handle() const { return m_handle; }
    const SampleFormat& format() const { return m_format; }
    std::uint32_t flags() const { return m_flags; }
    bool isDecoding() const { return (m_flags & flags::kDecode) != 0; }
    std::mutex& mutex() const { return m_mutex; }

    // --- pulling (lock NOT held by the caller; syncs fire on this thread) ----------------
    // Produces up to `frames` processed frames; fewer only at the end (or a loop point
    // that has end syncs to run). Records the output into the history when `record`.
    // `jumped`, when given, is set if the position jumped (a seek or a restart) since the
    // last read that asked: taken under the same lock as the data, so the mixer always
    // glides over the very block that follows the jump.
    std::size_t read(float* out, std::size_t frames, bool record = false, bool* jumped = nullptr);
    // The same, but the syncs it triggers stay queued (runPendingSyncs() calls them): for a
    // channel pulled by another one under that one's lock.
    std::size_t readKeepingSyncs(float* out, std::size_t frames, bool record = false, bool* jumped = nullptr);
    // Calls the syncs queued by a *Locked operation (e.g. setPositionLocked).
    void runPendingSyncs();
    // Between mixing steps, on the mixing thread: fires the syncs waiting for output that is
    // now heard, the output being `aheadSeconds` ahead of what is heard. True while others
    // still wait.
    bool fireHeardSyncs(double aheadSeconds);
    // Whether the last read() returned fewer frames only because the source was not ready
    // (a file decoded ahead that fell behind the real-time mix), not because it ended.
    bool lastReadStarved() const;

    // --- under mutex() -------------------------------------------------------------------
    virtual std::int64_t lengthFrames() const = 0; // -1 when unknown
    virtual std::int64_t positionFrames() const;   // frames of output delivered so far
    bool setPositionLocked(std::int64_t frame);    // seeks; queues SetPosition syncs
    bool restartLocked();                          // back to the start, end flags cleared
    void markJumpedLocked() { m_jumped = true; }   // a played channel's position jumped
    // Forgets the processed frames not yet handed on (its sources moved under it) and that it
    // ended; the position and the chain stay.
    void dropBufferedLocked();
    bool endedLocked() const { return m_endReported; }
    // The output frame at which a played channel's position is reached: the end of the mixing
    // step that last read it (-1 before any). A channel read in the step under way is already
    // there, one not yet read is still at the end of the step before.
    std::int64_t mixedThroughLocked() const { return m_mixedThrough; }
    // Lock NOT held: the mixing step ending at output frame `end` took this channel's output
    // from what it had read before (a resampled channel holding source frames).
    void noteMixedThrough(std::int64_t end);
    bool loopsLocked() const; // created with kLoop and not empty
    virtual std::uint32_t origBits() const { return 0; }
    virtual bool isFileStream() const { return false; }

    void addStage(std::unique_ptr<ChannelStage> stage);
    bool removeStage(Handle stage);
    ChannelStage* findStage(Handle stage);
    // `param` and `mixTime` matter only to the kinds that fire syncs on their own events
    // (MIDI streams: the event type of a MidiEvent sync, and whether it fires when rendered).
    void addSync(Handle sync, SyncType type, SyncProc proc, std::uint32_t param = 0, bool mixTime = false);
    bool removeSync(Handle sync);
    // Encoders fed every frame this channel hands on (read() delivers them).
    void addEncoder(std::shared_ptr<ChannelEncoder> encoder);
    void removeEncoder(const ChannelEncoder* encoder);

    // Latest `frames` output frames (zeros before anything was played); false if none yet.
    void copyHistory(float* out, std::size_t frames) const;
    std::uint32_t historyFrames() const { return kHistoryFrames; }

    // --- lock-free state -----------------------------------------------------------------
    std::atomic<ActiveState> state{ActiveState::Stopped};
    std::atomic<float> volume{1.0f};
    std::atomic<bool> freed{false};
    // Source frames the mixer has read but not yet resampled into the mix (0 at the device's
    // rate): a played channel's heard position is behind its read position by these.
    std::atomic<double> resamplerHeld{0.0};

    static constexpr std::uint32_t kHistoryFrames = 32768;

    // Touched only by the mixing thread: resampling to the device rate and the volume ramp.
    struct MixState {
        std::vector<float> source;
        double phase = 0.0;
        float lastGain = -1.0f;
        // A jump's glide: the step still being faded out, and over how many more frames.
        float glideLeft = 0.0f;
        float glideRight = 0.0f;
        std::size_t glideFrames = 0;
    };
    MixState mix;

protected:
    // Reads up to `frames` source frames (interleaved float); fewer only at the end, or when
    // the implementation calls markStarved() (nothing more is ready yet).
    virtual std::size_t readSource(float* out, std::size_t frames) = 0;
    void markStarved() { m_starved = true; }
    // Runs the queued syncs of channels this one pulls (after this one's lock is released).
    virtual void runNestedSyncs() {}
    // Under mutex(): queues the syncs of events heard by now (kinds that keep such syncs), and
    // whether any are still waiting for their event to be heard.
    virtual void queueHeardSyncsLocked(double aheadSeconds) { (void)aheadSeconds; }
    virtual bool heardSyncsWaitingLocked() const { return false; }
    virtual bool seekSource(std::int64_t frame) = 0;

    // For kinds with syncs on their own events (MIDI streams), under mutex(): queues every sync
    // of `type` whose param is `param` and whose mix-time flag is `mixTime`, each to be called
    // with `data` once the lock is released. Past the reserved room (reserveFirings) a firing
    // is dropped rather than allocate on the mixing thread.
    void queueEventSyncsLocked(SyncType type, std::uint32_t param, bool mixTime, std::uint32_t data);
    bool hasEventSyncLocked(SyncType type, bool mixTime) const;
    void reserveFirings(std::size_t count) { m_firing.reserve(count); }

private:
    // A sync's procedure is shared, so queueing it copies a pointer, not the procedure.
    struct Sync {
        Handle handle;
        SyncType type;
        std::shared_ptr<const SyncProc> proc;
        std::uint32_t param = 0;
        bool mixTime = false;
    };
    struct Firing {
        std::shared_ptr<const SyncProc> proc;
        Handle sync = 0;
        std::uint32_t data = 0;
    };
    static constexpr std::size_t kMaxFiring = 16; // syncs queued between two dispatches

    std::size_t pullLocked(float* out, std::size_t frames);
    void dispatchSyncs(); // runs what m_firing holds, after the lock was released
    void fillBlockLocked();
    void queueSyncsLocked(SyncType type);
    void resetChainLocked();
    void recordLocked(const float* samples, std::size_t frames);

    const Handle m_handle;
    std::int64_t m_mixedThrough = -1;
    const SampleFormat m_format;
    const std::uint32_t m_flags;
    mutable std::mutex m_mutex;

    std::vector<std::unique_ptr<ChannelStage>> m_stages; // highest priority first
    std::vector<Sync> m_syncs;
    std::vector<std::shared_ptr<ChannelEncoder>> m_encoders;
    // Queued syncs. The list keeps its capacity, and a dispatch takes them onto its own stack:
    // nothing allocates when they fire on the mixing thread.
    std::vector<Firing> m_firing;
    bool m_starved = false; // the last fill found the source not ready
    bool m_lastReadStarved = false;

    std::vector<float> m_block;
    std::vector<float> m_fifo;
    std::size_t m_fifoRead = 0;
    bool m_sourceEnded = false;
    bool m_endReported = false;
    bool m_loopPending = false;
    std::int64_t m_positionBase = 0;
    bool m_jumped = false; // see read()
    std::int64_t m_delivered = 0;

    std::vector<float> m_history;
    std::size_t m_historyWrite = 0;
};

} // namespace sonavel::engine

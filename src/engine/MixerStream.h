#pragma once
// A channel that sums decoding channels (its sources, typically tempo streams over file
// streams) into one stereo stream at its own rate: the stems of a multitrack song. Each source
// is converted to stereo, resampled when its rate differs, scaled by its own volume attribute
// and mixed; a source that falls behind (its reader not ready) holds the whole mix back rather
// than drift. Owned by the Engine's handle table; pulled under its lock, which nests each
// source's lock. Nothing on the pulling path allocates: the source table is reserved up front.

#include "engine/Channel.h"

#include <array>

namespace sonavel::engine {

class MixerStream : public Channel {
public:
    static constexpr std::size_t kMaxSources = 16;

    MixerStream(Handle handle, SampleFormat format, std::uint32_t flags);
    ~MixerStream() override;

    std::int64_t lengthFrames() const override { return -1; } // a mix has no length of its own

    // Under mutex(): adds a decoding channel; false when the table is full or it is already in.
    bool addSourceLocked(std::shared_ptr<Channel> source);
    // Under mutex(): whether `source` is mixed here.
    bool holdsLocked(const Channel* source) const;
    // Under mutex(): the sources were moved from outside (a group seek): what is buffered
    // of their old place is dropped, and the mix glides to the new one.
    void sourcesMovedLocked();

protected:
    std::size_t readSource(float* out, std::size_t frames) override;
    void runNestedSyncs() override;
    // Moves every source to the same time as `frame` of the mix (clamped to each one's end).
    bool seekSource(std::int64_t frame) override;

private:
    static constexpr std::size_t kChunkFrames = 1024;
    static constexpr std::size_t kMaxSourceChans = 8;

    struct Source {
        std::shared_ptr<Channel> channel;
        std::vector<float> pending; // stereo frames at the mix rate, waiting to be mixed
        std::size_t pendingFrames = 0;
        bool ended = false;
        float lastGain = -1.0f;
        // Linear resampling when the source's rate differs from the mix.
        double step = 1.0;
        double phase = 1.0;
        float prevLeft = 0.0f;
        float prevRight = 0.0f;
    };

    void resetSource(Source& s);
    // Reads from the source until `wanted` mix frames are pending, it ends or it falls behind;
    // false when it fell behind.
    bool fill(Source& s, std::size_t wanted);
    void appendConverted(Source& s, const float* in, std::size_t frames, std::uint32_t chans);
    std::size_t mixChunk(float* out, std::size_t frames);

    std::vector<Source> m_sources; // capacity kMaxSources, reserved at creation
    std::vector<float> m_read;     // one source block, up to kMaxSourceChans channels
};

} // namespace sonavel::engine

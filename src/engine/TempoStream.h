#pragma once
// A channel that changes the tempo and/or pitch of a decoding source (SoundTouch). With
// tempo 0 % and pitch 0 it hands the source's samples on untouched (bit-exact, no latency)
// until a change first engages the processor. Length and position are the source's.
// Owned by the Engine's handle table; pulled under its lock, which nests the source's.

#include "engine/Channel.h"

namespace soundtouch {
class SoundTouch;
}

namespace sonavel::engine {

class TempoStream : public Channel {
public:
    TempoStream(Handle handle, std::shared_ptr<Channel> source, std::uint32_t flags);
    ~TempoStream() override;

    const std::shared_ptr<Channel>& source() const { return m_source; }

    std::int64_t lengthFrames() const override;
    std::int64_t positionFrames() const override;
    std::uint32_t origBits() const override;

    // Under mutex(): tempo in percent (-95..5000), pitch in semitones (-60..60).
    bool setTempoPercent(float percent);
    bool setPitchSemitones(float semitones);
    float tempoPercent() const { return m_tempoPercent; }
    float pitchSemitones() const { return m_pitchSemitones; }

protected:
    std::size_t readSource(float* out, std::size_t frames) override;
    void runNestedSyncs() override { m_source->runPendingSyncs(); }
    bool seekSource(std::int64_t frame) override;

private:
    void applySettings();

    std::shared_ptr<Channel> m_source;
    std::unique_ptr<soundtouch::SoundTouch> m_processor; // null while passing through
    std::vector<float> m_in;
    bool m_sourceEnded = false;
    float m_tempoPercent = 0.0f;
    float m_pitchSemitones = 0.0f;
};

} // namespace sonavel::engine

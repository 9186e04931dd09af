#pragma once
// The pitch-shift effect: shifts pitch without changing tempo, keeping the
// stream's length and timing: output frame n corresponds to input frame n, and the total
// frame count equals the input's (the tail is flushed with silence, surplus held back).
// Neutral settings pass samples through untouched until the shifter is first engaged. A
// change of the shift starts a fresh shifter at the first frame not yet handed on (fed from a
// copy of the input since then) and crossfades to it: it never clicks, and the shifters' own
// buffering adds nothing to how soon a change is heard. Shifted output is handed on evenly,
// a block's worth per block, holding back the shifters' bursts.
// Owned by its Channel; runs under the channel's lock on the pulling thread.

#include "engine/EffectStage.h"
#include "engine/shift/Shifter.h"

#include <memory>

namespace sonavel::engine {

class PitchShiftFx : public EffectStage {
public:
    // joinsMidStream: the channel has already produced audio, so even the first shift
    // crossfades from the dry signal instead of starting shifted.
    PitchShiftFx(Handle handle, int priority, std::uint32_t freq, std::uint32_t chans,
                 bool joinsMidStream = false);
    ~PitchShiftFx() override;

    // False for values out of range; the old parameters then stay.
    bool setParameters(const PitchShiftParams& params);
    const PitchShiftParams& parameters() const { return m_params; }
    // The frequency ratio the parameters ask for (1 = unchanged).
    double ratio() const;

    void process(std::vector<float>& block, std::uint32_t chans, bool final) override;
    void reset() override;
    bool retire() override;
    bool idle() const override;
    ErrorCode setRecord(const AnyFxRecord& record) override;
    ErrorCode getRecord(AnyFxRecord& record) const override;

    static constexpr std::int64_t kCrossfadeFrames = 2048; // ~46 ms at 44.1 kHz
    static constexpr std::size_t kHistoryFrames = 8192;    // input before a new shifter's start
    static constexpr std::int64_t kHoldFrames = 3072; // held back at least; more if a shifter bursts longer

private:
    // One shifter (or, without one, the dry signal) and its output not yet handed on;
    // out[head] is output frame `start` of the stream. What was handed on stays before `head`
    // until it is worth moving the rest down (not after every block).
    struct Lane {
        std::unique_ptr<shift::Shifter> shifter;
        std::vector<float> out;
        std::int64_t start = 0;
        double ratio = 1.0;
        std::size_t head = 0;
    };

    std::unique_ptr<shift::Shifter> makeShifter(double ratio) const;
    std::int64_t holdFrames() const;
    void startCrossfade();
    void feed(Lane& lane, const float* in, std::size_t frames);
    void flushTo(Lane& lane, std::int64_t frame);
    std::int64_t laneEnd(const Lane& lane) const;
    void emit(std::vector<float>& block, bool final);
    void keepHistory(const float* frames, std::size_t count);

    PitchShiftParams m_params;
    std::uint32_t m_freq;
    std::uint32_t m_chans;
    bool m_joinsMidStream;
    Lane m_current;
    std::unique_ptr<Lane> m_fading; // the lane being faded out, if a change is in progress
    std::int64_t m_fadeStart = 0;   // first frame of the crossfade
    std::int64_t m_framesIn = 0;
    std::int64_t m_framesOut = 0;
    std::vector<float> m_tail;    // input frames m_framesOut .. m_framesIn (while shifting)
    std::vector<float> m_history; // up to kHistoryFrames input frames before m_framesOut
    std::vector<float> m_recv;
};

} // namespace sonavel::engine

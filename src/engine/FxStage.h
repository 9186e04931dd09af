#pragma once
// One of the standard effects (reverb, compressor, peaking equaliser, volume stage) as a stage
// of a channel's chain: checks records and hands them to the effect, runs the effect on each
// block and, when removed, lets it glide back to the dry signal before it leaves. Owned by its
// Channel; records are set under the channel's lock by the control thread and reach the effect
// through its own hand-off; process() neither allocates, locks nor waits.

#include "engine/EffectStage.h"
#include "engine/fx/Compressor.h"
#include "engine/fx/PeakingEqualizer.h"
#include "engine/fx/Reverb.h"
#include "engine/fx/VolumeStage.h"

namespace sonavel::engine {

// Record exchange of each effect (FxStage.cpp): errors as EffectStage::setRecord / getRecord.
ErrorCode setEffectRecord(Reverb& effect, const AnyFxRecord& record);
ErrorCode getEffectRecord(const Reverb& effect, AnyFxRecord& record);
ErrorCode setEffectRecord(Compressor& effect, const AnyFxRecord& record);
ErrorCode getEffectRecord(const Compressor& effect, AnyFxRecord& record);
ErrorCode setEffectRecord(PeakingEqualizer& effect, const AnyFxRecord& record);
ErrorCode getEffectRecord(const PeakingEqualizer& effect, AnyFxRecord& record);
ErrorCode setEffectRecord(VolumeStage& effect, const AnyFxRecord& record);
ErrorCode getEffectRecord(const VolumeStage& effect, AnyFxRecord& record);

template <typename Effect> class FxStage final : public EffectStage {
public:
    // `chans` is the channel's count, 1 ... WetFade::kMaxChannels.
    FxStage(Handle handle, int priority, FxType type, std::uint32_t freq, std::uint32_t chans)
        : EffectStage(handle, priority, type), m_chans(chans), m_effect(freq, chans) {}

    void process(std::vector<float>& block, std::uint32_t chans, bool) override {
        if (chans == m_chans && !block.empty())
            m_effect.process(block.data(), block.size() / chans);
    }
    void reset() override { m_effect.reset(); }
    bool retire() override {
        m_effect.setEnabled(false);
        return false;
    }
    bool idle() const override { return m_effect.idle(); }

    ErrorCode setRecord(const AnyFxRecord& record) override { return setEffectRecord(m_effect, record); }
    ErrorCode getRecord(AnyFxRecord& record) const override { return getEffectRecord(m_effect, record); }

private:
    std::uint32_t m_chans;
    Effect m_effect;
};

} // namespace sonavel::engine

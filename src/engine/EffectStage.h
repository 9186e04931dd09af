#pragma once
// An effect in a channel's chain (a DSP callback is the other kind of stage): knows its type
// and reads and writes its whole parameter record. Owned by its Channel; the control thread
// sets and reads records under the channel's lock, process() runs on the pulling thread.

#include "engine/ChannelStage.h"
#include "engine/Engine.h"

#include <variant>

namespace sonavel::engine {

// Any effect's parameter record: what fxSetParameters and fxGetParameters hand over.
using AnyFxRecord = std::variant<PitchShiftParams, ReverbParams, CompressorParams, PeakingBand, VolumeParams>;

class EffectStage : public ChannelStage {
public:
    EffectStage(Handle handle, int priority, FxType type) : ChannelStage(handle, priority), m_type(type) {}

    FxType type() const { return m_type; }

    // Ok; IllegalType when the record is of another effect's kind; IllegalParam for a value out
    // of range (nothing changes then).
    virtual ErrorCode setRecord(const AnyFxRecord& record) = 0;
    // Fills `record`, whose kind says what is asked (a peaking band names its band index).
    // Errors as setRecord; IllegalParam also for a band that was never set.
    virtual ErrorCode getRecord(AnyFxRecord& record) const = 0;

private:
    FxType m_type;
};

} // namespace sonavel::engine

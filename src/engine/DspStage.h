#pragma once
// A user DSP callback placed in a channel's chain: edits each block in place.
// Owned by its Channel; runs on the thread that pulls the channel.

#include "engine/ChannelStage.h"
#include "engine/Engine.h"

namespace sonavel::engine {

class DspStage : public ChannelStage {
public:
    DspStage(Handle handle, int priority, DspProc proc)
        : ChannelStage(handle, priority), m_proc(std::move(proc)) {}

    void process(std::vector<float>& block, std::uint32_t chans, bool) override {
        if (m_proc && chans > 0 && !block.empty())
            m_proc(block.data(), static_cast<std::uint32_t>(block.size() / chans), chans);
    }

private:
    DspProc m_proc;
};

} // namespace sonavel::engine

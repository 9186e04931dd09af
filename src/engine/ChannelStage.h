#pragma once
// One step of a channel's processing chain (an effect or a DSP callback), run in priority
// order on interleaved float blocks. Owned by its Channel; called with the channel's lock
// held, on whichever thread pulls the channel (mixing thread or the decoding caller).

#include <cstdint>
#include <vector>

namespace sonavel::engine {

class ChannelStage {
public:
    ChannelStage(std::uint32_t handle, int priority) : m_handle(handle), m_priority(priority) {}
    virtual ~ChannelStage() = default;

    // Processes `block` (interleaved, `chans` channels) in place; a stage may return more or
    // fewer frames than it was given (latency). `final` is set once, after the source ended:
    // the stage then flushes whatever it still holds.
    virtual void process(std::vector<float>& block, std::uint32_t chans, bool final) = 0;
    // Forget buffered audio (after a seek or a restart).
    virtual void reset() {}
    // Asked to leave the chain: true if it can go at once; otherwise it winds down (e.g. fades
    // to the dry signal) and leaves when idle() says so.
    virtual bool retire() { return true; }
    virtual bool idle() const { return true; }

    bool retired() const { return m_retired; }
    void markRetired() { m_retired = true; }

    std::uint32_t handle() const { return m_handle; }
    int priority() const { return m_priority; }

private:
    std::uint32_t m_handle;
    int m_priority;
    bool m_retired = false;
};

} // namespace sonavel::engine

// The recording side's capture channels (Engine::recordStart and its companions).
#include "engine/CaptureHub.h"
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/ErrorState.h"

namespace sonavel::engine {

namespace {
constexpr std::uint32_t kCaptureRate = 44100; // the rate recordInit opens the device at

// Looks the channel up under the engine's lock and returns a shared reference, so callers can
// query it after the lock is gone even if recordStop removes it meanwhile. It sets the error code
// both ways, so they need not.
std::shared_ptr<CaptureChannel>
findCapture(std::mutex& mutex, const std::unordered_map<Handle, std::shared_ptr<CaptureChannel>>& captures,
            Handle channel) {
    std::lock_guard lock(mutex);
    const auto it = captures.find(channel);
    if (it == captures.end())
        return failWith(ErrorCode::Handle, std::shared_ptr<CaptureChannel>{});
    setLastError(ErrorCode::Ok);
    return it->second;
}
} // namespace

bool Engine::recordSetInput(int input, float volume) {
    std::lock_guard lock(m_impl->mutex);
    // SDL never gives an opened device the id 0, so 0 means that recording is not initialised. The
    // code below relies on `captureHub` existing whenever this is nonzero.
    if (m_impl->capture == 0)
        return failWith(ErrorCode::Init, false);
    // The negative test comes before the cast, which would turn -1 into a huge index. Writing
    // !(volume >= 0) also rejects NaN, which `volume < 0` would let through.
    if (input < 0 || static_cast<std::size_t>(input) >= m_impl->captureInputs.size() || !(volume >= 0.0f) ||
        volume > 1.0f)
        return failWith(ErrorCode::IllegalParam, false);
    // The volume belongs to the hub, so it is one value for whichever input index is passed.
    m_impl->captureHub->setVolume(volume);
    setLastError(ErrorCode::Ok);
    return true;
}

float Engine::recordGetVolume() const {
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->capture == 0)
        return failWith(ErrorCode::Init, -1.0f);
    setLastError(ErrorCode::Ok);
    return m_impl->captureHub->volume();
}

Handle Engine::recordStart(std::uint32_t freq, std::uint32_t chans, std::uint32_t recordFlags,
                           RecordProc proc) {
    std::shared_ptr<CaptureChannel> channel;
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->capture == 0)
            return failWith(ErrorCode::Init, Handle{0});
        // No rate conversion is offered: a request for 48000 fails with Freq.
        if (freq != kCaptureRate)
            return failWith(ErrorCode::Freq, Handle{0});
        // Mono or stereo, and kFloat is the only flag allowed; another bit fails with Format
        // instead of being ignored.
        if ((chans != 1 && chans != 2) || (recordFlags & ~flags::kFloat) != 0)
            return failWith(ErrorCode::Format, Handle{0});
        try {
            channel = std::make_shared<CaptureChannel>(m_impl->newHandleLocked(), chans,
                                                       (recordFlags & flags::kFloat) != 0, std::move(proc));
            // Entered in the table before the hub gets it, so if memory runs out here the capture
            // thread has not been given the channel.
            m_impl->captures.emplace(channel->handle(), channel);
        } catch (const std::bad_alloc&) {
            return failWith(ErrorCode::Memory, Handle{0});
        }
        // Added under the engine's lock too, so that recordFree cannot close the device meanwhile.
        m_impl->captureHub->add(channel);
    }
    setLastError(ErrorCode::Ok);
    return channel->handle();
}

bool Engine::recordStop(Handle channel) {
    std::shared_ptr<CaptureChannel> stopped;
    {
        std::lock_guard lock(m_impl->mutex);
        const auto it = m_impl->captures.find(channel);
        if (it == m_impl->captures.end())
            return failWith(ErrorCode::Handle, false);
        // Declared outside the block, so if this is the last reference the channel is destroyed
        // after the engine's lock is released.
        stopped = it->second;
        m_impl->captures.erase(it);
        m_impl->captureHub->remove(channel);
    }
    setLastError(ErrorCode::Ok);
    return true;
}

bool Engine::recordIsActive(Handle channel) const {
    const auto found = findCapture(m_impl->mutex, m_impl->captures, channel);
    // False for an unknown handle as well as for a channel that no longer runs; the last error is
    // Handle in the first case and Ok in the second.
    return found && found->running();
}

std::int32_t Engine::recordGetLevel(Handle channel) const {
    const auto found = findCapture(m_impl->mutex, m_impl->captures, channel);
    // -1 marks an unknown handle.
    return found ? found->level() : -1;
}

std::int64_t Engine::recordGetPosition(Handle channel) const {
    const auto found = findCapture(m_impl->mutex, m_impl->captures, channel);
    // The position is counted in bytes, not frames.
    return found ? found->bytes() : -1;
}

} // namespace sonavel::engine

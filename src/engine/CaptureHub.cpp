/*
 * Splits each captured buffer into blocks and passes every block to the listed channels in turn,
 * where it is scaled, converted, metered and given to the recording procedure. add() and remove()
 * edit the list under the device lock and start or pause the device when the list gains its first
 * or loses its last channel. Level, byte count and running state are atomics, so other threads can
 * read them during capture.
 */
#include "engine/CaptureHub.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonavel::engine {

// The scratch block holds kBlockFrames frames, so deliver() must not be given more than that.
CaptureChannel::CaptureChannel(Handle handle, std::uint32_t chans, bool floatSamples, RecordProc proc)
    : m_handle(handle), m_chans(chans), m_float(floatSamples), m_proc(std::move(proc)),
      m_scratch(kBlockFrames * chans * (floatSamples ? sizeof(float) : sizeof(std::int16_t))) {}

void CaptureChannel::deliver(const float* stereo, std::size_t frames, float volume) {
    if (!m_running.load(std::memory_order_relaxed))
        return;
    float left = 0.0f;
    float right = 0.0f;
    auto* asFloat = reinterpret_cast<float*>(m_scratch.data());
    auto* asShort = reinterpret_cast<std::int16_t*>(m_scratch.data());
    for (std::size_t i = 0; i < frames; ++i) {
        // Clamping after the volume keeps the 16-bit conversion below within -32767 to 32767.
        const float l = std::clamp(stereo[2 * i] * volume, -1.0f, 1.0f);
        const float r = std::clamp(stereo[2 * i + 1] * volume, -1.0f, 1.0f);
        left = std::max(left, std::fabs(l));
        right = std::max(right, std::fabs(r));
        // Mono takes the average of both sides. There are only two values here, so m_chans must be
        // 1 or 2.
        const float out[2] = {m_chans == 1 ? 0.5f * (l + r) : l, r};
        for (std::uint32_t c = 0; c < m_chans; ++c) {
            const std::size_t at = i * m_chans + c;
            if (m_float)
                asFloat[at] = out[c];
            else
                asShort[at] = static_cast<std::int16_t>(std::lrint(out[c] * 32767.0f));
        }
    }
    // Peaks are packed as left in the low 16 bits and right in the high 16: 0.5 on the left and
    // 0.25 on the right give 16384 and 8192. They are taken before the mono mix, so a mono channel
    // still reports both sides.
    const auto toLevel = [](float peak) { return static_cast<std::int32_t>(std::lrint(peak * 32768.0f)); };
    m_level.store(toLevel(left) | (toLevel(right) << 16), std::memory_order_relaxed);
    const auto bytes =
        static_cast<std::uint32_t>(frames * m_chans * (m_float ? sizeof(float) : sizeof(std::int16_t)));
    m_bytes.fetch_add(bytes, std::memory_order_relaxed);
    // A false return ends delivery for good, but the channel stays listed until remove() takes it
    // out.
    if (!m_proc || !m_proc(m_scratch.data(), bytes))
        m_running.store(false, std::memory_order_release);
}

void CaptureHub::callback(void* userdata, Uint8* stream, int len) {
    auto* hub = static_cast<CaptureHub*>(userdata);
    const auto* samples = reinterpret_cast<const float*>(stream);
    std::size_t frames = static_cast<std::size_t>(len) / (2 * sizeof(float));
    const float volume = hub->volume();
    // A buffer of 2500 frames goes out as 1024, 1024 and 452.
    while (frames > 0) {
        const std::size_t block = std::min(frames, CaptureChannel::kBlockFrames);
        for (const auto& channel : hub->m_channels)
            channel->deliver(samples, block, volume);
        samples += block * 2;
        frames -= block;
    }
}

void CaptureHub::add(std::shared_ptr<CaptureChannel> channel) {
    SDL_LockAudioDevice(m_device);
    m_channels.push_back(std::move(channel));
    const bool first = m_channels.size() == 1;
    SDL_UnlockAudioDevice(m_device);
    if (first)
        SDL_PauseAudioDevice(m_device, 0);
}

std::shared_ptr<CaptureChannel> CaptureHub::remove(Handle handle) {
    std::shared_ptr<CaptureChannel> removed;
    SDL_LockAudioDevice(m_device);
    const auto it = std::find_if(m_channels.begin(), m_channels.end(),
                                 [handle](const auto& c) { return c->handle() == handle; });
    if (it != m_channels.end()) {
        removed = *it;
        m_channels.erase(it);
    }
    const bool none = m_channels.empty();
    SDL_UnlockAudioDevice(m_device);
    if (removed && none)
        SDL_PauseAudioDevice(m_device, 1);
    // The returned reference keeps the channel alive past the lock, so it is not destroyed while
    // the callback is held up.
    return removed;
}

} // namespace sonavel::engine

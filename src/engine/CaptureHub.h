#pragma once
// The recording side's channels: the capture device's callback hands every block it
// captures to each running capture channel, which converts it to the channel's format,
// notes its peak level and calls the channel's recording procedure. The list of channels
// is changed only under SDL's device lock, so the callback never runs while it changes
// and a channel taken out is never called again once remove() returns. The callback
// itself takes no lock of ours and allocates nothing (each channel's scratch block is
// allocated when it starts).

#include "engine/Engine.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace sonavel::engine {

class CaptureChannel {
public:
    CaptureChannel(Handle handle, std::uint32_t chans, bool floatSamples, RecordProc proc);

    Handle handle() const { return m_handle; }
    // One captured block of stereo floats (capture thread only).
    void deliver(const float* stereo, std::size_t frames, float volume);

    bool running() const { return m_running.load(std::memory_order_acquire); }
    std::int32_t level() const { return m_level.load(std::memory_order_relaxed); }
    std::int64_t bytes() const { return m_bytes.load(std::memory_order_relaxed); }

    static constexpr std::size_t kBlockFrames = 1024; // the most frames handed on at once

private:
    Handle m_handle;
    std::uint32_t m_chans;
    bool m_float;
    RecordProc m_proc;
    std::vector<std::uint8_t> m_scratch;
    std::atomic<bool> m_running{true};
    std::atomic<std::int32_t> m_level{0};
    std::atomic<std::int64_t> m_bytes{0};
};

class CaptureHub {
public:
    // The device's callback; userdata is the hub. Captured data arrives as stereo floats.
    static void callback(void* userdata, Uint8* stream, int len);

    void setDevice(SDL_AudioDeviceID device) { m_device = device; }
    // Adds or removes a channel (not on the capture thread); the device runs while any is listed.
    void add(std::shared_ptr<CaptureChannel> channel);
    std::shared_ptr<CaptureChannel> remove(Handle handle);

    void setVolume(float volume) { m_volume.store(volume, std::memory_order_relaxed); }
    float volume() const { return m_volume.load(std::memory_order_relaxed); }

private:
    SDL_AudioDeviceID m_device = 0;
    std::vector<std::shared_ptr<CaptureChannel>> m_channels; // changed under SDL's device lock
    std::atomic<float> m_volume{1.0f};
};

} // namespace sonavel::engine

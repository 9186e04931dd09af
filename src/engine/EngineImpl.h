#pragma once
// Engine's private state: the handle table (channels, and which channel owns each effect,
// sync and DSP handle), the output device and the recording device. Guarded by `mutex`,
// which is held only to look up or change the table, never while audio is processed.

#include "engine/CaptureHub.h"
#include "engine/Channel.h"
#include "engine/Engine.h"
#include "engine/OutputDevice.h"
#include "engine/encoder/ChannelEncoder.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace sonavel::engine {

class SoundFont;

struct Engine::Impl {
    mutable std::mutex mutex;
    std::unordered_map<Handle, std::shared_ptr<Channel>> channels;
    std::unordered_map<Handle, Handle> owners; // effect / sync / DSP handle -> its channel
    // Attached encoders; a record outlives its channel until encodeStop collects its status.
    std::unordered_map<Handle, std::shared_ptr<ChannelEncoder>> encoders;
    Handle nextHandle = 1;
    // Sound fonts by handle, and the one new MIDI streams start with.
    std::unordered_map<Handle, std::shared_ptr<SoundFont>> fonts;
    std::shared_ptr<SoundFont> defaultFont;

    std::unique_ptr<OutputDevice> output;
    bool outputUsesSdl = false;
    SDL_AudioDeviceID capture = 0;
    std::vector<std::string> captureInputs;
    // The recording device's running capture channels (recordStart): the hub feeds them on
    // the capture thread; `captures` finds them for the other calls.
    std::unique_ptr<CaptureHub> captureHub;
    std::unordered_map<Handle, std::shared_ptr<CaptureChannel>> captures;
    std::uint32_t floatDsp = 1;

    Handle newHandleLocked();
    // The live channel behind `handle`, or null with ErrorCode::Handle.
    std::shared_ptr<Channel> find(Handle handle) const;
    // The channel owning effect/sync/DSP `handle`, or null with ErrorCode::Handle.
    std::shared_ptr<Channel> findOwner(Handle handle) const;
    void add(const std::shared_ptr<Channel>& channel);
    // Output frames of `ch` being heard now: its position less what is mixed ahead of the device.
    // `mixedThrough` is the channel's mixedThroughLocked(), read with `frames`.
    std::int64_t heardFrames(const Channel& ch, std::int64_t frames, std::int64_t mixedThrough) const;
    // Takes `handle` (and a kFreeSource tempo stream's source) out of the table; the caller
    // drops the returned references outside the lock.
    void eraseLocked(Handle handle, std::vector<std::shared_ptr<Channel>>& dropped);
    void autoFree(const std::shared_ptr<Channel>& channel);
    // Ends the input of the encoders that go with `channel` (flag kAutoFree); returns them
    // so a caller off the mixing thread can wait for them.
    std::vector<std::shared_ptr<ChannelEncoder>> closeEncodersLocked(Handle channel);
    // Starts an encoder with `start` and attaches it to `channel`; 0 with `message` on failure.
    Handle attachEncoder(Handle channel, std::uint32_t encodeFlags,
                         const std::function<bool(ChannelEncoder&, const PcmFormat&)>& start,
                         std::string& message);
    // The mixer that has `source` among its sources, or null.
    std::shared_ptr<Channel> mixerHolding(const Channel& source) const;
    // After `moved` were seeked from outside: every mixer holding one of them drops what it
    // had buffered and glides to the new place.
    void noteSourcesMoved(const std::vector<std::shared_ptr<Channel>>& moved) const;
    // Issues a handle for an effect, sync or DSP owned by `channel`; 0 with ErrorCode::Handle
    // when the channel was freed meanwhile.
    Handle newOwnedHandle(Handle channel);
    // Removes `item` (an effect, sync or DSP of `channel`) from the table and the channel.
    bool removeOwned(Handle channel, Handle item, const std::function<bool(Channel&, Handle)>& remove);
};

} // namespace sonavel::engine

/*
 * Keeps the table that turns handles into shared channel references and records which channel owns
 * each effect, sync or DSP handle. Lookups copy the shared_ptr under `mutex`, so a channel stays
 * alive for the caller even if another thread erases it right after. The two functions here whose
 * names end in Locked expect the caller to hold `mutex`; the others take it themselves and, as
 * std::mutex is not recursive, must not be called with it held. Where both are needed at once,
 * `mutex` is taken before a channel's own lock.
 */
#include "engine/EngineImpl.h"

#include "engine/ErrorState.h"
#include "engine/MixerStream.h"
#include "engine/TempoStream.h"
#include "engine/midi/SoundFont.h"

#include <algorithm>
#include <cmath>

namespace sonavel::engine {

Handle Engine::Impl::newHandleLocked() {
    // Never 0, never one still in use; handles are not reused until the counter wraps.
    for (;;) {
        // The counter moves on even if the caller has not stored the handle yet, so a number given
        // out while its stream is still being opened is not given to the next caller.
        const Handle h = nextHandle++;
        if (h != 0 && !channels.count(h) && !owners.count(h) && !fonts.count(h))
            return h;
    }
}

std::shared_ptr<Channel> Engine::Impl::find(Handle handle) const {
    std::lock_guard lock(mutex);
    auto it = channels.find(handle);
    if (it == channels.end())
        return failWith(ErrorCode::Handle, std::shared_ptr<Channel>{});
    return it->second;
}

std::shared_ptr<Channel> Engine::Impl::findOwner(Handle handle) const {
    std::lock_guard lock(mutex);
    auto owner = owners.find(handle);
    if (owner == owners.end())
        return failWith(ErrorCode::Handle, std::shared_ptr<Channel>{});
    auto it = channels.find(owner->second);
    if (it == channels.end())
        return failWith(ErrorCode::Handle, std::shared_ptr<Channel>{});
    return it->second;
}

std::int64_t Engine::Impl::heardFrames(const Channel& ch, std::int64_t frames,
                                       std::int64_t mixedThrough) const {
    // The queue is in device frames; a channel at another rate also has source frames in its
    // resampler.
    if (ch.isDecoding() || ch.state != ActiveState::Playing)
        return frames;
    std::lock_guard lock(mutex);
    if (!output)
        return frames;
    // Source frames per device frame. A 22050 Hz channel on a 44100 Hz device has ratio 0.5: 4096
    // device frames ahead are 2048 source frames, and with 16 held in the resampler a position of
    // 10000 is heard as 7936. Just after a start the sum can exceed `frames`, hence the clamp to
    // 0.
    const double ratio = static_cast<double>(ch.format().freq) / output->freq();
    const double ahead = output->framesAheadOfEar(mixedThrough) * ratio + ch.resamplerHeld.load();
    return std::max<std::int64_t>(0, frames - std::llround(ahead));
}

std::shared_ptr<Channel> Engine::Impl::mixerHolding(const Channel& source) const {
    std::lock_guard lock(mutex);
    for (const auto& [handle, ch] : channels) {
        auto* mixer = dynamic_cast<MixerStream*>(ch.get());
        if (!mixer)
            continue;
        std::lock_guard mixerLock(mixer->mutex());
        if (mixer->holdsLocked(&source))
            return ch;
    }
    return nullptr;
}

void Engine::Impl::noteSourcesMoved(const std::vector<std::shared_ptr<Channel>>& moved) const {
    std::vector<std::shared_ptr<Channel>> mixers;
    {
        std::lock_guard lock(mutex);
        for (const auto& [handle, ch] : channels)
            if (dynamic_cast<MixerStream*>(ch.get()))
                mixers.push_back(ch);
    }
    // `mutex` is free again here; the copied references keep the mixers alive while their own
    // locks are taken one at a time.
    for (const auto& ch : mixers) {
        auto* mixer = static_cast<MixerStream*>(ch.get());
        std::lock_guard lock(mixer->mutex());
        for (const auto& source : moved)
            if (mixer->holdsLocked(source.get())) {
                // Once per mixer is enough, however many of its sources moved.
                mixer->sourcesMovedLocked();
                break;
            }
    }
}

void Engine::Impl::add(const std::shared_ptr<Channel>& channel) {
    std::lock_guard lock(mutex);
    channels.emplace(channel->handle(), channel);
}

void Engine::Impl::eraseLocked(Handle handle, std::vector<std::shared_ptr<Channel>>& dropped) {
    auto it = channels.find(handle);
    if (it == channels.end())
        return;
    // Keeps the object alive after its table entry, perhaps the last other reference, is gone.
    auto channel = it->second;
    channels.erase(it);
    channel->freed = true;
    channel->state = ActiveState::Stopped;
    // Effects, syncs and DSPs go with their channel, so findOwner fails for them from now on.
    for (auto o = owners.begin(); o != owners.end();)
        o = o->second == handle ? owners.erase(o) : std::next(o);
    // The source is erased by the same steps. If it has already left the table, the nested call
    // returns at once and adds nothing to `dropped`.
    if (auto* tempo = dynamic_cast<TempoStream*>(channel.get());
        tempo && (channel->flags() & flags::kFreeSource))
        eraseLocked(tempo->source()->handle(), dropped);
    dropped.push_back(std::move(channel));
}

void Engine::Impl::autoFree(const std::shared_ptr<Channel>& channel) {
    if (!(channel->flags() & flags::kAutoFree))
        return;
    std::vector<std::shared_ptr<Channel>> dropped;
    // Declared after `dropped`, so the lock is released before those references are.
    std::lock_guard lock(mutex);
    eraseLocked(channel->handle(), dropped);
    for (const auto& ch : dropped)
        closeEncodersLocked(ch->handle()); // finished by their own threads; never waited for here
    // `dropped` dies here on the mixing thread, which still holds the channel: no release
    // happens in the device callback.
}

Handle Engine::Impl::newOwnedHandle(Handle channel) {
    std::lock_guard lock(mutex);
    if (!channels.count(channel))
        return failWith(ErrorCode::Handle, Handle{0});
    const Handle item = newHandleLocked();
    // Checked and stored under one lock, so eraseLocked cannot run in between and leave an entry
    // for a channel that is gone.
    owners[item] = channel;
    return item;
}

bool Engine::Impl::removeOwned(Handle channel, Handle item,
                               const std::function<bool(Channel&, Handle)>& remove) {
    std::lock_guard lock(mutex);
    auto owner = owners.find(item);
    auto it = channels.find(channel);
    if (owner == owners.end() || owner->second != channel || it == channels.end())
        return failWith(ErrorCode::Handle, false);
    std::lock_guard channelLock(it->second->mutex());
    // The callback runs with both locks held and must take neither. If it returns false, the
    // ownership entry stays.
    if (!remove(*it->second, item))
        return failWith(ErrorCode::Handle, false);
    owners.erase(owner);
    setLastError(ErrorCode::Ok);
    return true;
}

} // namespace sonavel::engine

// Engine operations that attach encoders to channels and collect them.
#include "engine/Engine.h"

#include "engine/EngineImpl.h"
#include "engine/ErrorState.h"

namespace sonavel::engine {

namespace {

// Attaches encoders to channels and later stops them and collects their status. Both start calls
// pass a starter function to attachEncoder, which registers the encoder in the engine's map and on
// the channel only once it runs. encodeStop goes the other way: out of the map, closed, off the
// channel, then waited for. The text of the last start is kept per thread, so callers on different
// threads do not overwrite each other's message.
thread_local std::string t_encodeMessage;

} // namespace

Handle Engine::Impl::attachEncoder(Handle channel, std::uint32_t encodeFlags,
                                   const std::function<bool(ChannelEncoder&, const PcmFormat&)>& start,
                                   std::string& message) {
    Impl& impl = *this;
    message.clear();
    auto ch = impl.find(channel);
    if (!ch) {
        message = "no such channel";
        return 0;
    }
    PcmFormat format;
    format.rate = ch->format().freq;
    format.channels = static_cast<std::uint16_t>(ch->format().chans);
    auto encoder = std::make_shared<ChannelEncoder>(channel, encodeFlags);
    // The encoder is started with no lock held and before anyone else can reach it, so a failed
    // start has nothing to undo.
    if (!start(*encoder, format)) {
        message = encoder->message();
        return failWith(ErrorCode::Create, Handle{0});
    }
    Handle handle = 0;
    {
        std::lock_guard lock(impl.mutex);
        // The channel may have been freed while the encoder was starting. ch still keeps the
        // object alive, so only the map can tell, and it is checked under the same lock that
        // registers the encoder.
        if (!impl.channels.count(channel)) {
            encoder->wait();
            message = "the channel was freed";
            return failWith(ErrorCode::Handle, Handle{0});
        }
        handle = impl.newHandleLocked();
        impl.encoders[handle] = encoder;
        // Taken inside the engine's lock: the order is engine first, then channel. Taking them the
        // other way round elsewhere could deadlock.
        std::lock_guard channelLock(ch->mutex());
        ch->addEncoder(encoder);
    }
    setLastError(ErrorCode::Ok);
    return handle;
}

// The caller must hold the engine's mutex, as the map is walked here. Only encoders of this
// channel with kAutoFree are closed. They stay in the map, so encodeStop can still collect them,
// and waiting for them is left to the caller.
std::vector<std::shared_ptr<ChannelEncoder>> Engine::Impl::closeEncodersLocked(Handle channel) {
    std::vector<std::shared_ptr<ChannelEncoder>> closing;
    for (auto& [handle, encoder] : encoders) {
        if (encoder->channel() == channel && (encoder->flags() & flags::kAutoFree)) {
            encoder->close();
            closing.push_back(encoder);
        }
    }
    return closing;
}

EncoderHandle Engine::encodeStart(Handle channel, const EncoderLaunch& launch, std::uint32_t encodeFlags) {
    return EncoderHandle{m_impl->attachEncoder(
        channel, encodeFlags,
        [&](ChannelEncoder& e, const PcmFormat& f) { return e.startProcess(launch, f); }, t_encodeMessage)};
}

EncoderHandle Engine::encodeStartWavFile(Handle channel, const std::string& path, std::uint32_t encodeFlags) {
    return EncoderHandle{m_impl->attachEncoder(
        channel, encodeFlags, [&](ChannelEncoder& e, const PcmFormat& f) { return e.startWavFile(path, f); },
        t_encodeMessage)};
}

EncodeStatus Engine::encodeStop(EncoderHandle encoder) {
    std::shared_ptr<ChannelEncoder> found;
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(m_impl->mutex);
        auto it = m_impl->encoders.find(encoder.value());
        if (it == m_impl->encoders.end()) {
            EncodeStatus bad;
            bad.message = "no such encoder";
            return failWith(ErrorCode::Handle, bad);
        }
        found = it->second;
        // Removed under the lock, so a second stop with the same handle fails with Handle; `found`
        // keeps the encoder alive from here on.
        m_impl->encoders.erase(it);
        // If the channel is already gone, the pointer stays null and the detaching below is
        // skipped.
        if (auto c = m_impl->channels.find(found->channel()); c != m_impl->channels.end())
            channel = c->second;
    }
    found->close();
    if (channel) {
        std::lock_guard channelLock(channel->mutex());
        channel->removeEncoder(found.get());
    }
    // Waits with neither lock held, so a slow encoder does not block other calls or the channel.
    EncodeStatus status = found->wait();
    setLastError(ErrorCode::Ok);
    return status;
}

bool Engine::encodeIsActive(EncoderHandle encoder) const {
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->encoders.find(encoder.value());
    if (it == m_impl->encoders.end())
        return failWith(ErrorCode::Handle, false);
    setLastError(ErrorCode::Ok);
    return it->second->isActive();
}

std::string Engine::encodeLastMessage() const {
    return t_encodeMessage;
}

} // namespace sonavel::engine

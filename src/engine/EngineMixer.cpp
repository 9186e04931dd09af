// Engine operations on mixers: creating one and adding its sources.
#include "engine/Engine.h"

#include "engine/EngineImpl.h"
#include "engine/ErrorState.h"
#include "engine/FileStream.h"
#include "engine/MixerStream.h"
#include "engine/TempoStream.h"

namespace sonavel::engine {

namespace {
template <typename T> T ok(T value) {
    setLastError(ErrorCode::Ok);
    return value;
}
} // namespace

Handle Engine::mixerCreate(std::uint32_t freq, std::uint32_t chans, std::uint32_t mixerFlags) {
    if (freq < 1000 || freq > 384000)
        return failWith(ErrorCode::Freq, Handle{0});
    if (chans < 1 || chans > 2)
        return failWith(ErrorCode::IllegalParam, Handle{0});
    Handle handle = 0;
    {
        std::lock_guard lock(m_impl->mutex);
        // A mixer without kDecode is played, so it needs the output device; a decoding mixer can
        // be created without one.
        if (!(mixerFlags & flags::kDecode) && !m_impl->output)
            return failWith(ErrorCode::Init, Handle{0});
        handle = m_impl->newHandleLocked();
    }
    // Other flag bits are dropped silently rather than rejected.
    const std::uint32_t kept =
        mixerFlags & (flags::kDecode | flags::kFloat | flags::kMixerEnd | flags::kMixerNonStop);
    const SampleFormat format{freq, chans, (mixerFlags & flags::kFloat) != 0};
    // add() takes the engine's mutex itself, so the lock above is confined to its block.
    m_impl->add(std::make_shared<MixerStream>(handle, format, kept));
    return ok(handle);
}

bool Engine::mixerAddChannel(Handle mixer, Handle source, std::uint32_t /*addFlags*/) {
    auto mix = m_impl->find(mixer);
    if (!mix)
        return false;
    auto* mixerStream = dynamic_cast<MixerStream*>(mix.get());
    if (!mixerStream)
        return failWith(ErrorCode::IllegalType, false);
    auto src = m_impl->find(source);
    if (!src)
        return false;
    // Mixers cannot be nested. The source must also be a decoding channel, and one that sits in a
    // mixer, even this one, is refused with Already.
    if (dynamic_cast<MixerStream*>(src.get()))
        return failWith(ErrorCode::IllegalType, false);
    if (!src->isDecoding())
        return failWith(ErrorCode::Decode, false);
    if (m_impl->mixerHolding(*src))
        return failWith(ErrorCode::Already, false);
    if (!mix->isDecoding()) {
        // Played: the mixing thread pulls the source, so its file must be decoded ahead.
        FileStream* file = dynamic_cast<FileStream*>(src.get());
        // A tempo stream has no file of its own; the one to decode ahead is the source beneath it.
        // `file` stays null for other kinds of channel, and nothing is prepared.
        if (auto* tempo = dynamic_cast<TempoStream*>(src.get()))
            file = dynamic_cast<FileStream*>(tempo->source().get());
        if (file) {
            // Done before the source joins the mixer, since the mixing thread may pull it as soon
            // as it is added. This lock ends before the mixer's is taken.
            std::lock_guard lock(file->mutex());
            file->enableReadAhead();
        }
    }
    // A played mixer may be running already, so its source list changes only under its own lock.
    std::lock_guard lock(mix->mutex());
    if (!mixerStream->addSourceLocked(src))
        return failWith(ErrorCode::IllegalParam, false);
    return ok(true);
}

} // namespace sonavel::engine

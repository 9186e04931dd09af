// Engine operations on one channel: position and length, attributes, effects, syncs, DSP.
#include "engine/Engine.h"

#include "engine/DspStage.h"
#include "engine/EngineImpl.h"
#include "engine/ErrorState.h"
#include "engine/FileStream.h"
#include "engine/FxStage.h"
#include "engine/MidiStream.h"
#include "engine/MixerStream.h"
#include "engine/PitchShiftFx.h"
#include "engine/TempoStream.h"

#include <algorithm>
#include <cmath>

namespace sonavel::engine {

namespace {
// Carries out the operations on a single channel: seeking and position queries, unit conversion,
// attributes, effects, syncs and DSP callbacks. Handles are resolved through the engine's Impl to
// a shared pointer, which keeps the channel alive for the call, and its changing state is mostly
// handled under the channel's own mutex. Byte seeks go through fixed stages: decode ahead, hold
// the mixer, move under the channel's lock, note the moved sources, then run pending syncs with
// the locks released. Effects, syncs and DSP callbacks first get a handle owned by the channel and
// are then added to it under its lock.
template <typename T> T ok(T value) {
    setLastError(ErrorCode::Ok);
    return value;
}

// Runs `use` on the effect `fx` of `owner` with the channel locked and sets the error it
// returns. False when there is no owner (its lookup set the error) or `fx` is not an effect.
template <typename Use> bool withEffect(const std::shared_ptr<Channel>& owner, FxHandle fx, Use&& use) {
    if (!owner)
        return false;
    // The stage belongs to the channel and is reached through a plain pointer, so one lock has to
    // cover both finding it and using it.
    std::lock_guard lock(owner->mutex());
    // Gives null both when no stage has this handle and when the stage is of another kind, so one
    // check covers both.
    auto* effect = dynamic_cast<EffectStage*>(owner->findStage(fx.value()));
    if (!effect)
        return failWith(ErrorCode::Handle, false);
    const ErrorCode code = use(*effect);
    setLastError(code);
    return code == ErrorCode::Ok;
}

// The effect stage of `type` for a channel of `format`; null for an unknown type.
std::unique_ptr<ChannelStage> makeEffect(FxType type, Handle fx, int priority, const SampleFormat& format,
                                         bool midStream) {
    const std::uint32_t freq = format.freq;
    const std::uint32_t chans = format.chans;
    // Has no default case; a value outside the enumerators drops to the null return below.
    switch (type) {
    case FxType::PitchShift:
        return std::make_unique<PitchShiftFx>(fx, priority, freq, chans, midStream);
    case FxType::Reverb:
        return std::make_unique<FxStage<Reverb>>(fx, priority, type, freq, chans);
    case FxType::Compressor:
        return std::make_unique<FxStage<Compressor>>(fx, priority, type, freq, chans);
    case FxType::PeakingEq:
        return std::make_unique<FxStage<PeakingEqualizer>>(fx, priority, type, freq, chans);
    case FxType::Volume:
        return std::make_unique<FxStage<VolumeStage>>(fx, priority, type, freq, chans);
    }
    return nullptr;
}

// Must list the same types as makeEffect. channelSetFX relies on it to refuse a type before a
// handle is made; a type accepted here but without a case there would put a null stage on the
// channel.
bool knownEffect(FxType type) {
    return type == FxType::PitchShift || type == FxType::Reverb || type == FxType::Compressor ||
           type == FxType::PeakingEq || type == FxType::Volume;
}

// The file stream a seek of `ch` moves: the channel itself or a tempo stream's source.
FileStream* fileUnder(Channel& ch) {
    if (auto* file = dynamic_cast<FileStream*>(&ch))
        return file;
    // A tempo stream whose source is not a file stream gives null here, and prepareSeek then does
    // nothing.
    if (auto* tempo = dynamic_cast<TempoStream*>(&ch))
        return dynamic_cast<FileStream*>(tempo->source().get());
    return nullptr;
}

// A seek of a MIDI stream to a tick (glides like any seek of a played channel).
bool midiSetTickPosition(const std::shared_ptr<Channel>& ch, std::int64_t tick) {
    auto* midi = dynamic_cast<MidiStream*>(ch.get());
    if (!midi)
        return failWith(ErrorCode::NotAvailable, false);
    // The end itself is a valid target: with a length of 1920 ticks, 1920 passes and 1921 fails.
    // The check comes before the cast to unsigned below, which would turn a negative tick into a
    // large one.
    if (tick < 0 || tick > midi->lengthTicks())
        return failWith(ErrorCode::Position, false);
    {
        std::lock_guard lock(ch->mutex());
        if (!midi->seekTickLocked(static_cast<std::uint32_t>(tick)))
            return failWith(ErrorCode::Position, false);
        ch->markJumpedLocked();
    }
    // Runs after the block above has released the channel's lock, as the byte seeks do too.
    ch->runPendingSyncs();
    return ok(true);
}

// Tells by type alone whether a channel can take a byte seek. channelSetPosition uses it after a
// refused move to choose the error, channelSetPositions beforehand to turn the whole request down.
bool canSeek(Channel& ch) {
    return ch.isFileStream() || dynamic_cast<TempoStream*>(&ch) != nullptr ||
           dynamic_cast<MixerStream*>(&ch) != nullptr;
}

// Off the mixing thread, decodes the first frames at the target before the channel is locked,
// so a played stream carries on from there without a gap.
void prepareSeek(Channel& ch, std::int64_t frame) {
    if (OutputDevice::onMixingThread())
        return;
    if (FileStream* file = fileUnder(ch))
        file->prepareSeek(frame);
}
} // namespace

std::int64_t Engine::channelGetLength(Handle channel, PosMode mode) const {
    auto ch = m_impl->find(channel);
    if (!ch)
        return -1;
    auto* midi = dynamic_cast<MidiStream*>(ch.get());
    // MidiTick on a channel that is not MIDI fails this test and ends in the NotAvailable of the
    // next one.
    if (mode == PosMode::MidiTick && midi)
        return ok(std::int64_t{midi->lengthTicks()});
    if (mode != PosMode::Byte)
        return failWith(ErrorCode::NotAvailable, std::int64_t{-1});
    std::lock_guard lock(ch->mutex());
    // A negative length means that the channel has none to report; it becomes NotAvailable rather
    // than a negative byte count.
    const std::int64_t frames = ch->lengthFrames();
    if (frames < 0)
        return failWith(ErrorCode::NotAvailable, std::int64_t{-1});
    return ok(ch->format().framesToBytes(frames));
}

std::int64_t Engine::channelGetPosition(Handle channel, PosMode mode) const {
    auto ch = m_impl->find(channel);
    if (!ch)
        return -1;
    auto* midi = dynamic_cast<MidiStream*>(ch.get());
    if (mode != PosMode::Byte && !(mode == PosMode::MidiTick && midi))
        return failWith(ErrorCode::NotAvailable, std::int64_t{-1});
    std::int64_t frames = 0;
    std::int64_t mixedThrough = -1;
    {
        // Both values are read under one lock so that they describe the same moment; heardFrames
        // combines them after the lock is released.
        std::lock_guard lock(ch->mutex());
        frames = ch->positionFrames();
        mixedThrough = ch->mixedThroughLocked();
    }
    // A played channel is mixed a little ahead: report what is being heard.
    frames = m_impl->heardFrames(*ch, frames, mixedThrough);
    // midi cannot be null here, as the mode check at the top lets MidiTick through for MIDI
    // streams only. The lock is taken again because it was dropped for heardFrames.
    if (mode == PosMode::MidiTick) {
        std::lock_guard lock(ch->mutex());
        return ok(std::int64_t{midi->tickAtFrame(frames)});
    }
    return ok(ch->format().framesToBytes(frames));
}

bool Engine::channelSetPosition(Handle channel, std::int64_t pos, PosMode mode) {
    auto ch = m_impl->find(channel);
    if (!ch)
        return false;
    // Ticks are handled apart from bytes: the MIDI seek checks its own range and does not hold the
    // mixer.
    if (mode == PosMode::MidiTick)
        return midiSetTickPosition(ch, pos);
    if (mode != PosMode::Byte)
        return failWith(ErrorCode::NotAvailable, false);
    if (pos < 0)
        return failWith(ErrorCode::Position, false);
    // Done before any lock is taken, so the decoding does not keep the mixer waiting for this
    // channel.
    prepareSeek(*ch, ch->format().bytesToFrames(pos));
    bool moved = false;
    {
        // A mixer moves its sources within one mixing step.
        OutputDevice* output = nullptr;
        {
            // The engine's lock covers only the reading of the pointer. It must be free again
            // before holdMixing, because the mixer needs it to start a step.
            std::lock_guard lock(m_impl->mutex);
            output = m_impl->output.get();
        }
        std::unique_lock<std::mutex> step;
        // On the mixing thread the lock object stays empty: a step is already running there, and
        // waiting for it to finish would mean waiting for itself.
        if (output && !OutputDevice::onMixingThread())
            step = output->holdMixing();
        {
            std::lock_guard lock(ch->mutex());
            const std::int64_t length = ch->lengthFrames();
            const std::int64_t frame = ch->format().bytesToFrames(pos);
            // A target equal to the length is allowed. A negative length is unknown, so the check
            // is skipped and setPositionLocked decides.
            if (length >= 0 && frame > length)
                return failWith(ErrorCode::Position, false);
            moved = ch->setPositionLocked(frame);
            if (moved)
                ch->markJumpedLocked();
        }
        if (moved) // with the channel's lock released: a mixer's lock comes before its sources'
            m_impl->noteSourcesMoved({ch});
    }
    // A refused move has two meanings: a bad position on a channel that can seek, or a kind of
    // channel that cannot seek at all.
    if (!moved)
        return failWith(canSeek(*ch) ? ErrorCode::Position : ErrorCode::NotFile, false);
    ch->runPendingSyncs();
    return ok(true);
}

bool Engine::channelSetPositions(const std::vector<ChannelPosition>& targets) {
    // This call has to hold the mixer, which its own thread cannot do from within a step. The
    // single seek is allowed there because it skips the hold.
    if (OutputDevice::onMixingThread())
        return failWith(ErrorCode::NotAvailable, false);
    // The two vectors run in parallel: frames[i] is the target of channels[i]. The shared pointers
    // keep the channels alive through all the passes below. An empty request moves nothing and
    // succeeds.
    std::vector<std::shared_ptr<Channel>> channels;
    std::vector<std::int64_t> frames;
    for (const ChannelPosition& target : targets) {
        auto ch = m_impl->find(target.channel);
        if (!ch)
            return false;
        // Compares the channel objects found, not the handles given. One channel cannot be at two
        // places after a common move, so a repeat fails before anything has moved.
        const bool twice =
            std::any_of(channels.begin(), channels.end(), [&](const auto& other) { return other == ch; });
        if (twice || target.pos < 0)
            return failWith(ErrorCode::Position, false);
        if (!canSeek(*ch))
            return failWith(ErrorCode::NotFile, false);
        frames.push_back(ch->format().bytesToFrames(target.pos));
        channels.push_back(std::move(ch));
    }
    // All targets are checked before the first move, so one that is out of range leaves the whole
    // group where it was. Each channel's lock is released before the next is taken.
    for (std::size_t i = 0; i < channels.size(); ++i) {
        std::lock_guard lock(channels[i]->mutex());
        const std::int64_t length = channels[i]->lengthFrames();
        if (length >= 0 && frames[i] > length)
            return failWith(ErrorCode::Position, false);
    }
    // The decoding ahead is finished for the whole group before the mixer is held, which keeps the
    // pause in mixing short.
    for (std::size_t i = 0; i < channels.size(); ++i)
        prepareSeek(*channels[i], frames[i]);
    {
        // No mixing step runs while the channels move: all of them are heard moved together.
        // (The engine's lock is not held meanwhile: the mixer takes it to start a step.)
        OutputDevice* output = nullptr;
        {
            std::lock_guard lock(m_impl->mutex);
            output = m_impl->output.get(); // stays open: free() is not called meanwhile
        }
        std::unique_lock<std::mutex> step;
        if (output)
            step = output->holdMixing();
        // Channels are moved one at a time, each under its own lock; the held mixer is what makes
        // the moves appear as one.
        for (std::size_t i = 0; i < channels.size(); ++i) {
            std::lock_guard lock(channels[i]->mutex());
            if (channels[i]->setPositionLocked(frames[i]))
                channels[i]->markJumpedLocked();
        }
        m_impl->noteSourcesMoved(channels);
    }
    // Syncs run only after mixing may go on again, and after the whole group has moved.
    for (const auto& ch : channels)
        ch->runPendingSyncs();
    return ok(true);
}

double Engine::channelBytes2Seconds(Handle channel, std::int64_t bytes) const {
    auto ch = m_impl->find(channel);
    if (!ch)
        return -1.0;
    if (bytes < 0)
        return failWith(ErrorCode::IllegalParam, -1.0);
    const auto& f = ch->format();
    // For 16-bit stereo at 44100 Hz, 176400 bytes are 44100 frames, which gives 1.0 s.
    return ok(static_cast<double>(f.bytesToFrames(bytes)) / f.freq);
}

std::int64_t Engine::channelSeconds2Bytes(Handle channel, double seconds) const {
    auto ch = m_impl->find(channel);
    if (!ch)
        return -1;
    // NaN needs the isfinite test, as it would pass both comparisons. The upper bound keeps the
    // frame count within 64 bits: at 48000 Hz the largest is 4.8e13 frames.
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > 1e9)
        return failWith(ErrorCode::IllegalParam, std::int64_t{-1});
    const auto& f = ch->format();
    // Rounds to the nearest whole frame before converting, so the result falls on a frame
    // boundary: 0.0001 s at 44100 Hz is 4.41 frames, which becomes 4 frames or 16 bytes in 16-bit
    // stereo.
    return ok(f.framesToBytes(static_cast<std::int64_t>(std::llround(seconds * f.freq))));
}

bool Engine::channelGetInfo(Handle channel, ChannelInfo& info) const {
    auto ch = m_impl->find(channel);
    if (!ch)
        return false;
    info.freq = ch->format().freq;
    info.chans = ch->format().chans;
    info.flags = ch->flags();
    info.origBits = ch->origBits();
    return ok(true);
}

bool Engine::channelSetAttribute(Handle channel, Attribute attribute, float value) {
    auto ch = m_impl->find(channel);
    if (!ch)
        return false;
    // Volume is handled first because it applies to any kind of channel; the attributes after it
    // need a tempo stream.
    if (attribute == Attribute::Volume) {
        if (!std::isfinite(value) || value < 0.0f || value > 100.0f)
            return failWith(ErrorCode::IllegalParam, false);
        ch->volume = value;
        return ok(true);
    }
    auto* tempo = dynamic_cast<TempoStream*>(ch.get());
    if (!tempo)
        return failWith(ErrorCode::IllegalType, false);
    std::lock_guard lock(ch->mutex());
    bool done = false;
    if (attribute == Attribute::TempoPercent)
        done = tempo->setTempoPercent(value);
    else if (attribute == Attribute::TempoPitch)
        done = tempo->setPitchSemitones(value);
    else
        return failWith(ErrorCode::IllegalType, false);
    // The tempo stream checks the range itself: its setter returns false for a value it refuses,
    // which is reported as IllegalParam.
    return done ? ok(true) : failWith(ErrorCode::IllegalParam, false);
}

bool Engine::channelGetAttribute(Handle channel, Attribute attribute, float& value) const {
    auto ch = m_impl->find(channel);
    if (!ch)
        return false;
    if (attribute == Attribute::Volume) {
        value = ch->volume;
        return ok(true);
    }
    auto* tempo = dynamic_cast<TempoStream*>(ch.get());
    if (!tempo)
        return failWith(ErrorCode::IllegalType, false);
    std::lock_guard lock(ch->mutex());
    // On failure the caller's value is left as it was.
    if (attribute == Attribute::TempoPercent)
        value = tempo->tempoPercent();
    else if (attribute == Attribute::TempoPitch)
        value = tempo->pitchSemitones();
    else
        return failWith(ErrorCode::IllegalType, false);
    return ok(true);
}

float Engine::tempoGetRateRatio(Handle channel) const {
    auto ch = m_impl->find(channel);
    if (!ch)
        return 0.0f;
    auto* tempo = dynamic_cast<TempoStream*>(ch.get());
    if (!tempo)
        return failWith(ErrorCode::IllegalType, 0.0f);
    std::lock_guard lock(ch->mutex());
    // Turns the percentage of change into a factor: 25 gives 1.25 and -50 gives 0.5. The pitch
    // setting has no part in it.
    return ok(1.0f + tempo->tempoPercent() / 100.0f);
}

// --- effects, syncs, DSP ------------------------------------------------------------------

FxHandle Engine::channelSetFX(Handle channel, FxType type, int priority) {
    auto ch = m_impl->find(channel);
    if (!ch)
        return {};
    if (!knownEffect(type))
        return failWith(ErrorCode::IllegalType, FxHandle{});
    // The channel limit of WetFade binds every type but PitchShift. It is checked before a handle
    // is made, so a refusal leaves none behind.
    if (type != FxType::PitchShift && ch->format().chans > WetFade::kMaxChannels)
        return failWith(ErrorCode::Format, FxHandle{});
    const Handle fx = m_impl->newOwnedHandle(channel);
    if (!fx)
        return {};
    std::lock_guard lock(ch->mutex());
    // True when the channel has already moved past its start, so the effect joins in the middle of
    // the sound. Only PitchShiftFx is given this.
    const bool midStream = ch->positionFrames() > 0;
    ch->addStage(makeEffect(type, fx, priority, ch->format(), midStream));
    return ok(FxHandle{fx});
}

template <EffectRecord Record> bool Engine::fxSetParameters(FxHandle fx, const Record& params) {
    return withEffect(m_impl->findOwner(fx.value()), fx,
                      [&](EffectStage& effect) { return effect.setRecord(params); });
}

template <EffectRecord Record> bool Engine::fxGetParameters(FxHandle fx, Record& params) const {
    return withEffect(m_impl->findOwner(fx.value()), fx, [&](const EffectStage& effect) {
        // Starts as a copy of params so that the variant already holds the Record type, which is
        // how getRecord can tell the kind asked for. The copy back happens only on Ok, so a
        // failure leaves params untouched.
        AnyFxRecord record{params};
        const ErrorCode code = effect.getRecord(record);
        if (code == ErrorCode::Ok)
            params = std::get<Record>(record);
        return code;
    });
}

// The template bodies exist in this file only, so other files can link just to the types
// instantiated here. A new record type needs one line for setting and one for getting.
template bool Engine::fxSetParameters(FxHandle, const PitchShiftParams&);
template bool Engine::fxSetParameters(FxHandle, const ReverbParams&);
template bool Engine::fxSetParameters(FxHandle, const CompressorParams&);
template bool Engine::fxSetParameters(FxHandle, const PeakingBand&);
template bool Engine::fxSetParameters(FxHandle, const VolumeParams&);
template bool Engine::fxGetParameters(FxHandle, PitchShiftParams&) const;
template bool Engine::fxGetParameters(FxHandle, ReverbParams&) const;
template bool Engine::fxGetParameters(FxHandle, CompressorParams&) const;
template bool Engine::fxGetParameters(FxHandle, PeakingBand&) const;
template bool Engine::fxGetParameters(FxHandle, VolumeParams&) const;

bool Engine::channelRemoveFX(Handle channel, FxHandle fx) {
    // The cast comes before the removal so that the handle of a DSP callback, which is also a
    // stage, is not removed as an effect.
    return m_impl->removeOwned(channel, fx.value(), [](Channel& ch, Handle h) {
        return dynamic_cast<EffectStage*>(ch.findStage(h)) && ch.removeStage(h);
    });
}

SyncHandle Engine::channelSetSync(Handle channel, SyncType type, std::uint64_t param, SyncProc proc) {
    auto ch = m_impl->find(channel);
    if (!ch)
        return {};
    // The mix-time bit travels inside the type value. It is read and then cleared before the
    // comparisons below, since a type that still carried it would equal none of the enumerators.
    const bool mixTime = (static_cast<std::uint32_t>(type) & kSyncMixTime) != 0;
    type = static_cast<SyncType>(static_cast<std::uint32_t>(type) & ~kSyncMixTime);
    const bool midiSync =
        type == SyncType::MidiLyric || type == SyncType::MidiText || type == SyncType::MidiEvent;
    // MIDI syncs need a MIDI stream; on any channel the other types accepted are End and
    // SetPosition.
    if (midiSync ? !dynamic_cast<MidiStream*>(ch.get())
                 : type != SyncType::End && type != SyncType::SetPosition)
        return failWith(ErrorCode::IllegalType, SyncHandle{});
    // For event syncs param names the kind of event, and tempo is the one accepted. The full
    // 64-bit value is compared, before it is narrowed further down.
    if (type == SyncType::MidiEvent && param != static_cast<std::uint32_t>(MidiEventType::Tempo))
        return failWith(ErrorCode::IllegalParam, SyncHandle{});
    if (!proc)
        return failWith(ErrorCode::IllegalParam, SyncHandle{});
    const Handle sync = m_impl->newOwnedHandle(channel);
    if (!sync)
        return {};
    std::lock_guard lock(ch->mutex());
    // param and the mix-time choice count for MIDI syncs only; End and SetPosition get 0 and false
    // whatever the caller passed.
    ch->addSync(sync, type, std::move(proc), midiSync ? static_cast<std::uint32_t>(param) : 0,
                midiSync && mixTime);
    return ok(SyncHandle{sync});
}

bool Engine::channelRemoveSync(Handle channel, SyncHandle sync) {
    return m_impl->removeOwned(channel, sync.value(), [](Channel& ch, Handle h) { return ch.removeSync(h); });
}

DspHandle Engine::channelSetDSP(Handle channel, DspProc proc, int priority) {
    auto ch = m_impl->find(channel);
    if (!ch)
        return {};
    // An empty callback is refused before a handle is made, so that the failure leaves no handle
    // behind.
    if (!proc)
        return failWith(ErrorCode::IllegalParam, DspHandle{});
    const Handle dsp = m_impl->newOwnedHandle(channel);
    if (!dsp)
        return {};
    std::lock_guard lock(ch->mutex());
    ch->addStage(std::make_unique<DspStage>(dsp, priority, std::move(proc)));
    return ok(DspHandle{dsp});
}

bool Engine::channelRemoveDSP(Handle channel, DspHandle dsp) {
    // The counterpart of channelRemoveFX: the cast keeps an effect's handle from being removed
    // through this call.
    return m_impl->removeOwned(channel, dsp.value(), [](Channel& ch, Handle h) {
        return dynamic_cast<DspStage*>(ch.findStage(h)) && ch.removeStage(h);
    });
}

} // namespace sonavel::engine

// Engine operations of sound fonts and MIDI streams.
#include "engine/Engine.h"

#include "engine/EngineImpl.h"
#include "engine/ErrorState.h"
#include "engine/MidiStream.h"
#include "engine/midi/SoundFont.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace sonavel::engine {

namespace {
template <typename T> T ok(T value) {
    setLastError(ErrorCode::Ok);
    return value;
}

// The MIDI stream behind a channel found by handle (null: its lookup set Handle), or null
// with IllegalType.
std::shared_ptr<MidiStream> midiStream(std::shared_ptr<Channel> ch) {
    // A null input passes through without touching the error code, so the reason set by the failed
    // lookup survives.
    if (!ch)
        return nullptr;
    auto midi = std::dynamic_pointer_cast<MidiStream>(ch);
    if (!midi)
        return failWith(ErrorCode::IllegalType, std::shared_ptr<MidiStream>{});
    return midi;
}
} // namespace

Handle Engine::midiFontInit(const std::string& path, std::uint32_t) {
    std::error_code ec;
    // The error_code overload does not throw: a missing path, a directory or a failed query all
    // end as FileOpen, while a regular file that cannot be loaded gives FileForm.
    if (!std::filesystem::is_regular_file(path, ec))
        return failWith(ErrorCode::FileOpen, Handle{0});
    auto font = SoundFont::load(path); // long: outside the engine's lock
    if (!font)
        return failWith(ErrorCode::FileForm, Handle{0});
    // Taken only now, so the handle and the table entry appear together and a failed load uses up
    // no handle.
    std::lock_guard lock(m_impl->mutex);
    const Handle handle = m_impl->newHandleLocked();
    m_impl->fonts.emplace(handle, std::move(font));
    return ok(handle);
}

bool Engine::midiFontFree(Handle font) {
    std::shared_ptr<SoundFont> dropped; // released outside the lock (it may unload samples)
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->fonts.find(font);
    if (it == m_impl->fonts.end())
        return failWith(ErrorCode::Handle, false);
    dropped = std::move(it->second);
    m_impl->fonts.erase(it);
    // `dropped` still holds a reference, so resetting the default here cannot destroy the font
    // under the lock. Streams created later then start without a default font.
    if (m_impl->defaultFont == dropped)
        m_impl->defaultFont.reset();
    return ok(true);
}

bool Engine::midiFontSetVolume(Handle font, float volume) {
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->fonts.find(font);
    if (it == m_impl->fonts.end())
        return failWith(ErrorCode::Handle, false);
    // NaN compares false with both bounds and would pass the range test alone, so isfinite is
    // needed. Both 0 and 10 are accepted.
    if (!std::isfinite(volume) || volume < 0.0f || volume > 10.0f)
        return failWith(ErrorCode::IllegalParam, false);
    it->second->setVolume(volume);
    return ok(true);
}

float Engine::midiFontGetVolume(Handle font) const {
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->fonts.find(font);
    // -1 lies outside the range midiFontSetVolume accepts, so it cannot be mistaken for a volume.
    if (it == m_impl->fonts.end())
        return failWith(ErrorCode::Handle, -1.0f);
    return ok(it->second->volume());
}

bool Engine::midiStreamSetFont(Handle stream, Handle font) {
    std::shared_ptr<SoundFont> chosen;
    {
        std::lock_guard lock(m_impl->mutex);
        // Only the pair 0, 0 skips the lookup, leaving `chosen` null so that the default is
        // cleared. Stream 0 with a font sets the default; a stream with font 0 fails with Handle,
        // because 0 is never issued as a handle.
        if (font != 0 || stream != 0) {
            auto it = m_impl->fonts.find(font);
            if (it == m_impl->fonts.end())
                return failWith(ErrorCode::Handle, false);
            chosen = it->second;
        }
        if (stream == 0) {
            m_impl->defaultFont = std::move(chosen);
            return ok(true);
        }
    }
    // find() locks the same mutex, so the block above has to end first. `chosen` keeps the font
    // alive if it is freed in the meantime.
    auto midi = midiStream(m_impl->find(stream));
    if (!midi)
        return false;
    return midi->setFont(chosen) ? ok(true) : false;
}

Handle Engine::midiStreamCreateFile(const std::string& path, std::uint32_t streamFlags, std::uint32_t freq) {
    if (freq < 8000 || freq > 192000)
        return failWith(ErrorCode::Freq, Handle{0});
    Handle handle = 0;
    std::shared_ptr<SoundFont> font;
    {
        std::lock_guard lock(m_impl->mutex);
        // A stream that is not for decoding is played, which needs an open output device.
        if (!(streamFlags & flags::kDecode) && !m_impl->output)
            return failWith(ErrorCode::Init, Handle{0});
        // The handle is reserved and the default font copied in one short lock, so the file can be
        // opened without blocking other calls. If opening fails, the number is simply skipped.
        handle = m_impl->newHandleLocked();
        font = m_impl->defaultFont;
    }
    auto stream = MidiStream::open(handle, path, streamFlags & ~flags::kUnicode, freq);
    if (!stream)
        return 0; // open() set the reason
    if (font && !stream->setFont(font))
        return 0;
    // Added last, so no other thread can find the stream before its font is set.
    m_impl->add(stream);
    return ok(handle);
}

bool Engine::midiStreamEvent(Handle stream, int channel, MidiEventType event, std::uint32_t param) {
    auto midi = midiStream(m_impl->find(stream));
    if (!midi)
        return false;
    return midi->sendEvent(channel, event, param) ? ok(true) : failWith(ErrorCode::IllegalParam, false);
}

std::int64_t Engine::midiStreamGetEvent(Handle stream, int channel, MidiEventType event) const {
    auto midi = midiStream(m_impl->find(stream));
    if (!midi)
        return -1;
    const std::int64_t value = midi->eventValue(channel, event);
    // Negative values mean failure, so 0 is a valid result and is returned with Ok.
    return value < 0 ? failWith(ErrorCode::IllegalParam, std::int64_t{-1}) : ok(value);
}

std::vector<MidiMark> Engine::midiStreamGetMarks(Handle stream, MidiMarkType type) const {
    auto midi = midiStream(m_impl->find(stream));
    // An empty list can also mean that the stream has no marks of this type; the last error is Ok
    // in that case.
    if (!midi)
        return {};
    return ok(midi->marks(type));
}

} // namespace sonavel::engine

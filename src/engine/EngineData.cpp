// Engine operations that hand out sample data: raw data, FFT magnitudes and levels.
#include "engine/Engine.h"

#include "engine/EngineImpl.h"
#include "engine/ErrorState.h"
#include "engine/Fft32768.h"

#include <algorithm>
#include <cmath>

namespace sonavel::engine {

namespace {

// Hands out a channel's samples as raw data, floats, FFT magnitudes or a peak level. All of them
// draw on takeFrames, which consumes from a decoding channel but only copies recent history from a
// played one. An FFT or level request therefore also moves a decoding channel forward, while on a
// played one it can be repeated freely. When a decoding channel yields no frames for a request of
// at least one, the error is Ended.
template <typename T> T ok(T value) {
    setLastError(ErrorCode::Ok);
    return value;
}

// Up to `frames` frames as floats: consumed from a decoding channel, or the latest output of
// a played one (all of them, zeros before anything played). Returns the frame count.
std::size_t takeFrames(Channel& ch, std::vector<float>& out, std::size_t frames) {
    // Sized for the full request even if fewer frames come back; only the returned count of frames
    // holds data.
    out.resize(frames * ch.format().chans);
    if (ch.isDecoding())
        return ch.read(out.data(), frames);
    std::lock_guard lock(ch.mutex());
    frames = std::min<std::size_t>(frames, Channel::kHistoryFrames);
    ch.copyHistory(out.data(), frames);
    return frames;
}

// Hands `frames` frames to `sink(samples, firstFrame, count)` in bounded chunks, so a huge
// request never needs a huge temporary. Returns the frames handed on.
template <typename Sink> std::size_t copyOut(Channel& ch, std::size_t frames, Sink sink) {
    constexpr std::size_t kChunkFrames = 65536;
    std::vector<float> samples;
    // A played channel is asked just once: its history is not consumed, so a second chunk would
    // deliver the same samples again.
    if (!ch.isDecoding()) {
        const std::size_t n = takeFrames(ch, samples, std::min<std::size_t>(frames, Channel::kHistoryFrames));
        sink(samples.data(), 0, n);
        return n;
    }
    std::size_t done = 0;
    while (done < frames) {
        // A request for 150000 frames is read as 65536, 65536 and 18928.
        const std::size_t want = std::min(kChunkFrames, frames - done);
        const std::size_t n = takeFrames(ch, samples, want);
        sink(samples.data(), done, n);
        done += n;
        // A short read means the data has run out, so no further read is tried.
        if (n < want)
            break;
    }
    return done;
}

} // namespace

std::int64_t Engine::channelGetData(Handle channel, void* buffer, std::uint32_t bytes) {
    auto ch = m_impl->find(channel);
    if (!ch)
        return -1;
    if (!buffer)
        return failWith(ErrorCode::IllegalParam, std::int64_t{-1});
    const SampleFormat& f = ch->format();
    // The division drops a partial frame: 10 bytes at 4 bytes per frame ask for 2 frames and
    // return 8. `at` counts the frames already stored, so each chunk lands behind the one before.
    const std::size_t frames =
        copyOut(*ch, bytes / f.bytesPerFrame(), [&](const float* s, std::size_t at, std::size_t n) {
            storeSamples(s, n * f.chans, f.isFloat,
                         static_cast<unsigned char*>(buffer) + at * f.bytesPerFrame());
        });
    // A request smaller than one frame also gives 0 frames, but that is success with 0 bytes, not
    // the end of the data.
    if (frames == 0 && bytes >= f.bytesPerFrame() && ch->isDecoding())
        return failWith(ErrorCode::Ended, std::int64_t{0});
    return ok(f.framesToBytes(static_cast<std::int64_t>(frames)));
}

std::int64_t Engine::channelGetDataFloat(Handle channel, float* buffer, std::uint32_t floats) {
    auto ch = m_impl->find(channel);
    if (!ch)
        return -1;
    if (!buffer)
        return failWith(ErrorCode::IllegalParam, std::int64_t{-1});
    const std::uint32_t chans = ch->format().chans;
    // Both the request and the result count single floats over all channels, so 7 floats in stereo
    // give at most 3 frames, or 6 floats.
    const std::size_t frames =
        copyOut(*ch, floats / chans, [&](const float* s, std::size_t at, std::size_t n) {
            std::copy_n(s, n * chans, buffer + at * chans);
        });
    if (frames == 0 && floats >= chans && ch->isDecoding())
        return failWith(ErrorCode::Ended, std::int64_t{0});
    return ok(static_cast<std::int64_t>(frames * chans));
}

std::int64_t Engine::channelGetFft32768(Handle channel, float* magnitudes) {
    auto ch = m_impl->find(channel);
    if (!ch)
        return -1;
    if (!magnitudes)
        return failWith(ErrorCode::IllegalParam, std::int64_t{-1});
    const SampleFormat& f = ch->format();
    std::vector<float> samples;
    const std::size_t frames = takeFrames(*ch, samples, Fft32768::kSize);
    if (frames == 0 && ch->isDecoding())
        return failWith(ErrorCode::Ended, std::int64_t{0});
    if (!Fft32768::analyse(samples.data(), frames, f.chans, magnitudes))
        return failWith(ErrorCode::Memory, std::int64_t{-1});
    // Returns the bytes that the analysed frames take in the channel's own format, not the number
    // of magnitudes.
    return ok(f.framesToBytes(static_cast<std::int64_t>(frames)));
}

std::int32_t Engine::channelGetLevel(Handle channel) const {
    auto ch = m_impl->find(channel);
    if (!ch)
        return -1;
    const SampleFormat& f = ch->format();
    // 20 ms: of the latest output, or consumed from a decoding channel.
    std::vector<float> samples;
    // At 44100 Hz this is 882 frames. The minimum of 1 matters for rates below 50 Hz, where the
    // division gives 0.
    const std::size_t frames = takeFrames(*ch, samples, std::max<std::uint32_t>(1, f.freq / 50));
    if (frames == 0 && ch->isDecoding())
        return failWith(ErrorCode::Ended, std::int32_t{-1});
    float left = 0.0f;
    float right = 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        left = std::max(left, std::fabs(samples[i * f.chans]));
        // A mono channel uses its one sample for both sides; channels past the second are ignored.
        right = std::max(right, std::fabs(samples[i * f.chans + (f.chans > 1 ? 1 : 0)]));
    }
    // Peaks above 1.0 are clamped, so full scale is 32768. The left level goes in the low 16 bits
    // and the right one above: peaks of 0.5 and 0.25 give 16384 and 8192, packed as 536887296.
    const auto scale = [](float peak) {
        return static_cast<std::int32_t>(std::lround(std::min(peak, 1.0f) * 32768.0f));
    };
    return ok(scale(left) | (scale(right) << 16));
}

} // namespace sonavel::engine

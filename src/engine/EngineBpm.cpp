// Engine operation that measures a decoding channel's tempo with the beat tracker.
#include "engine/BeatTracker.h"
#include "engine/Engine.h"
#include "engine/ErrorState.h"

#include <algorithm>
#include <vector>

namespace sonavel::engine {

namespace {

// Measures the tempo of a time span of a decoding channel. It seeks to the start, pulls float
// blocks, averages each to mono and feeds them in order to one BeatTracker, whose estimate becomes
// the result. This consumes data, so the channel is left at a new position. A failure returns 0
// with the error set.
constexpr double kHalfTimeFloorBpm = 60.0;

// Mixes `frames` interleaved frames of `chans` channels into `mono`.
void mixToMono(const float* in, std::size_t frames, std::uint32_t chans, std::vector<float>& mono) {
    mono.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (std::uint32_t c = 0; c < chans; ++c)
            sum += in[f * chans + c];
        mono[f] = sum / static_cast<float>(chans);
    }
}

} // namespace

float Engine::bpmDecodeGet(Handle channel, double startSeconds, double endSeconds, std::uint32_t bpmFlags) {
    ChannelInfo info;
    if (!channelGetInfo(channel, info))
        return 0.0f;
    // A lambda, so that each early return inside it still reaches the kFreeSource step below. Only
    // a failed lookup of the channel skips that step.
    const auto measure = [&]() -> float {
        if (!(info.flags & flags::kDecode))
            return failWith(ErrorCode::Decode, 0.0f);
        // Written as negated comparisons so that a NaN time is rejected too; a plain `startSeconds
        // < 0.0` would let it through.
        if (!(startSeconds >= 0.0) || !(endSeconds > startSeconds) || info.chans == 0 || info.freq == 0)
            return failWith(ErrorCode::IllegalParam, 0.0f);
        const std::int64_t start = channelSeconds2Bytes(channel, startSeconds);
        if (start < 0 || !channelSetPosition(channel, start))
            return failWith(ErrorCode::IllegalParam, 0.0f);

        BeatTracker tracker(info.freq);
        constexpr std::size_t kBlockFrames = 8192;
        std::vector<float> block(kBlockFrames * info.chans);
        std::vector<float> mono;
        // The span in frames: 10 s to 20 s at 44100 Hz is 441000 frames, read in 54 blocks.
        auto framesLeft = static_cast<std::int64_t>((endSeconds - startSeconds) * info.freq);
        while (framesLeft > 0) {
            // Counted in floats, not frames: a full stereo block asks for 16384.
            const auto want = static_cast<std::uint32_t>(
                std::min<std::int64_t>(framesLeft, static_cast<std::int64_t>(kBlockFrames)) * info.chans);
            const std::int64_t got = channelGetDataFloat(channel, block.data(), want);
            // Data that ends before endSeconds is no error by itself; the tempo then comes from
            // what was fed so far.
            if (got <= 0)
                break;
            const auto frames = static_cast<std::size_t>(got) / info.chans;
            mixToMono(block.data(), frames, info.chans, mono);
            tracker.feed(mono.data(), frames);
            framesLeft -= static_cast<std::int64_t>(frames);
        }
        double bpm = tracker.bpm();
        if (bpmFlags & flags::kBpmMult2)
            bpm = doubledIntoRange(bpm, kHalfTimeFloorBpm);
        if (bpm <= 0.0)
            return failWith(ErrorCode::Ended, 0.0f);
        setLastError(ErrorCode::Ok);
        return static_cast<float>(bpm);
    };
    const float bpm = measure();
    if (bpmFlags & flags::kFreeSource) {
        // Kept across channelFree so that the caller sees the error of the measurement, not that
        // of the freeing.
        const ErrorCode code = lastError();
        channelFree(channel);
        setLastError(code);
    }
    return bpm;
}

} // namespace sonavel::engine

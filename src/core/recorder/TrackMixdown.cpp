/*
 * Sums decoded tracks into one 16-bit stereo WAV file, block by block. mixTracks opens each path
 * as a float decoding stream and wraps it in a TrackSource, which owns the stream handle and turns
 * its data into stereo frames at 44100 Hz. For each block the sources add into one shared float
 * buffer, which is then clipped, converted and written. The header goes out first and is rewritten
 * at the end, once the number of sample bytes is known.
 */
#include "core/recorder/TrackMixdown.h"

#include "core/recorder/RecorderWav.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace sonavel::core {

namespace {

constexpr std::uint32_t kMixRate = 44100;
constexpr std::uint32_t kMixChannels = 2;
// 20000 bytes at 4 bytes a frame make blocks of 5000 frames.
constexpr std::size_t kBlockFrames = kMixdownBlockBytes / (kMixChannels * 2);

// One decoding track, delivered as stereo frames at the mix rate.
class TrackSource {
public:
    TrackSource(engine::Engine& engine, engine::Handle stream) : m_engine(engine), m_stream(stream) {
        engine::ChannelInfo info;
        engine.channelGetInfo(stream, info);
        // At least one channel, because fill divides by this count.
        m_chans = std::max<std::uint32_t>(1, info.chans);
        // Source frames to advance for each output frame: 22050 Hz gives 0.5, so every second
        // output frame lies midway between two source frames. A rate of 0 is treated as 44100 Hz.
        m_step = info.freq > 0 ? double(info.freq) / kMixRate : 1.0;
    }
    ~TrackSource() { m_engine.channelFree(m_stream); }
    // Two copies would free the same stream handle.
    TrackSource(const TrackSource&) = delete;
    TrackSource& operator=(const TrackSource&) = delete;

    // Adds up to `frames` stereo frames into `mix`; returns how many it had.
    std::size_t addInto(float* mix, std::size_t frames) {
        std::size_t done = 0;
        for (; done < frames; ++done) {
            const auto base = static_cast<std::size_t>(m_pos);
            // Interpolation needs the frame after base as well, so more is decoded as soon as base
            // is the last one buffered.
            if (base + 1 >= m_frames.size() / 2 && !fill())
                break;
            const auto i = static_cast<std::size_t>(m_pos);
            const double frac = m_pos - double(i);
            for (std::size_t c = 0; c < 2; ++c) {
                const float a = m_frames[2 * i + c];
                const float b = i + 1 < m_frames.size() / 2 ? m_frames[2 * (i + 1) + c] : a;
                // Between samples 0.4 and 0.8 at a fraction of 0.25 this adds 0.5. It adds rather
                // than assigns, since other tracks may already be in the buffer.
                mix[2 * done + c] += static_cast<float>(a + (b - a) * frac);
            }
            m_pos += m_step;
        }
        return done;
    }

private:
    // Keeps the frame under m_pos and pulls the next block behind it; false at the end.
    bool fill() {
        if (m_ended)
            return trailing();
        // Whole frames before m_pos are spent and go. Taking the same count off m_pos keeps it on
        // the same source frame: 4095.5 becomes 0.5, with the old frame 4095 now first.
        const auto keep = std::min(static_cast<std::size_t>(m_pos), m_frames.size() / 2);
        m_frames.erase(m_frames.begin(), m_frames.begin() + static_cast<std::ptrdiff_t>(keep * 2));
        m_pos -= double(keep);
        std::vector<float> block(4096 * m_chans);
        const std::int64_t got =
            m_engine.channelGetDataFloat(m_stream, block.data(), static_cast<std::uint32_t>(block.size()));
        if (got <= 0) {
            m_ended = true;
            return trailing();
        }
        for (std::size_t f = 0; f < static_cast<std::size_t>(got) / m_chans; ++f) {
            const float l = block[f * m_chans];
            const float r = m_chans > 1 ? block[f * m_chans + 1] : l;
            m_frames.push_back(l);
            m_frames.push_back(r);
        }
        return true;
    }
    // At the end the last frame still plays once (no partner to interpolate towards).
    bool trailing() const { return static_cast<std::size_t>(m_pos) < m_frames.size() / 2; }

    engine::Engine& m_engine;
    engine::Handle m_stream;
    std::uint32_t m_chans = 2;
    double m_step = 1.0;
    double m_pos = 0.0;
    bool m_ended = false;
    std::vector<float> m_frames; // stereo, at the track's own rate
};

// The error_code overload reports a failed removal without throwing, so the caller still gets the
// message about the write.
TrackMixResult failure(const std::string& outPath, const std::string& why) {
    std::error_code ec;
    std::filesystem::remove(outPath, ec);
    return {false, 0, "The mixed recording " + outPath + " could not be written: " + why + "."};
}

} // namespace

TrackMixResult mixTracks(engine::Engine& engine, const std::vector<std::string>& trackPaths,
                         const std::string& outPath, const std::function<bool(std::uint32_t)>& onBlock) {
    std::vector<std::unique_ptr<TrackSource>> tracks;
    for (const auto& path : trackPaths) {
        const engine::Handle stream =
            engine.streamCreateFile(path, engine::flags::kDecode | engine::flags::kFloat);
        if (stream != 0)
            tracks.push_back(std::make_unique<TrackSource>(engine, stream));
    }
    {
        std::error_code ec;
        std::filesystem::remove(outPath, ec);
    }
    // The deleter closes the file on each early return; unique_ptr does not call it for a null
    // file.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(outPath.c_str(), "wb"), &std::fclose);
    if (!file)
        return failure(outPath, std::strerror(errno));
    RecorderWavHeader header = recorderWavHeader(kMixChannels, kMixRate, 16);
    if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size())
        return failure(outPath, std::strerror(errno));

    std::uint32_t written = 0;
    const std::uint32_t maxData = kRecorderWavMaxFileBytes - kRecorderWavHeaderBytes;
    std::vector<float> mix(kBlockFrames * 2);
    std::vector<std::int16_t> pcm(kBlockFrames * 2);
    for (;;) {
        std::fill(mix.begin(), mix.end(), 0.0f);
        std::size_t frames = 0;
        for (auto& track : tracks)
            frames = std::max(frames, track->addInto(mix.data(), kBlockFrames));
        // Frames beyond the WAV size limit are cut here. The count is 0 both at that limit and
        // once the tracks have ended, and either one ends the loop.
        frames = std::min<std::size_t>(frames, (maxData - written) / 4);
        if (frames == 0)
            break;
        // Clipping comes after summing: 0.7 + 0.6 = 1.3 becomes 1.0 and is stored as 32767, while
        // the unclipped value would not fit 16 bits.
        for (std::size_t i = 0; i < frames * 2; ++i)
            pcm[i] = static_cast<std::int16_t>(std::lrint(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
        if (std::fwrite(pcm.data(), 4, frames, file.get()) != frames)
            return failure(outPath, std::strerror(errno));
        written += static_cast<std::uint32_t>(frames * 4);
        if (onBlock && !onBlock(written))
            break;
    }
    // The size passed is that of the whole file, so the header's length is added to the sample
    // bytes.
    setRecorderWavSizes(header.data(), written + static_cast<std::uint32_t>(kRecorderWavHeaderBytes));
    if (std::fseek(file.get(), 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), file.get()) != header.size() ||
        std::fflush(file.get()) != 0)
        return failure(outPath, std::strerror(errno));
    // release gives up ownership so that the deleter does not close the file a second time, and
    // the result of closing can be checked.
    if (std::fclose(file.release()) != 0)
        return failure(outPath, std::strerror(errno));
    return {true, written, {}};
}

} // namespace sonavel::core

/*
 * Tries to decode a header at each offset in turn and confirms a candidate by decoding again where
 * its frame should end. The decoder rejects impossible bit fields and works out the frame length
 * that this second look depends on.
 */
#include "core/tags/MpegAudioHeader.h"

namespace sonavel::core {

namespace {

struct Decoded {
    int sampleRate = 0;
    int samplesPerFrame = 0;
    std::size_t frameBytes = 0;
};

// Decodes the four bytes at `at`; nullopt when they are no valid MPEG audio header.
std::optional<Decoded> decode(ByteView b, std::size_t at) {
    // A header starts with eleven set sync bits: all of the first byte and the top three of the
    // second.
    if (at + 4 > b.size() || b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (b[at + 1] >> 3) & 3; // 0 = 2.5, 2 = 2, 3 = 1
    const int layer = (b[at + 1] >> 1) & 3;   // 1 = III, 2 = II, 3 = I
    const int bitrateIndex = b[at + 2] >> 4;
    const int rateIndex = (b[at + 2] >> 2) & 3;
    const int padding = (b[at + 2] >> 1) & 1;
    // Reserved version, layer and rate codes are refused, and so are bitrate index 15 and index 0
    // (free format), which give no bitrate to compute a length from.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static const int kRates[3] = {44100, 48000, 32000};
    static const int kBitrates[2][3][15] = {
        // MPEG 1: layer I, II, III
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG 2 and 2.5: layer I, II, III
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    };
    const bool mpeg1 = version == 3;
    const int layerIndex = 3 - layer; // 0 = I, 1 = II, 2 = III
    Decoded d;
    // The table holds MPEG-1 rates; version 2 halves them and 2.5 quarters them, so 44100 becomes
    // 22050 or 11025.
    d.sampleRate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    d.samplesPerFrame = layerIndex == 0 ? 384 : (layerIndex == 2 && !mpeg1) ? 576 : 1152;
    const int kbps = kBitrates[mpeg1 ? 0 : 1][layerIndex][bitrateIndex];
    if (layerIndex == 0)
        d.frameBytes = static_cast<std::size_t>((12 * kbps * 1000 / d.sampleRate + padding) * 4);
    else
        d.frameBytes = static_cast<std::size_t>(d.samplesPerFrame / 8 * kbps * 1000 / d.sampleRate + padding);
    return d;
}

} // namespace

std::optional<MpegAudioHeader> MpegAudioHeader::find(ByteView bytes, std::size_t from, std::size_t limit) {
    const std::size_t end = from < bytes.size() ? std::min(bytes.size(), from + limit) : from;
    for (std::size_t at = from; at < end; ++at) {
        const auto d = decode(bytes, at);
        if (!d || d->frameBytes < 4)
            continue;
        // With fewer than four bytes left at `next` there is nothing to decode, so the last frame
        // is accepted unconfirmed.
        const std::size_t next = at + d->frameBytes;
        if (next + 4 <= bytes.size() && !decode(bytes, next))
            continue;
        return MpegAudioHeader{d->sampleRate, d->samplesPerFrame, at};
    }
    return std::nullopt;
}

} // namespace sonavel::core

/*
 * Answers two separate questions about a path: a cheap look at raw bytes, and a full decode
 * through libsndfile. The first skips a leading tag, finds a frame sync and searches a short
 * window from there for a four-letter mark. The second adds up the frames of every decoded block,
 * so its cost grows with the file. They share no state and each opens the file itself.
 */
#include "engine/Mp3Length.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace sonavel::engine {

namespace {
constexpr std::size_t kProbeBytes = 1 << 16;
constexpr std::size_t kHeaderSearchBytes = 200; // a length header sits in the first frame's start
} // namespace

bool Mp3Length::hasLengthHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(kProbeBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::size_t at = 0;
    // An ID3v2 tag first: "ID3", version, flags, then a 28-bit size in four 7-bit bytes.
    if (bytes.size() >= 10 && std::memcmp(bytes.data(), "ID3", 3) == 0) {
        // Seven bits per byte: 00 00 02 01 gives 2 * 128 + 1 = 257.
        const std::size_t size = (static_cast<std::size_t>(bytes[6] & 0x7f) << 21) |
                                 (static_cast<std::size_t>(bytes[7] & 0x7f) << 14) |
                                 (static_cast<std::size_t>(bytes[8] & 0x7f) << 7) | (bytes[9] & 0x7f);
        // The size leaves out the 10-byte header and the optional 10-byte footer (flag 0x10): 257
        // puts the audio at 267, or 277 with a footer.
        at = 10 + size + ((bytes[5] & 0x10) ? 10 : 0);
        if (at >= bytes.size()) {
            // A tag larger than the probe: read the frame that follows it.
            in.clear();
            in.seekg(static_cast<std::streamoff>(at));
            bytes.assign(kProbeBytes, 0);
            in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            bytes.resize(static_cast<std::size_t>(in.gcount()));
            // The buffer now begins right after the tag, so the search restarts at its front.
            at = 0;
        }
    }
    // The first frame sync (11 set bits).
    while (at + 1 < bytes.size() && !(bytes[at] == 0xff && (bytes[at + 1] & 0xe0) == 0xe0))
        ++at;
    // An unreadable file ends here too: no bytes, and 0 + 4 >= 0.
    if (at + 4 >= bytes.size())
        return true;
    const std::size_t end = std::min(bytes.size(), at + kHeaderSearchBytes);
    for (const char* tag : {"Xing", "Info", "VBRI"})
        if (std::search(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(end), tag,
                        tag + 4) != bytes.begin() + static_cast<long>(end))
            return true;
    return false;
}

std::int64_t Mp3Length::countFrames(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return -1;
    // Reads count frames, not samples: stereo needs 32768 floats.
    std::vector<float> block(16384 * static_cast<std::size_t>(std::max(info.channels, 1)));
    const sf_count_t blockFrames = 16384;
    std::int64_t frames = 0;
    // The last block may be short: 40000 frames arrive as 16384 + 16384 + 7232.
    for (sf_count_t n; (n = sf_readf_float(file, block.data(), blockFrames)) > 0;)
        frames += n;
    sf_close(file);
    return frames;
}

} // namespace sonavel::engine

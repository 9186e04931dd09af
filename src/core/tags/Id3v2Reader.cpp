/*
 * Reads an ID3v2.3 tag from the start of a file. read loads just the tag and a stretch of audio
 * behind it, and parse checks the header, undoes unsynchronisation and has walkFrames hand each
 * readable frame to Id3FrameRules. Faults found in the tag are reported in the result's `problem`,
 * next to whatever was read before them; only a file that cannot be opened or read gives no
 * result. Synchronised lyrics are finished last, because their times may depend on the audio that
 * follows the tag.
 */
#include "core/tags/Id3v2Reader.h"

#include "core/tags/Id3FrameRules.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace sonavel::core {

namespace {

std::uint32_t bigEndian32(ByteView b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 |
           b[at + 3];
}

// An unsynchronised tag stores every 0xFF followed by a zero byte it added; the zero goes.
std::vector<std::uint8_t> resynchronised(ByteView bytes) {
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        // FF 00 E0 becomes FF E0, and FF 00 00 becomes FF 00: one zero goes for each FF.
        if (bytes[i] == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0)
            ++i;
    }
    return out;
}

bool isFrameIdChar(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Walks the frames of `body` (the tag after its header); returns a message when the walk stops
// at a fault.
std::optional<std::string> walkFrames(ByteView body, bool truncated, std::size_t fileHas,
                                      Id3v2Reader::Result& r, std::optional<SyltFrame>& sylt) {
    std::size_t at = 0;
    if (r.extendedHeader) {
        if (body.size() < 4)
            return "The extended header runs past the end of the tag.";
        const std::uint32_t size = bigEndian32(body, 0);
        // Comparing with what is left, rather than adding to the size, avoids overflow. The size
        // does not count its own four bytes, hence the 4 added below.
        if (size > body.size() - 4)
            return "The extended header runs past the end of the tag.";
        at = 4 + size;
    }
    const Id3FrameRules::Target target{r.info, sylt};
    while (at < body.size()) {
        const ByteView rest = body.subspan(at);
        // Fewer than four bytes may be left; if they are all zero they count as padding too, not
        // as a cut header.
        if (std::all_of(rest.begin(), rest.begin() + std::min<std::size_t>(rest.size(), 4),
                        [](std::uint8_t b) { return b == 0; }))
            return std::nullopt; // padding
        if (rest.size() < Id3v2Reader::kHeaderSize)
            return truncated ? "The file ends inside a frame header." : "The last frame header is cut short.";
        const std::string id(rest.begin(), rest.begin() + 4);
        if (!std::all_of(rest.begin(), rest.begin() + 4, isFrameIdChar))
            return "A frame at tag offset " + std::to_string(Id3v2Reader::kHeaderSize + at) +
                   " has no valid name.";
        // A plain 32-bit number using all eight bits of each byte, unlike the tag size in the
        // header.
        const std::size_t size = bigEndian32(rest, 4);
        const std::uint8_t format = rest[9];
        if (size > rest.size() - Id3v2Reader::kHeaderSize)
            return "Frame " + id + " (" + std::to_string(size) + " bytes) runs past the end of the " +
                   (truncated ? "file (" + std::to_string(fileHas) + " bytes)." : std::string("tag."));
        // `at` counts from the end of the tag header, so the first frame has offset 10 and its
        // data offset 20.
        const std::size_t frameOffset = Id3v2Reader::kHeaderSize + at;
        ByteView data = rest.subspan(Id3v2Reader::kHeaderSize, size);
        std::size_t dataOffset = frameOffset + Id3v2Reader::kHeaderSize;
        // Advanced before the frame is examined, so that `continue` goes on to the next frame.
        at += Id3v2Reader::kHeaderSize + size;
        if (format & 0xC0)
            continue; // compressed or encrypted: the data cannot be read as it is
        if ((format & 0x20) && !data.empty()) {
            data = data.subspan(1); // group identifier
            // The offset moves with the data, or picture positions would be one byte too low.
            ++dataOffset;
        }
        if (auto problem = Id3FrameRules::apply(id, data, frameOffset, dataOffset, target))
            return problem;
    }
    // Reached when the file ends exactly between two frames. A walk that meets padding has
    // returned earlier, without this message.
    if (truncated)
        return "The tag claims " + std::to_string(r.tagSize) + " bytes but the file holds only " +
               std::to_string(fileHas) + " after its header.";
    return std::nullopt;
}

} // namespace

Id3v2Reader::Result Id3v2Reader::parse(ByteView bytes) {
    Result r;
    if (bytes.size() < kHeaderSize || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3') {
        r.problem = "No ID3v2 tag.";
        return r;
    }
    r.present = true;
    r.majorVersion = bytes[3];
    if (r.majorVersion != 3) {
        r.problem = "ID3v2." + std::to_string(r.majorVersion) + " tags are not read; only ID3v2.3.";
        return r;
    }
    const std::uint8_t flags = bytes[5];
    r.unsynchronised = flags & 0x80;
    r.extendedHeader = flags & 0x40;
    // Each byte carries seven bits: 00 00 02 01 is 2 * 128 + 1 = 257.
    for (std::size_t i = 6; i < 10; ++i) {
        if (bytes[i] & 0x80) {
            r.problem = "The tag size is not a sync-safe number.";
            return r;
        }
        r.tagSize = (r.tagSize << 7) | bytes[i];
    }
    // Measured before the added zeros are removed, so that their removal is not mistaken for a
    // truncated file.
    const std::size_t fileHas = std::min(r.tagSize, bytes.size() - kHeaderSize);
    ByteView body = bytes.subspan(kHeaderSize, fileHas);
    // Declared outside the branch because `body` becomes a view into it and must stay valid during
    // the walk.
    std::vector<std::uint8_t> decoded;
    if (r.unsynchronised) {
        decoded = resynchronised(body);
        body = decoded;
    }

    std::optional<SyltFrame> sylt;
    if (auto problem = walkFrames(body, fileHas < r.tagSize, fileHas, r, sylt))
        r.problem = *problem;
    r.info.tagRead = r.problem.empty();

    // Runs even after a fault, so lyrics met before it are kept.
    if (sylt) {
        r.hasSylt = true;
        r.syltTimestampFormat = sylt->timestampFormat;
        if (sylt->timestampFormat == SyltFrame::kMpegFrames) {
            // Times counted in MPEG frames need a frame's duration, taken from the audio after the
            // tag or else from the default.
            const auto audio = MpegAudioHeader::find(bytes, kHeaderSize + r.tagSize, kAudioSearch);
            r.syltMsPerFrame = audio ? audio->msPerFrame() : kDefaultMsPerFrame;
            sylt->convertToMilliseconds(r.syltMsPerFrame);
        }
        r.syltEntries = std::move(sylt->entries);
    }
    return r;
}

std::optional<Id3v2Reader::Result> Id3v2Reader::read(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "Cannot open " + path + ".";
        return std::nullopt;
    }
    const auto fileSize = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
    in.seekg(0);
    std::uint8_t header[kHeaderSize] = {};
    // Without a full tag header `want` stays at ten bytes or fewer, enough for parse to report
    // that there is no tag.
    std::uint64_t want = std::min<std::uint64_t>(fileSize, kHeaderSize);
    if (in.read(reinterpret_cast<char*>(header), static_cast<std::streamsize>(want)) && want == kHeaderSize &&
        header[0] == 'I' && header[1] == 'D' && header[2] == '3') {
        std::uint64_t tag = 0;
        // The top bits are masked off here just to get a size; parse is what rejects a header that
        // has them set.
        for (int i = 6; i < 10; ++i)
            tag = (tag << 7) | (header[i] & 0x7F);
        want = std::min<std::uint64_t>(fileSize, kHeaderSize + tag + kAudioSearch);
    }
    // Never more than the file holds, whatever size the header claims.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(want));
    // After a failed header read the stream would refuse the next read until its state is cleared.
    in.clear();
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(want))) {
        error = "Cannot read " + path + ".";
        return std::nullopt;
    }
    return parse(bytes);
}

} // namespace sonavel::core

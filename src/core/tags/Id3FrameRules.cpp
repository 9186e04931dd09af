/*
 * Turns the data of one ID3v2.3 frame into fields of the tag's results. apply first looks the name
 * up among the plain text frames, then tries the frames with a layout of their own, and keeps a
 * short preview of whatever is left. The results gather in the caller's Target over many calls, so
 * the order of frames decides which value stays when a name repeats. A returned message means that
 * the data could not be split.
 */
#include "core/tags/Id3FrameRules.h"

#include <array>
#include <utility>

namespace sonavel::core {

namespace {

// The first data byte names the text encoding; an empty frame has none and counts as Latin-1.
std::uint8_t encodingOf(ByteView data) {
    return data.empty() ? TagText::kLatin1 : data[0];
}

std::string textOf(ByteView data) {
    return data.empty() ? std::string() : TagText::decode(data.subspan(1), data[0]);
}

// A track count: digits only, 0-255; nullopt otherwise.
std::optional<int> trackValue(std::string_view text) {
    // Three digits at most keep the sum below 1000, so it cannot overflow; "0012" is refused for
    // its length and "256" for its value.
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value <= 255 ? std::optional<int>(value) : std::nullopt;
}

void takeTrack(Id3TagInfo& info, const std::string& text) {
    const std::size_t slash = text.find('/');
    // "5/12" gives track 5 of 12. A lone "5" leaves trackTotal as it was, and a part that is no
    // valid number becomes 0.
    if (slash == std::string::npos) {
        info.trackNumber = trackValue(text).value_or(0);
        return;
    }
    info.trackNumber = trackValue(std::string_view(text).substr(0, slash)).value_or(0);
    info.trackTotal = trackValue(std::string_view(text).substr(slash + 1)).value_or(0);
}

// The start of a frame the reader keeps no result for: text frames decoded in their encoding,
// anything else as single-byte characters after its first byte; control characters as blanks.
std::string preview(std::string_view id, ByteView data) {
    if (data.empty())
        return {};
    // One byte more than the preview length, because the first byte is dropped before decoding.
    const ByteView head = data.first(std::min(data.size(), Id3FrameRules::kPreviewBytes + 1));
    std::string text =
        id.front() == 'T' ? TagText::decode(head.subspan(1), head[0]) : TagText::latin1(head.subspan(1));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return text;
}

// Points at the field of `info` that a plain text frame fills, or is null for other names, which
// sends apply on to its later branches.
std::string* textResult(Id3TagInfo& info, std::string_view id) {
    const std::array<std::pair<std::string_view, std::string*>, 11> kFrames{{
        {"TIT2", &info.title},
        {"TPE1", &info.artist},
        {"TALB", &info.album},
        {"TYER", &info.year},
        {"TCON", &info.genreText},
        {"TENC", &info.encodedBy},
        {"TCOM", &info.composer},
        {"TOPE", &info.originalArtist},
        {"TCOP", &info.copyright},
        {"TIT3", &info.subtitle},
        {"TLAN", &info.language},
    }};
    for (const auto& [name, result] : kFrames)
        if (name == id)
            return result;
    return nullptr;
}

} // namespace

std::optional<std::string> Id3FrameRules::apply(std::string_view id, ByteView data, std::size_t frameOffset,
                                                std::size_t dataOffset, Target target) {
    Id3TagInfo& info = target.info;
    const std::uint8_t encoding = encodingOf(data);
    if (std::string* result = textResult(info, id)) {
        *result = textOf(data);
    } else if (id == "TRCK") {
        takeTrack(info, textOf(data));
    } else if (id == "COMM") {
        // encoding, language (3 bytes), short description, comment
        const TagText::Piece description = TagText::terminated(data, 4, encoding);
        if (data.size() < 4 || !description.terminated)
            return "The COMM frame has no end to its description.";
        // A comment without a description is the song's comment; described ones (player
        // settings and the like) only fill an empty result.
        if (description.text.empty() || info.comment.empty())
            info.comment = TagText::decode(data.subspan(description.next), encoding);
    } else if (id == "WXXX") {
        const TagText::Piece description = TagText::terminated(data, 1, encoding);
        if (!description.terminated)
            return "The WXXX frame has no end to its description.";
        // Only the description follows the frame's encoding; the address is read as Latin-1
        // whatever that byte says.
        const std::string url = TagText::decode(data.subspan(description.next), TagText::kLatin1);
        info.links.push_back(description.text.empty() ? url : description.text + "->" + url);
    } else if (id == "USLT") {
        const TagText::Piece description = TagText::terminated(data, 4, encoding);
        // Unlike COMM, a frame that cannot be split does not end the walk here; the lyrics are
        // left empty.
        info.unsyncedLyrics = data.size() >= 4 && description.terminated
                                  ? TagText::decode(data.subspan(description.next), encoding)
                                  : "";
    } else if (id == "SYLT") {
        SyltFrame frame = SyltFrame::parse(data);
        // These are copied before the frame is moved into the target, where the reader picks up
        // its timed entries after the walk.
        info.syncedLyricText = frame.text;
        info.syltLines = frame.lines;
        info.syltDescriptor = frame.descriptor;
        target.sylt = std::move(frame);
    } else if (id == "APIC") {
        // encoding, MIME type (ISO-8859-1), picture type, description, picture bytes
        const TagText::Piece mime = TagText::terminated(data, 1, TagText::kLatin1);
        // The type byte is read at mime.next, so that index must lie inside the data.
        if (!mime.terminated || mime.next >= data.size())
            return "The APIC frame has no picture type.";
        const std::uint8_t type = data[mime.next];
        const TagText::Piece description = TagText::terminated(data, mime.next + 1, encoding);
        Id3Picture picture;
        picture.frameOffset = frameOffset;
        picture.frameSize = data.size();
        picture.type = type;
        picture.typeName = std::string(Id3TagInfo::pictureTypeName(type));
        picture.mimeType = mime.text;
        picture.description = description.text;
        // The picture is not copied, only located: with dataOffset 30 and the description ending
        // before index 25, it starts at 55 and takes the data's size less 25.
        picture.imageOffset = dataOffset + description.next;
        picture.imageSize = data.size() - description.next;
        info.pictures.push_back(std::move(picture));
    } else {
        // The size is that of the full data, even where the preview shows only its start.
        info.otherFrames.push_back({std::string(id), data.size(), preview(id, data)});
    }
    return std::nullopt;
}

} // namespace sonavel::core

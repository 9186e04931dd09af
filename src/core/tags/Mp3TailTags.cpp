/*
 * Takes the tags off the end of a file from the outside in: the ID3v1 block is tried first, and
 * the bytes before it go to the Lyrics3 parser, which needs its block to end where its bytes end.
 * The file helper loads just the tail and hands it to the same parser.
 */
#include "core/tags/Mp3TailTags.h"

#include "core/tags/LeadingNumber.h"

#include <fstream>
#include <vector>

namespace sonavel::core {

Mp3TailTags Mp3TailTags::parse(ByteView tail) {
    Mp3TailTags tags;
    // Stays the whole tail when there is no ID3v1 tag, so a Lyrics3 block at the very end is still
    // found.
    ByteView beforeTag = tail;
    if (tail.size() >= Id3v1Block::kSize) {
        tags.id3v1 = Id3v1Block::parse(tail.last(Id3v1Block::kSize).data());
        if (tags.id3v1) {
            beforeTag = tail.first(tail.size() - Id3v1Block::kSize);
            auto text = [](const std::string& raw) {
                return TagText::utf8OrLatin1({reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()});
            };
            tags.title = text(tags.id3v1->title);
            tags.artist = text(tags.id3v1->artist);
            tags.album = text(tags.id3v1->album);
            tags.year = text(tags.id3v1->year);
            tags.comment = text(tags.id3v1->comment);
            tags.referenceTuning = LeadingNumber::parse(tags.id3v1->comment);
            tags.referenceTuningText = LeadingNumber::text(tags.id3v1->comment);
        }
    }
    tags.lyrics3 = Lyrics3Block::parse(beforeTag);
    return tags;
}

std::optional<Mp3TailTags> Mp3TailTags::read(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "Cannot open " + path + ".";
        return std::nullopt;
    }
    const std::streamoff size = in.tellg();
    // A file shorter than kTailBytes is read whole, since seeking back further would leave the
    // file.
    const std::streamoff keep = std::min<std::streamoff>(size, static_cast<std::streamoff>(kTailBytes));
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(std::max<std::streamoff>(keep, 0)));
    in.seekg(size - keep);
    if (!in.read(reinterpret_cast<char*>(tail.data()), keep)) {
        error = "Cannot read " + path + ".";
        return std::nullopt;
    }
    return parse(tail);
}

} // namespace sonavel::core

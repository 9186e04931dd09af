#pragma once
// What the end of an MP3 file says about the song: the ID3v1 tag in its last 128 bytes (title,
// artist, and the reference tuning named at the start of the comment, as the converter writes
// it) and a Lyrics3 v2.00 block before the tag or at the end. Pure parsing of bytes plus a
// file helper that reads only the file's tail; any thread.

#include "core/tags/Id3v1Block.h"
#include "core/tags/Lyrics3Block.h"

#include <optional>
#include <string>

namespace sonavel::core {

class Mp3TailTags {
public:
    // The tail a reader needs at most: a whole Lyrics3 block and the ID3v1 tag.
    static constexpr std::size_t kTailBytes = Lyrics3Block::kMaxTotalSize + Id3v1Block::kSize;

    std::optional<Id3v1Block> id3v1; // the tag's raw single-byte fields
    // The ID3v1 fields as UTF-8 (the bytes read as ISO-8859-1 unless they are valid UTF-8);
    // empty without a tag.
    std::string title, artist, album, year, comment;
    Lyrics3Block lyrics3;
    // The number at the start of the ID3v1 comment (432 for "432" or "432 Hz"); nullopt
    // without a tag or without a leading number.
    std::optional<double> referenceTuning;
    // The same as text, "0" when there is none.
    std::string referenceTuningText = "0";

    // `tail` is the end of the file: the whole file, or its last kTailBytes bytes.
    static Mp3TailTags parse(ByteView tail);
    // Reads the tail of `path`; nullopt with `error` set when the file cannot be read.
    static std::optional<Mp3TailTags> read(const std::string& path, std::string& error);
};

} // namespace sonavel::core

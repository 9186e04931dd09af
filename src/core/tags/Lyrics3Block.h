#pragma once
// A Lyrics3 version 2.00 block: "LYRICSBEGIN", fields (three-letter name, five-digit size,
// data), a six-digit block size and the trailer "LYRICS200". It sits right before a file's
// ID3v1 tag or at its very end. Pure parsing of bytes; any thread.

#include "core/tags/TagText.h"

#include <string>
#include <vector>

namespace sonavel::core {

struct Lyrics3Field {
    std::string id;       // "LYR", "IND", "INF", "AUT", "EAL", "EAR", "ETT", "IMG" ...
    std::size_t size = 0; // bytes of data as the field gives it
    std::string data;     // the data as UTF-8 (ISO-8859-1 unless it is valid UTF-8)
};

class Lyrics3Block {
public:
    enum class Status {
        Absent,       // no "LYRICS" trailer where one would stand
        OtherVersion, // a trailer starting with "LYRICS" that is not "LYRICS200"
        Malformed,    // "LYRICS200" found but the sizes or markers do not add up
        Read,         // the block was walked to its end
    };

    static constexpr std::size_t kTrailerSize = 9;       // "LYRICS200"
    static constexpr std::size_t kMaxBlockSize = 999999; // six decimal digits
    // Bytes a whole block (size field and trailer included) may take at most.
    static constexpr std::size_t kMaxTotalSize = kMaxBlockSize + 6 + kTrailerSize;

    Status status = Status::Absent;
    std::vector<Lyrics3Field> fields; // fields read before any fault, in block order
    std::string lyrics;               // data of the "LYR" field, blanks around it removed
    bool lyricsTimed = false;         // the lyrics carry "[mm:ss]" time stamps
    std::string problem;              // why the block is Malformed

    bool present() const { return status != Status::Absent; }
    bool read() const { return status == Status::Read; }

    // `bytes` are the bytes that end where the block must end (the file without its ID3v1
    // tag, or its last kMaxTotalSize bytes of that).
    static Lyrics3Block parse(ByteView bytes);
};

} // namespace sonavel::core

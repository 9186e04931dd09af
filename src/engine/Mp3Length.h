#pragma once
// The exact length of an MP3 whose decoder only estimates it. Without a length header (a
// Xing, Info or VBRI frame) the decoder guesses from the first frame's bit rate, which is far
// off for a variable-rate file (a silent start is coded at the lowest rate). Used by
// FileStream when a file is opened, on the opening thread; stateless.

#include <cstdint>
#include <string>

namespace sonavel::engine {

class Mp3Length {
public:
    // Whether the first audio frame of the MP3 at `path` carries a length header. True when
    // the file cannot be read or holds no frame: then there is nothing better to offer.
    static bool hasLengthHeader(const std::string& path);
    // The frames the decoder really produces, counted through the whole file; -1 on error.
    static std::int64_t countFrames(const std::string& path);
};

} // namespace sonavel::engine

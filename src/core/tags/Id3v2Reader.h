#pragma once
// Reads the ID3v2.3 tag at the start of an MP3 file frame by frame: the Id3TagInfo results and
// the SYLT rows with their times in milliseconds (frames counted in MPEG audio frames are
// converted with the song's own frame length). Handles unsynchronisation, an extended header
// and padding; a damaged tag keeps what was read before the damage. Pure parsing of bytes plus
// a file helper; any thread.

#include "core/tags/Id3TagInfo.h"
#include "core/tags/MpegAudioHeader.h"
#include "core/tags/SyltFrame.h"

#include <optional>
#include <string>

namespace sonavel::core {

class Id3v2Reader {
public:
    static constexpr std::size_t kHeaderSize = 10;
    // Bytes after the tag searched for the first MPEG audio frame.
    static constexpr std::size_t kAudioSearch = 65536;
    // Frame length assumed for SYLT frame counts when no audio frame is found: MPEG-1 Layer III
    // at 44.1 kHz.
    static constexpr double kDefaultMsPerFrame = 1152 * 1000.0 / 44100;

    struct Result {
        bool present = false; // the bytes start with an "ID3" header
        int majorVersion = 0;
        bool unsynchronised = false;
        bool extendedHeader = false;
        std::size_t tagSize = 0; // bytes after the header, as the header gives them
        Id3TagInfo info;
        SyltEntries syltEntries; // rows of the last SYLT frame, times in milliseconds
        bool hasSylt = false;
        std::uint8_t syltTimestampFormat = 0;
        double syltMsPerFrame = 0; // frame length used for stamps in MPEG frames, else 0
        std::string problem;       // why the tag was not read, or where its walk stopped
    };

    // `fileStart` is the start of the file: the whole file, or at least the tag and the audio
    // search window after it.
    static Result parse(ByteView fileStart);
    // Reads the tag of `path` (only as much of the file as needed); nullopt with `error` set
    // when the file cannot be read.
    static std::optional<Result> read(const std::string& path, std::string& error);
};

} // namespace sonavel::core

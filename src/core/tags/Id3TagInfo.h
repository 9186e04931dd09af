#pragma once
// The results of reading an ID3v2.3 tag, apart from the synchronised-lyric rows: the common
// text frames, comment, genre, track, links, unsynchronised and synchronised lyric text,
// pictures, and every other frame by name. Filled frame by frame by Id3v2Reader; a plain value,
// any thread.

#include "core/tags/SyltFrame.h"
#include "core/tags/TagText.h"

#include <string>
#include <string_view>
#include <vector>

namespace sonavel::core {

struct Id3Picture {
    std::size_t frameOffset = 0; // of the APIC frame header, from the first byte of the tag
    std::size_t frameSize = 0;   // bytes of frame data
    std::uint8_t type = 0;
    std::string typeName; // "Front Cover" ...
    std::string mimeType;
    std::string description;
    std::size_t imageOffset = 0; // of the picture bytes, from the first byte of the tag
    std::size_t imageSize = 0;
};

struct Id3OtherFrame {
    std::string id;
    std::size_t size = 0;
    std::string preview; // the start of the data after its first byte, zero bytes as blanks
};

struct Id3TagInfo {
    std::string title, artist, album, year; // TIT2, TPE1, TALB, TYER
    std::string comment;                    // COMM
    std::string genreText;                  // TCON as written, e.g. "(17)"
    int trackNumber = 0, trackTotal = 0;    // TRCK, each 0-255, 0 = none
    std::string encodedBy, composer, originalArtist, copyright, subtitle,
        language;                   // TENC TCOM TOPE TCOP TIT3 TLAN
    std::vector<std::string> links; // every WXXX: the URL, or "description->URL"
    std::string unsyncedLyrics;     // USLT
    std::string syncedLyricText;    // SYLT text, lines ending in CR LF
    std::vector<std::string> syltLines;
    std::string syltDescriptor;
    std::vector<Id3Picture> pictures; // every APIC
    std::vector<Id3OtherFrame> otherFrames;
    bool tagRead = false; // the tag was walked to its end without a fault

    // List results as one text, entries separated by "|".
    static std::string joined(const std::vector<std::string>& entries);
    static std::string_view pictureTypeName(std::uint8_t type);
};

} // namespace sonavel::core

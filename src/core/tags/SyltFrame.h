#pragma once
// A SYLT (synchronised lyrics) frame of an ID3v2.3 tag taken apart: its header fields, the
// syllables with their time stamps, and the whole lyric text split into lines. A syllable that
// starts a lyric line is stored with a leading "/". Pure parsing of the frame's data; any thread.

#include "core/tags/TagText.h"

#include <span>
#include <string>
#include <vector>

namespace sonavel::core {

struct SyltEntry {
    double time = 0; // time stamp; milliseconds once the frame's unit has been converted
    std::string text;
};

// The syllable rows of a SYLT frame in frame order, followed by one spare empty row that the
// lyric tables' filler expects at the end.
class SyltEntries {
public:
    SyltEntries() : m_rows(1) {}
    void append(SyltEntry entry) { m_rows.insert(m_rows.end() - 1, std::move(entry)); }
    // Every row, the spare one last.
    const std::vector<SyltEntry>& rows() const { return m_rows; }
    // The syllables alone, without the spare row.
    std::span<const SyltEntry> syllables() const { return {m_rows.data(), m_rows.size() - 1}; }
    std::span<SyltEntry> syllables() { return {m_rows.data(), m_rows.size() - 1}; }

private:
    std::vector<SyltEntry> m_rows;
};

class SyltFrame {
public:
    static constexpr std::uint8_t kMpegFrames = 1;   // time-stamp format: MPEG audio frames
    static constexpr std::uint8_t kMilliseconds = 2; // time-stamp format: milliseconds

    std::uint8_t encoding = 0;
    std::string language;
    std::uint8_t timestampFormat = 0;
    std::uint8_t contentType = 0;
    std::string descriptor;
    SyltEntries entries;
    std::string text;               // every syllable joined, CR LF where a line ends
    std::vector<std::string> lines; // `text` split at CR LF
    bool complete = false;          // false when the data ended inside a syllable or time stamp

    static SyltFrame parse(ByteView data);
    // Turns frame-count time stamps into milliseconds; nothing for frames in milliseconds.
    void convertToMilliseconds(double msPerMpegFrame);
};

} // namespace sonavel::core

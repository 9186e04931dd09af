/*
 * Reads the header fields, then loops over pairs of text and time stamp, building the rows, the
 * joined text and the lines in step. A flag carried from one syllable to the next remembers that a
 * line has ended, so a break at the end of one syllable or at the start of the next marks the same
 * row with "/". Stamps keep the frame's unit until they are converted, which scales them in place
 * and so belongs once per frame.
 */
#include "core/tags/SyltFrame.h"

namespace sonavel::core {

namespace {

// Splits a syllable's text at its line ends (LF, CR or both): whether a line break stands before the first
// visible character or after it, and the text without line ends.
struct Syllable {
    std::string text;
    bool breakBefore = false;
    bool breakAfter = false;
};

Syllable takeLineEnds(const std::string& raw) {
    Syllable s;
    for (char c : raw) {
        // CR LF counts as one break because both characters set the same flag.
        if (c == '\n' || c == '\r') {
            (s.text.empty() ? s.breakBefore : s.breakAfter) = true;
            continue;
        }
        s.text += c;
    }
    return s;
}

} // namespace

SyltFrame SyltFrame::parse(ByteView data) {
    SyltFrame frame;
    // There is at least one line from here on, so lines.back() is valid even before the first
    // syllable.
    frame.lines.emplace_back();
    if (data.size() < 6)
        return frame;
    frame.encoding = data[0];
    frame.language = TagText::latin1(data.subspan(1, 3));
    frame.timestampFormat = data[4];
    frame.contentType = data[5];
    const TagText::Piece descriptor = TagText::terminated(data, 6, frame.encoding);
    frame.descriptor = descriptor.text;
    if (!descriptor.terminated)
        return frame;

    bool lineStarts = true;
    std::size_t at = descriptor.next;
    frame.complete = true;
    while (at < data.size()) {
        const TagText::Piece piece = TagText::terminated(data, at, frame.encoding);
        // The text needs its terminator and four stamp bytes after it; a cut-off pair is dropped
        // and the rows before it stay.
        if (!piece.terminated || piece.next + 4 > data.size()) {
            frame.complete = false;
            break;
        }
        const std::size_t stamp = piece.next;
        // The stamp is big-endian: 00 00 03 E8 is 1000.
        const std::uint32_t time = std::uint32_t(data[stamp]) << 24 | std::uint32_t(data[stamp + 1]) << 16 |
                                   std::uint32_t(data[stamp + 2]) << 8 | data[stamp + 3];
        at = stamp + 4;

        const Syllable syllable = takeLineEnds(piece.text);
        const bool isFirst = frame.entries.syllables().empty();
        // If the previous syllable already ended the line, a break here adds nothing: "la\n"
        // followed by "\nli" gives two lines, with no empty one between.
        if (syllable.breakBefore && !isFirst && !lineStarts) {
            frame.text += "\r\n";
            frame.lines.emplace_back();
        }
        lineStarts = lineStarts || syllable.breakBefore;
        frame.text += syllable.text;
        frame.lines.back() += syllable.text;
        frame.entries.append({static_cast<double>(time), (lineStarts ? "/" : "") + syllable.text});
        lineStarts = syllable.breakAfter;
        if (lineStarts) {
            frame.text += "\r\n";
            frame.lines.emplace_back();
        }
    }
    // A line end after the last syllable opens no further line.
    if (lineStarts && frame.lines.size() > 1) {
        // The last syllable's break had added an empty line and a CR LF; both go, keeping `text`
        // and `lines` in agreement.
        frame.lines.pop_back();
        frame.text.resize(frame.text.size() - 2);
    }
    return frame;
}

void SyltFrame::convertToMilliseconds(double msPerMpegFrame) {
    if (timestampFormat != kMpegFrames)
        return;
    for (SyltEntry& entry : entries.syllables())
        entry.time *= msPerMpegFrame;
}

} // namespace sonavel::core

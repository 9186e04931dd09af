/*
 * Converts per-song settings between structs and text in which a value is known only by its line
 * number. The formatters append lines through LineWriter, so the order of their calls is the file
 * layout, and the read functions fetch the same positions through FieldReader. Loading runs from
 * the file text through line splitting to range-checked fields, and a field is assigned only once
 * its value has passed. Moving a line in a formatter therefore means changing the matching number
 * in its reader.
 */
#include "core/effects/SongSettings.h"

#include "core/app/AppFolder.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <random>
#include <system_error>

namespace sonavel::core {

namespace {

// --- Writing ---

class LineWriter {
public:
    // The blank stands where a minus sign would be, so 5 becomes " 5 " and -3 becomes "-3 ".
    // FieldReader trims these blanks again.
    void number(long long v) {
        if (v >= 0)
            m_text += ' ';
        m_text += std::to_string(v);
        m_text += " \r\n";
    }
    void boolean(bool v) { m_text += v ? "True\r\n" : "False\r\n"; }
    void text(const std::string& v) {
        m_text += v;
        m_text += "\r\n";
    }
    // Moves the text out, so this has to be the last call on a writer.
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

// --- Reading ---

// The complete lines of `text`: a line ends at CR LF, LF or CR; an unterminated last line
// counts only when the text is complete (shorter than the read limit).
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        // CR LF must count as one break; otherwise an empty line would appear after every real one
        // and shift all later line numbers.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
        if (lines.size() > 64)
            return lines; // no layout is longer; the rest is never read
    }
    // A text that fills the read limit may have been cut inside a value, so its unterminated tail
    // is dropped rather than read as a shorter number.
    if (start < text.size() && text.size() < kSongSettingsReadLimit)
        lines.push_back(text.substr(start));
    return lines;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

class FieldReader {
public:
    // The stored lines are views into `text`, which must outlive the reader.
    explicit FieldReader(std::string_view text) : m_lines(splitLines(text)) {}

    // The first field of line `n` (1-based): up to a comma, blanks dropped.
    std::optional<std::string_view> field(std::size_t n) const {
        if (n == 0 || n > m_lines.size())
            return std::nullopt;
        const std::string_view line = m_lines[n - 1];
        // Without a comma, find gives npos and substr takes the whole line; " 5 , x" gives "5".
        return trimBlanks(line.substr(0, line.find(',')));
    }

    // A whole number within [lo, hi]; True and False read as -1 and 0, a decimal value is
    // rounded to the nearest whole number.
    void number(std::size_t n, int lo, int hi, int& out) const {
        const auto f = field(n);
        if (!f || f->empty())
            return;
        double value = 0.0;
        if (equalsNoCase(*f, "True")) {
            value = -1.0;
        } else if (equalsNoCase(*f, "False")) {
            value = 0.0;
        } else {
            const char* first = f->data();
            const char* last = f->data() + f->size();
            // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over
            // first.
            if (*first == '+')
                ++first;
            const auto [ptr, ec] = std::from_chars(first, last, value);
            // Requiring ptr to reach the end refuses "12abc", and isfinite is needed because
            // from_chars also parses "inf" and "nan".
            if (ec != std::errc() || ptr != last || !std::isfinite(value))
                return;
        }
        const double rounded = std::nearbyint(value);
        // The range is tested after rounding and before the cast: with hi = 10, 10.4 is accepted
        // as 10 and 10.6 is refused. A huge value such as 1e300 never reaches the int conversion,
        // which would be undefined.
        if (rounded < lo || rounded > hi)
            return;
        out = static_cast<int>(rounded);
    }

    void boolean(std::size_t n, bool& out) const {
        // Seeded with the present value, so a field that number() refuses leaves `out` as it was.
        int v = out ? -1 : 0;
        number(n, -32768, 32767, v);
        out = v != 0;
    }

    // The whole line, blanks around it dropped; a line with control characters is refused.
    void text(std::size_t n, std::string& out) const {
        if (n == 0 || n > m_lines.size())
            return;
        // Not cut at a comma as field() does, since a path may contain one.
        const std::string_view line = trimBlanks(m_lines[n - 1]);
        if (line.empty())
            return;
        for (const char c : line) {
            // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 names, from turning negative
            // and being taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                return;
        }
        out.assign(line);
    }

private:
    std::vector<std::string_view> m_lines;
};

void readBands(const FieldReader& in, std::size_t firstLine, std::array<int, kSongSettingsEqBands>& eq) {
    // Each band is checked on its own, so one bad line leaves the other bands readable.
    for (std::size_t i = 0; i < eq.size(); ++i)
        in.number(firstLine + i, -10, 10, eq[i]);
}

} // namespace

std::string formatAudioSettings(const AudioSongSettings& s) {
    LineWriter w;
    w.boolean(s.equaliserButton);
    w.number(s.vocalRemover);
    w.number(0);
    w.number(0);
    w.number(s.tempo);
    w.number(s.pitch);
    w.number(s.volume);
    w.number(0);
    for (const int band : s.eq)
        w.number(band);
    for (int i = 0; i < 3; ++i)
        w.number(0);
    return w.take();
}

std::string formatMidiSettings(const MidiSongSettings& s) {
    LineWriter w;
    // An empty path still produces a line, so the numbering below it holds.
    w.text(s.soundFontPath);
    for (int i = 0; i < 3; ++i)
        w.number(0);
    w.number(s.tempo);
    w.number(s.pitch);
    w.number(s.fontVolume);
    for (const int band : s.eq)
        w.number(band);
    w.number(s.melodyVolume);
    for (int i = 0; i < 3; ++i)
        w.number(s.pitch);
    return w.take();
}

std::string formatMultitrackSettings(const MultitrackSongSettings& s) {
    LineWriter w;
    for (int i = 0; i < 3; ++i)
        w.number(0);
    w.boolean(s.equaliserButton);
    w.number(s.tempo);
    w.number(s.pitch);
    w.number(s.master);
    for (const int band : s.eq)
        w.number(band);
    for (const auto& track : s.tracks) {
        w.number(track.volume);
        w.number(track.audible);
    }
    w.number(0);
    w.number(s.compressorOn ? -1 : 0);
    w.number(s.compressorLevel);
    w.number(s.volume);
    w.number(s.reverbOn ? -1 : 0);
    w.number(s.reverbLevel);
    w.number(s.reverbOn ? -1 : 0);
    return w.take();
}

void readAudioSettings(std::string_view text, AudioSongSettings& s) {
    const FieldReader in(text);
    in.boolean(1, s.equaliserButton);
    // The wide range lets any 16-bit value through; a line reading True gives -1, which
    // vocalRemoverTicked() does not count as ticked.
    in.number(2, -32768, 32767, s.vocalRemover);
    in.number(5, -30, 30, s.tempo);
    in.number(6, -8, 8, s.pitch);
    in.number(7, 0, 100, s.volume);
    readBands(in, 9, s.eq);
}

void readMidiSettings(std::string_view text, MidiSongSettings& s) {
    const FieldReader in(text);
    in.text(1, s.soundFontPath);
    in.number(5, 0, 20, s.tempo);
    in.number(6, -10, 10, s.pitch);
    in.number(7, 0, 9, s.fontVolume);
    readBands(in, 8, s.eq);
    in.number(15, -32768, 32767, s.melodyVolume);
}

std::filesystem::path songSettingsPath(const std::filesystem::path& appFolder, const std::string& songPath) {
    // Only the file name counts, so songs of the same name in different folders share one settings
    // file. The extension stays, giving "a.mp3.txt" and "a.mid.txt".
    const auto name = std::filesystem::path(songPath).filename().string();
    return appFolder / std::string(kSongCustomFolder) / (name + ".txt");
}

bool writeSongSettings(const std::filesystem::path& file, const std::string& content) {
    std::random_device rd;
    auto temp = file;
    // The random suffix makes it unlikely that two writers share a temporary file, and staying in
    // the same folder lets the rename avoid crossing volumes.
    temp += ".tmp" + std::to_string(rd());
    {
        // Binary mode keeps Windows from expanding the LF of each CR LF again. The inner scope
        // closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Flushing brings out errors of buffered data, so the test below sees them before the old
        // file is replaced.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    return true;
}

std::optional<std::string> readSongSettingsText(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(kSongSettingsReadLimit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short file ends the read early, which is normal here; gcount gives the true length. An
    // empty file yields an empty string, not nullopt.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

bool loadAudioSettings(const std::filesystem::path& file, AudioSongSettings& settings) {
    const auto text = readSongSettingsText(file);
    if (!text)
        return false;
    readAudioSettings(*text, settings);
    // True means the file was read, not that any field was accepted.
    return true;
}

bool loadMidiSettings(const std::filesystem::path& file, MidiSongSettings& settings) {
    const auto text = readSongSettingsText(file);
    if (!text)
        return false;
    readMidiSettings(*text, settings);
    return true;
}

} // namespace sonavel::core

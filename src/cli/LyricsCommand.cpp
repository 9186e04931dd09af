/*
 * Reads the lyrics of each given song into one list of timed syllables and prints that list as a
 * table, a JSON array or LRC text. readLyrics picks the reader by the kind of file, and each
 * reader returns a SongLyrics with an error text or the syllables, so the printing code does not
 * depend on the source. An error goes to the error stream and sets the exit status, while the
 * remaining songs are still handled.
 */
#include "cli/LyricsCommand.h"

#include "cli/ExitCodes.h"
#include "cli/JsonText.h"
#include "core/audio/SongKind.h"
#include "core/lyrics/AudioSongLyrics.h"
#include "core/lyrics/LyricTableFiller.h"
#include "core/midi/KaraokeFacts.h"
#include "core/midi/KaraokeReader.h"
#include "core/midi/KaraokeText.h"
#include "core/midi/LyricTables.h"
#include "engine/midi/MidiSequencer.h"
#include "engine/midi/SmfFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

namespace sonavel::cli {

namespace {

constexpr std::string_view kSynopsis = "lyrics [--json | --lrc] FILE...";

enum class Output { Table, Json, Lrc };

struct Options {
    Output output = Output::Table;
    bool help = false;
    std::vector<std::string> files;
};

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::ostream& err) {
    Options options;
    bool onlyFiles = false;
    bool formatChosen = false;
    for (const std::string& arg : args) {
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--json" || arg == "--lrc") {
            // A second format option is refused, even when it is the same one again.
            if (formatChosen) {
                err << "sonavel-cli: --json and --lrc exclude each other\n";
                return std::nullopt;
            }
            formatChosen = true;
            options.output = arg == "--json" ? Output::Json : Output::Lrc;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            err << "sonavel-cli: unknown option '" << arg << "'\n";
            return std::nullopt;
        }
    }
    if (!options.help && options.files.empty()) {
        err << "sonavel-cli: no file given\n";
        return std::nullopt;
    }
    return options;
}

// Lower-cases only the path's side, so extension must be given in lower case with its dot: ".lrc"
// matches "SONG.LRC". The sizes are compared first because std::equal reads as many characters of
// extension as actual has. A file named just ".lrc" has no extension by the rules of
// std::filesystem and does not match.
bool hasExtension(const std::string& path, std::string_view extension) {
    const std::string actual = std::filesystem::path(path).extension().string();
    return actual.size() == extension.size() &&
           std::equal(actual.begin(), actual.end(), extension.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// One timed piece of text; pieces that belong to the same lyric line share its number, by which
// printLrc joins them.
struct Syllable {
    long long startMs; // real time, following the song's tempo changes
    std::int32_t line;
    std::string text;
};

// The syllables of one song, or an error message.
struct SongLyrics {
    // Empty on success. The command tests this text and not the list, so a song with neither error
    // nor syllables counts as read.
    std::string error;
    std::vector<Syllable> syllables;
};

// The syllables of a MIDI or KAR song: its lyric events, timed through its tempo changes.
SongLyrics readMidiLyrics(const std::string& path) {
    SongLyrics result;
    engine::SmfFile file;
    // Loaded here for the lyric events and the tempo changes; getKaraoke is given the path
    // separately and fills the tables with line numbers and texts.
    if (!file.load(path)) {
        result.error = std::string(engine::smfErrorText(file.error()));
        return result;
    }
    core::KaraokeFacts facts;
    core::LyricTables tables;
    if (!core::KaraokeReader::getKaraoke(path, facts, tables)) {
        result.error = "no lyrics";
        return result;
    }
    const auto marks = core::KaraokeText::lyricMarks(file);
    // Built just to turn ticks into seconds; nothing is played.
    const engine::MidiSequencer timing(file, 44100);
    // Entry 0 of SyllableTable is skipped, so entry i pairs with mark i - 1: entry 1 takes the
    // time of marks[0]. The loop stops at the end of the shorter list, and an empty table gives no
    // pass at all.
    for (std::size_t i = 1; i < tables.SyllableTable.size() && i <= marks.size(); ++i) {
        const core::SyllableRecord& record = tables.SyllableTable[i];
        // The time comes from the mark's tick rather than from the record; 2.5 seconds become
        // 2500.
        const auto ms = std::llround(timing.tickToSeconds(marks[i - 1].tick) * 1000.0);
        result.syllables.push_back({ms, record.Line, record.Text});
    }
    return result;
}

// The syllables of lyric tables whose times are already the song's milliseconds.
SongLyrics fromTables(const core::LyricTables& tables) {
    SongLyrics result;
    // A file that was read but held no lyrics ends here as an error, not as an empty success.
    if (!tables.HasLyrics) {
        result.error = "no lyrics";
        return result;
    }
    // Starts at 1 for the same reason as in readMidiLyrics: entry 0 is not printed as a syllable.
    for (std::size_t i = 1; i < tables.SyllableTable.size(); ++i) {
        const core::SyllableRecord& record = tables.SyllableTable[i];
        result.syllables.push_back({std::llround(record.StartMs), record.Line, record.Text});
    }
    return result;
}

// A time-tagged lyric file ("[mm:ss.xx]TEXT" lines), read whole up to a bound.
SongLyrics readTimedText(const std::string& path) {
    // 16u << 20 is 16,777,216 bytes, and a file of exactly that size is still read. The bound is
    // tested before the buffer is allocated.
    constexpr std::uintmax_t kLargestLyricFile = 16u << 20;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
        SongLyrics failed;
        failed.error = "cannot be read";
        return failed;
    }
    if (size > kLargestLyricFile) {
        SongLyrics failed;
        failed.error = "too large for a lyric file";
        return failed;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    core::LyricTables tables;
    // gcount gives the bytes really read, so if the file has shrunk since its size was taken, the
    // zero bytes left at the end of the buffer are not parsed as text.
    core::LyricTableFiller::showLyrics(std::string_view(text.data(), static_cast<std::size_t>(in.gcount())),
                                       tables);
    return fromTables(tables);
}

// Every lyric source the player knows, by the kind of file: MIDI and KAR lyric events,
// time-tagged text (".lrc"), and an audio song's Lyrics3 block or SYLT frame.
SongLyrics readLyrics(const std::string& path) {
    if (core::songKindOf(path) == core::SongKind::Midi)
        return readMidiLyrics(path);
    if (hasExtension(path, ".lrc"))
        return readTimedText(path);
    core::LyricTables tables;
    if (!std::filesystem::is_regular_file(path)) {
        SongLyrics failed;
        failed.error = "cannot be read";
        return failed;
    }
    // The outcome is judged from the tables: fromTables turns missing lyrics into the "no lyrics"
    // error.
    core::readAudioSongLyrics(path, tables);
    return fromTables(tables);
}

// Cuts to hundredths instead of rounding: 83456 ms gives 1 minute, 23 seconds and 45 hundredths,
// "[01:23.45]". Minutes are not carried into hours, so a time of 100 minutes prints three digits.
std::string lrcTime(long long ms) {
    char text[32];
    std::snprintf(text, sizeof text, "[%02lld:%02lld.%02lld]", ms / 60000, ms / 1000 % 60, ms % 1000 / 10);
    return text;
}

void printLrc(const SongLyrics& lyrics, std::ostream& out) {
    std::int32_t line = -1;
    std::string text;
    long long start = 0;
    auto flush = [&] {
        // -1 means that no line has begun, so the first change of line prints nothing. Syllables
        // with a negative line number are not printed either.
        if (line >= 0)
            out << lrcTime(start) << text << "\n";
    };
    for (const Syllable& s : lyrics.syllables) {
        if (s.line != line) {
            flush();
            line = s.line;
            start = s.startMs;
            text.clear();
        }
        text += s.text;
    }
    // The loop prints a line when the next one begins, so the last line needs this call.
    flush();
}

} // namespace

int runLyricsCommand(const CommandContext& context) {
    const std::optional<Options> options = parseOptions(context.args, context.err);
    if (!options) {
        context.err << "Usage: sonavel-cli " << kSynopsis << "\n";
        return kExitUsage;
    }
    if (options->help) {
        context.out
            << "Usage: sonavel-cli " << kSynopsis
            << "\n\nPrints the syllables of a song's lyrics, one a line: the path, the start time in\n"
               "milliseconds, the line number and the text, separated by tabs. It reads the lyric\n"
               "events of MIDI and KAR songs, time-tagged lyric files (.lrc), and the lyrics an MP3\n"
               "or WAV song carries: a Lyrics3 block with time tags, else its ID3v2 SYLT frame.\n"
               "--json prints one JSON array; --lrc prints each lyric line as time-tagged text\n"
               "([mm:ss.xx]TEXT).\n";
        return kExitOk;
    }
    bool anyFailed = false;
    bool firstSong = true;
    if (options->output == Output::Json)
        context.out << "[";
    for (const std::string& path : options->files) {
        const SongLyrics lyrics = readLyrics(path);
        const bool ok = lyrics.error.empty();
        if (!ok) {
            anyFailed = true;
            context.err << path << ": " << lyrics.error << "\n";
        }
        switch (options->output) {
        case Output::Table:
            // A failed song has an empty list, so the table and LRC forms print nothing for it on
            // the output stream.
            for (const Syllable& s : lyrics.syllables)
                context.out << path << "\t" << s.startMs << "\t" << s.line << "\t" << s.text << "\n";
            break;
        case Output::Lrc:
            printLrc(lyrics, context.out);
            break;
        case Output::Json: {
            // A failed song gets an object too, with "error" and an empty syllables array, so the
            // JSON array has one entry for each file given.
            context.out << (firstSong ? "" : ",") << "\n  {\"path\": " << jsonString(path)
                        << ", \"ok\": " << (ok ? "true" : "false");
            if (!ok)
                context.out << ", \"error\": " << jsonString(lyrics.error);
            context.out << ", \"syllables\": [";
            bool firstSyllable = true;
            for (const Syllable& s : lyrics.syllables) {
                JsonObject object;
                object.add("startMs", s.startMs)
                    .add("line", static_cast<long long>(s.line))
                    .add("text", s.text);
                context.out << (firstSyllable ? "" : ", ") << object.text();
                firstSyllable = false;
            }
            context.out << "]}";
            break;
        }
        }
        firstSong = false;
    }
    if (options->output == Output::Json)
        context.out << (firstSong ? "]\n" : "\n]\n");
    return anyFailed ? kExitFailed : kExitOk;
}

} // namespace sonavel::cli

/*
 * Reads the tags of each file named on the command line and prints them as indented text or as one
 * JSON array. The arguments are parsed first; then each file goes through Id3v2Reader, Mp3TailTags
 * and LyricSourceOrder, in that order, since the lyric choice needs both read results. These are
 * gathered in one FileTags, which printText or jsonText turns into output, both drawing on
 * textResults for the shared names and values. A file that cannot be read is reported and the run
 * goes on, but the exit code then becomes kExitFailed.
 */
#include "cli/TagsCommand.h"

#include "cli/ExitCodes.h"
#include "cli/JsonText.h"
#include "core/lyrics/LyricSourceOrder.h"

#include <ostream>
#include <utility>
#include <vector>

namespace sonavel::cli {

namespace {

constexpr std::string_view kSynopsis = "tags [--json] FILE...";

using core::Id3TagInfo;
using core::Id3v2Reader;
using core::LyricSourceOrder;
using core::Mp3TailTags;

// Everything found in one file; the lyric choice is filled in last because it is made from the
// other two members.
struct FileTags {
    Id3v2Reader::Result id3v2;
    Mp3TailTags tail;
    LyricSourceOrder::Choice lyrics;
};

// These words are part of the printed output in both formats, so changing one changes what scripts
// read.
std::string_view sourceName(LyricSourceOrder::Source source) {
    switch (source) {
    case LyricSourceOrder::Source::Lyrics3:
        return "lyrics3";
    case LyricSourceOrder::Source::Sylt:
        return "sylt";
    default:
        return "none";
    }
}

// Absent shares the default branch, so a status without a case of its own also prints as "absent".
std::string_view lyrics3Status(const core::Lyrics3Block& block) {
    switch (block.status) {
    case core::Lyrics3Block::Status::Read:
        return "read";
    case core::Lyrics3Block::Status::OtherVersion:
        return "other version";
    case core::Lyrics3Block::Status::Malformed:
        return "malformed";
    default:
        return "absent";
    }
}

// The text results of the ID3v2 tag, in the order they are printed.
std::vector<std::pair<std::string_view, std::string>> textResults(const Id3TagInfo& info) {
    // The four picture lists grow together, so before joining, the same position in each belongs
    // to the same picture: the second offset goes with the second size, type and description.
    std::vector<std::string> offsets, sizes, types, descriptions, others;
    for (const core::Id3Picture& p : info.pictures) {
        offsets.push_back(std::to_string(p.frameOffset));
        sizes.push_back(std::to_string(p.frameSize));
        types.push_back(p.typeName);
        descriptions.push_back(p.description);
    }
    for (const core::Id3OtherFrame& f : info.otherFrames)
        others.push_back("\"" + f.id + "\"=" + f.preview);
    // The names are string literals, so the views in the returned pairs stay valid. Both output
    // formats use them as keys, and empty values are kept here for the caller to drop or print.
    return {{"title", info.title},
            {"artist", info.artist},
            {"album", info.album},
            {"year", info.year},
            {"comment", info.comment},
            {"genre", info.genreText},
            {"encodedBy", info.encodedBy},
            {"composer", info.composer},
            {"originalArtist", info.originalArtist},
            {"copyright", info.copyright},
            {"subtitle", info.subtitle},
            {"language", info.language},
            {"links", Id3TagInfo::joined(info.links)},
            {"unsyncedLyrics", info.unsyncedLyrics},
            {"syncedLyrics", info.syncedLyricText},
            {"syltDescriptor", info.syltDescriptor},
            {"pictureOffsets", Id3TagInfo::joined(offsets)},
            {"pictureSizes", Id3TagInfo::joined(sizes)},
            {"pictureTypes", Id3TagInfo::joined(types)},
            {"pictureDescriptions", Id3TagInfo::joined(descriptions)},
            {"otherFrames", Id3TagInfo::joined(others)}};
}

// Line ends shown as the two characters "\n" so that every result stays on one line.
std::string oneLine(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF pair is skipped and its LF writes the mark, so "a\r\nb" gives one
        // mark, while a lone CR or LF gives one of its own.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i] == '\n' || text[i] == '\r' ? std::string("\\n") : std::string(1, text[i]);
    }
    return out;
}

void printText(std::ostream& out, const std::string& path, const FileTags& t) {
    out << path << "\n";
    const Id3TagInfo& info = t.id3v2.info;
    // Three outcomes: no tag at all, a tag that was read, and a tag that is there but could not be
    // read, with the reason in brackets.
    out << "  id3v2: "
        << (!t.id3v2.present ? "none"
            : info.tagRead   ? "read"
                             : "not read (" + t.id3v2.problem + ")")
        << "\n";
    // Empty values are left out here, whereas the JSON form keeps them.
    for (const auto& [name, value] : textResults(info))
        if (!value.empty())
            out << "  " << name << ": " << oneLine(value) << "\n";
    // One nonzero number is enough, so track 3 with no total prints as 3/0.
    if (info.trackNumber || info.trackTotal)
        out << "  track: " << info.trackNumber << "/" << info.trackTotal << "\n";
    if (t.tail.id3v1)
        out << "  id3v1: " << t.tail.title << " / " << t.tail.artist << " / " << t.tail.comment << "\n";
    // Printed even when there is no ID3v1 tag, as are the lyrics3 and lyricsSource lines.
    out << "  referenceTuning: " << t.tail.referenceTuningText << "\n";
    out << "  lyrics3: " << lyrics3Status(t.tail.lyrics3) << "\n";
    if (!t.tail.lyrics3.lyrics.empty())
        out << "  lyrics3Lyrics: " << oneLine(t.tail.lyrics3.lyrics) << "\n";
    out << "  lyricsSource: " << sourceName(t.lyrics.source) << "\n";
    for (const core::SyltEntry& e : t.id3v2.syltEntries.syllables())
        out << "  sylt " << fixedDecimals(e.time, 0) << " ms: " << e.text << "\n";
}

// The items must already be JSON text: they are joined as they are, with no quoting or escaping,
// and an empty list gives "[]".
std::string jsonArray(const std::vector<std::string>& objects) {
    std::string text = "[";
    for (std::size_t i = 0; i < objects.size(); ++i)
        text += (i ? ", " : "") + objects[i];
    return text + "]";
}

std::string jsonText(const std::string& path, const FileTags& t) {
    const Id3TagInfo& info = t.id3v2.info;
    JsonObject object;
    object.add("path", path)
        .add("ok", true)
        .add("id3v2Present", t.id3v2.present)
        .add("tagRead", info.tagRead);
    // The problem is given only for a tag that is present; a file without one shows just
    // id3v2Present as false.
    if (!t.id3v2.problem.empty() && t.id3v2.present)
        object.add("id3v2Problem", t.id3v2.problem);
    // Empty strings are added too, so these keys appear in the object of each file that was read.
    for (const auto& [name, value] : textResults(info))
        object.add(name, value);
    object.add("trackNumber", static_cast<long long>(info.trackNumber))
        .add("trackTotal", static_cast<long long>(info.trackTotal));
    std::vector<std::string> rows;
    for (const core::SyltEntry& e : t.id3v2.syltEntries.syllables())
        rows.push_back(JsonObject().addFixed("ms", e.time, 0).add("text", e.text).text());
    // addJson takes finished JSON; passing the array through add would make it a quoted string.
    object.addJson("syltEntries", jsonArray(rows));
    // Without an ID3v1 tag the key is missing altogether, not null or empty.
    if (t.tail.id3v1)
        object.addJson("id3v1", JsonObject()
                                    .add("title", t.tail.title)
                                    .add("artist", t.tail.artist)
                                    .add("album", t.tail.album)
                                    .add("year", t.tail.year)
                                    .add("comment", t.tail.comment)
                                    .text());
    object.add("referenceTuning", t.tail.referenceTuningText)
        .add("lyrics3", lyrics3Status(t.tail.lyrics3))
        .add("lyrics3Lyrics", t.tail.lyrics3.lyrics)
        .add("lyricsSource", sourceName(t.lyrics.source));
    return object.text();
}

} // namespace

int runTagsCommand(const CommandContext& context) {
    bool json = false;
    bool onlyFiles = false;
    std::vector<std::string> files;
    for (const std::string& arg : context.args) {
        // A lone "-" counts as a file name, and so does everything after "--": with "-- --json"
        // the file called --json is read.
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            files.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--json") {
            // Only noted here, as nothing is printed until all arguments are parsed; --json may
            // therefore follow the file names.
            json = true;
        } else if (arg == "--help" || arg == "-h") {
            context.out << "Usage: sonavel-cli " << kSynopsis
                        << "\n\nPrints what the ID3v2.3, ID3v1 and Lyrics3 readers find in each file, the\n"
                           "reference tuning named by the ID3v1 comment and the lyrics the player would\n"
                           "show. --json prints one JSON array instead.\n";
            return kExitOk;
        } else {
            context.err << "sonavel-cli: unknown option '" << arg << "'\nUsage: sonavel-cli " << kSynopsis
                        << "\n";
            return kExitUsage;
        }
    }
    if (files.empty()) {
        context.err << "sonavel-cli: no file given\nUsage: sonavel-cli " << kSynopsis << "\n";
        return kExitUsage;
    }

    bool anyFailed = false;
    // True until the first array item is written; it decides whether the separator before an item
    // needs a comma.
    bool first = true;
    if (json)
        context.out << "[";
    for (const std::string& path : files) {
        std::string error;
        auto id3v2 = Id3v2Reader::read(path, error);
        // Skipped when the first read fails, so the message of that failure is not overwritten.
        auto tail = id3v2 ? Mp3TailTags::read(path, error) : std::nullopt;
        if (!id3v2 || !tail) {
            anyFailed = true;
            context.err << path << ": " << error << "\n";
            // A failed file still gets an object in the array, with ok false, so JSON readers see
            // one item per path; the message goes to err in either format.
            if (json) {
                context.out << (first ? "\n  " : ",\n  ")
                            << JsonObject().add("path", path).add("ok", false).add("message", error).text();
                first = false;
            }
            continue;
        }
        FileTags tags{std::move(*id3v2), std::move(*tail), {}};
        // Must use the members of tags, because the local id3v2 and tail have just been moved
        // from.
        tags.lyrics = LyricSourceOrder::choose(tags.tail, tags.id3v2);
        if (json) {
            context.out << (first ? "\n  " : ",\n  ") << jsonText(path, tags);
            first = false;
        } else {
            printText(context.out, path, tags);
        }
        // Lets the result of a file appear before the next one is read.
        context.out.flush();
    }
    if (json)
        context.out << (first ? "]\n" : "\n]\n");
    return anyFailed ? kExitFailed : kExitOk;
}

} // namespace sonavel::cli

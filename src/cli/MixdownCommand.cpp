/*
 * Turns the arguments into an archive path, an output path and optional slider values, then lets
 * core::mixdownArchiveFile do the work. The arguments are parsed in full before the engine is
 * created, so a usage error starts no mixdown. A bad argument returns kExitUsage through usage(),
 * a failed mixdown returns kExitFailed with its message on err, and success writes one line with
 * the track count and length to out.
 */
#include "cli/MixdownCommand.h"

#include "cli/ExitCodes.h"
#include "core/archive/ArchiveMixdown.h"
#include "engine/Engine.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <ostream>

namespace sonavel::cli {

namespace {

constexpr std::string_view kSynopsis = "mixdown [--volumes A,B,C] [--out FILE.wav] ARCHIVE.KZB";
constexpr int kSliderMin = 1;
constexpr int kSliderMax = 127;

// "A,B,C": one to three whole slider values 1 ... 127 (tracks not named keep their loaded
// value; the caller fills them in).
std::optional<std::vector<int>> parseVolumes(std::string_view text) {
    std::vector<int> values;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        int value = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        // from_chars accepts no leading space or plus sign, and the end check refuses trailing
        // text, so "90, 30", "90,,30" and "90x" all give nullopt.
        if (item.empty() || error != std::errc() || end != item.data() + item.size() || value < kSliderMin ||
            value > kSliderMax)
            return std::nullopt;
        values.push_back(value);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    if (values.size() > static_cast<std::size_t>(core::kMaxArchiveTracks))
        return std::nullopt;
    return values;
}

int usage(const CommandContext& context, const std::string& problem) {
    context.err << "sonavel-cli mixdown: " << problem << "\nusage: sonavel-cli " << kSynopsis << "\n";
    return kExitUsage;
}

} // namespace

int runMixdownCommand(const CommandContext& context) {
    std::optional<std::vector<int>> volumes;
    std::string out;
    std::string archive;
    const auto& args = context.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--volumes" || arg == "--out") {
            if (i + 1 >= args.size())
                return usage(context, arg + " needs a value");
            // The next argument is taken as the value whatever it looks like, even if it begins
            // with "--".
            const std::string& value = args[++i];
            if (arg == "--out") {
                out = value;
            } else if (!(volumes = parseVolumes(value))) {
                return usage(context,
                             "--volumes takes one to three whole numbers 1 ... 127, comma-separated");
            }
        } else if (arg.starts_with("--")) {
            return usage(context, "unknown option " + arg);
        } else if (archive.empty()) {
            archive = arg;
        } else {
            return usage(context, "one archive at a time");
        }
    }
    if (archive.empty())
        return usage(context, "no archive given");
    // stem() drops both folder and extension: music/song.kzb gives song.wav in the current folder.
    if (out.empty())
        out = std::filesystem::path(archive).stem().string() + ".wav";

    // Stays empty without --volumes, which leaves the slider values to mixdownArchiveFile.
    std::optional<std::array<int, core::kMaxArchiveTracks>> sliders;
    if (volumes) {
        // Tracks not named keep the value an archive's load gives them.
        sliders = core::loadedTrackSliders(core::kMaxArchiveTracks);
        // parseVolumes caps the list at kMaxArchiveTracks, so the index stays inside the array;
        // "90,30" replaces tracks 0 and 1 only.
        for (std::size_t t = 0; t < volumes->size(); ++t)
            (*sliders)[t] = (*volumes)[t];
    }
    engine::Engine engine; // decoding only: no sound device is opened
    const core::MixdownResult result = core::mixdownArchiveFile(engine, archive, sliders, out);
    if (!result.ok) {
        context.err << archive << ": " << result.message << "\n";
        return kExitFailed;
    }
    // 44100 frames a second, each two 16-bit samples: 1764000 data bytes print as 10 s.
    constexpr double kBytesPerSecond = 44100.0 * 4.0;
    context.out << archive << " -> " << out << " (" << result.tracks << " tracks, "
                << static_cast<double>(result.dataBytes) / kBytesPerSecond << " s)\n";
    return kExitOk;
}

} // namespace sonavel::cli

/*
 * Turns the convert command line into a batch of jobs and an exit status. The arguments become an
 * Options value, or a usage message and status 2. Each file is then prepared in turn on the
 * calling thread: a multitrack archive is first mixed to a temporary WAV, and a file whose result
 * name is already taken is counted as failed. What remains goes in one call to ConvertBatch::run,
 * whose worker threads read the mixes, so the temporary folder has to outlive that call. Failures
 * from the preparation and from the batch are added up for the exit status.
 */
#include "cli/ConvertCommand.h"

#include "cli/ConvertBatch.h"
#include "cli/ExitCodes.h"
#include "core/app/AppFolder.h"
#include "core/app/ResourceSeeder.h"
#include "core/archive/ArchiveMixdown.h"
#include "core/audio/SongKind.h"
#include "core/tuning/SolfeggioTargets.h"

#include <charconv>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace sonavel::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSynopsis = "convert --target HZ [--force] [--out DIR] [-j N] FILE...";
// Gives 130, as SIGINT is 2: the shell custom of 128 plus the signal number. A batch stopped by
// SIGTERM ends with the same status.
constexpr int kExitInterrupted = 128 + SIGINT;

struct Options {
    // Points into the list of core::solfeggioTargets() and is not owned. It stays null until
    // --target is parsed, and parseOptions lets null through only together with help.
    const core::SolfeggioTarget* target = nullptr;
    bool force = false;
    bool help = false;
    std::string outFolder;
    unsigned jobs = 0; // 0 = number of cores
    std::vector<std::string> files;
};

// from_chars skips no blanks and takes no plus sign, and the end check refuses trailing text, so
// "8" gives 8 while "8x", " 8", "0" and "257" give nullopt. Refusing 0 keeps it free to mean one
// job per core in Options::jobs.
std::optional<unsigned> parseCount(const std::string& text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 256)
        return std::nullopt;
    return value;
}

// Compares the caption as text, not as a number: for a caption "528 Hz" the argument "528"
// matches, while "528.0" or "528 Hz" does not. The loop has to bind by reference, since the
// address of the element is returned.
const core::SolfeggioTarget* targetByHz(const std::string& text) {
    for (const auto& target : core::solfeggioTargets())
        if (target.caption == text + " Hz")
            return &target;
    return nullptr;
}

// The font MIDI songs are rendered with: the application folder's chorium.SF2, else the
// system's General MIDI font; empty when there is none.
std::string soundFontFor(const fs::path& appFolder) {
    // ec keeps is_regular_file from throwing; a path that cannot be examined counts as absent and
    // the search moves on.
    std::error_code ec;
    if (fs::is_regular_file(appFolder / core::kSoundFontName, ec))
        return (appFolder / core::kSoundFontName).string();
    for (const fs::path& candidate : core::defaultSeedSources().soundFonts)
        if (fs::is_regular_file(candidate, ec))
            return candidate.string();
    return {};
}

// "<target> Hz-<file name>"; the result of a MIDI song or an archive is an MP3 and is named
// like one (an MP3 named ".KZB" would be taken for an archive).
std::string resultName(const core::SolfeggioTarget& target, const fs::path& file) {
    // Replacing the extension can make two names equal: "a.kar" and "a.mp3" both end as
    // "<caption>-a.mp3", a clash that runConvertCommand catches.
    const fs::path name = core::songKindOf(file.string()) != core::SongKind::Audio
                              ? fs::path(file.stem().string() + ".mp3")
                              : file.filename();
    return std::string(target.caption) + "-" + name.string();
}

std::string targetList() {
    std::string list;
    for (const auto& target : core::solfeggioTargets()) {
        list += list.empty() ? "" : ", ";
        // Cuts the caption at its first space, so "528 Hz" is listed as "528", the form that
        // --target accepts.
        list += std::string(target.caption.substr(0, target.caption.find(' ')));
    }
    return list;
}

// Parses the arguments; nullopt (after a message on `err`) for wrong usage.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::ostream& err) {
    Options options;
    // Set by "--": from then on each argument is a file, even one that starts with a dash.
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Options that take a value accept "--opt value" and "--opt=value".
        const auto value = [&](const std::string& name) -> std::optional<std::string> {
            if (arg == name) {
                if (i + 1 >= args.size())
                    return std::nullopt;
                // Moves the outer loop's index, so the value is not parsed again as an option or a
                // file. arg still refers to the option itself.
                return args[++i];
            }
            // Skips the name and the equals sign: "--out" has 5 characters, so in "--out=mp3" the
            // value starts at index 6. The name must be one that is() has matched, or the cut
            // falls in the wrong place.
            return arg.substr(name.size() + 1);
        };
        const auto is = [&](const std::string& name) { return arg == name || arg.rfind(name + "=", 0) == 0; };
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--force") {
            options.force = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (is("--target")) {
            const auto hz = value("--target");
            // A missing value and an unknown frequency both end as null and get the same message,
            // which lists the accepted ones.
            options.target = hz ? targetByHz(*hz) : nullptr;
            if (!options.target) {
                err << "sonavel-cli: --target takes one of " << targetList() << "\n";
                return std::nullopt;
            }
        } else if (is("--out")) {
            const auto folder = value("--out");
            if (!folder || folder->empty()) {
                err << "sonavel-cli: --out takes a folder\n";
                return std::nullopt;
            }
            options.outFolder = *folder;
        } else if (is("-j") || is("--jobs") || (arg.rfind("-j", 0) == 0 && arg.size() > 2)) {
            // Three spellings meet here: "--jobs 4" or "--jobs=4", "-j 4" or "-j=4", and the
            // joined "-j4", whose number starts at index 2. The "-j=" test has to come before the
            // joined form, or "=4" would reach parseCount and be refused.
            const auto text = arg.rfind("--jobs", 0) == 0               ? value("--jobs")
                              : arg == "-j" || arg.rfind("-j=", 0) == 0 ? value("-j")
                                                                        : std::optional(arg.substr(2));
            const auto count = text ? parseCount(*text) : std::nullopt;
            if (!count) {
                err << "sonavel-cli: -j takes a number of jobs from 1 to 256\n";
                return std::nullopt;
            }
            options.jobs = *count;
        } else {
            err << "sonavel-cli: unknown option '" << arg << "'\n";
            return std::nullopt;
        }
    }
    // Help is honoured before the checks for a target and files, so "convert --help" alone is
    // valid. A wrong option anywhere on the line has already been refused by then.
    if (options.help)
        return options;
    if (!options.target) {
        err << "sonavel-cli: --target is required (" << targetList() << ")\n";
        return std::nullopt;
    }
    if (options.files.empty()) {
        err << "sonavel-cli: no file given\n";
        return std::nullopt;
    }
    return options;
}

// Where the mixes of multitrack archives wait for their conversion; removed with its contents.
class MixFolder {
public:
    // An empty path means no folder was made, so there is nothing to remove. ec keeps a failed
    // removal from throwing out of the destructor.
    ~MixFolder() {
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    // The folder, made on first use; empty when it cannot be made.
    const std::string& path() {
        if (m_path.empty()) {
            std::error_code ec;
            // mkdtemp replaces the six X in place, so it needs a writable buffer that ends with
            // them. m_path is set only once the folder exists; after a failure it stays empty and
            // the next call tries again.
            std::string pattern = (fs::temp_directory_path(ec) / "sonavel-convert-XXXXXX").string();
            if (!ec && ::mkdtemp(pattern.data()))
                m_path = pattern;
        }
        return m_path;
    }

private:
    std::string m_path;
};

} // namespace

int runConvertCommand(const CommandContext& context) {
    const std::optional<Options> options = parseOptions(context.args, context.err);
    if (!options) {
        context.err << "Usage: sonavel-cli " << kSynopsis << "\n";
        return kExitUsage;
    }
    if (options->help) {
        context.out << "Usage: sonavel-cli " << kSynopsis
                    << "\n\nRetunes each song by the target's offset and writes \"<target> Hz-<file name>\" "
                       "(MP3 data)\n"
                       "into the application folder's CONVERT folder or DIR. Songs not tuned to 440 Hz are\n"
                       "refused unless --force. MIDI and KAR songs are rendered in tune through the sound\n"
                       "font chorium.SF2 (or the system's General MIDI font), and a KZB multitrack archive\n"
                       "is converted as the mix of its tracks at their loaded volumes, each into\n"
                       "\"<target> Hz-<name>.mp3\". -j runs N conversions at once (default: one per core).\n"
                       "Prints each written file; exit status 0 all converted, 1 any failed or refused,\n"
                       "130 interrupted.\n";
        return kExitOk;
    }

    const fs::path appFolder = core::applicationFolder();
    const fs::path outFolder =
        options->outFolder.empty() ? appFolder / core::kConvertFolder : fs::path(options->outFolder);
    std::error_code ec;
    // A folder that already exists is no error, so the is_directory check decides here rather than
    // ec.
    fs::create_directories(outFolder, ec);
    if (!fs::is_directory(outFolder)) {
        context.err << "sonavel-cli: the folder " << outFolder.string() << " cannot be created\n";
        return kExitFailed;
    }

    // One job per distinct result: two songs of the same name would overwrite each other.
    std::vector<ConvertJob> jobs;
    std::map<std::string, std::string> resultOwner;
    int failed = 0;
    MixFolder mixes;
    // Shared by all archive mixes, which are made one after another before the batch starts.
    engine::Engine mixEngine; // decoding only
    for (const std::string& file : options->files) {
        std::string source = file;
        if (core::songKindOf(file) == core::SongKind::Archive) {
            // A multitrack archive is converted as its mix at the tracks' loaded volumes.
            if (mixes.path().empty()) {
                context.err << "sonavel-cli: " << file << ": no temporary folder for its mix\n";
                ++failed;
                continue;
            }
            // The count of accepted jobs goes in front because the mix is written before the clash
            // check below. With band.kzb given from two folders, the mixes are "0-band.wav" and
            // "1-band.wav"; under one name the second would overwrite the mix that the first one's
            // job still needs.
            source = (fs::path(mixes.path()) /
                      (std::to_string(jobs.size()) + "-" + fs::path(file).stem().string() + ".wav"))
                         .string();
            const core::MixdownResult mixed = core::mixdownArchiveFile(mixEngine, file, std::nullopt, source);
            if (!mixed.ok) {
                context.err << "sonavel-cli: " << file << ": " << mixed.message << "\n";
                ++failed;
                continue;
            }
        }
        const std::string result = (outFolder / resultName(*options->target, file)).string();
        // emplace leaves an existing entry alone, so the first file keeps the result name and
        // it->second can name it in the message.
        if (auto [it, fresh] = resultOwner.emplace(result, file); !fresh) {
            context.err << "sonavel-cli: " << file << ": its result " << result << " would replace that of "
                        << it->second << "; skipped\n";
            ++failed;
            continue;
        }
        // An archive's source is now the temporary WAV, so the label carries the name the user
        // gave. For other songs it stays empty and name() falls back to the source path.
        jobs.push_back({source, result, source == file ? std::string() : file});
    }

    ConvertBatchOptions batch;
    batch.semitones = options->target->offset;
    batch.targetTag = std::string(options->target->caption.substr(0, options->target->caption.find(' ')));
    batch.programFolder = appFolder.string();
    batch.soundFontPath = soundFontFor(appFolder);
    batch.measure = !options->force;
    // hardware_concurrency may return 0 when the number of cores is unknown; max turns that into
    // one job.
    batch.jobs = options->jobs ? options->jobs : std::max(1u, std::thread::hardware_concurrency());
    // Without a terminal on standard error there is no bar, so a redirected log holds plain
    // message lines.
    batch.progressBar = ::isatty(STDERR_FILENO) == 1;
    const ConvertBatchSummary summary = ConvertBatch::run(jobs, batch, context.out, context.err);
    // Tested before the failures, so an interrupted batch returns 130 even when some files have
    // failed as well.
    if (summary.interrupted) {
        context.err << "sonavel-cli: interrupted; no partial file was left\n";
        return kExitInterrupted;
    }
    return failed + summary.failed > 0 ? kExitFailed : kExitOk;
}

} // namespace sonavel::cli

/*
 * Measures the reference pitch of a list of files and prints a table or a JSON array, with the
 * parts that differ between commands supplied as two callbacks. run() parses the arguments, then
 * measures the files one after another through a single engine and writes each record before it
 * turns to the next. A failure is reported on the error stream and remembered for the exit status
 * without stopping the loop. In JSON mode the brackets are written around the loop, and a failed
 * file gets an object too.
 */
#include "cli/FileMeasurement.h"

#include "cli/ExitCodes.h"
#include "core/tuning/PreciseReferencePitch.h"
#include "engine/Engine.h"

#include <optional>
#include <ostream>
#include <vector>

namespace sonavel::cli {

namespace {

// What the precise columns and fields say when no tuning could be read.
constexpr const char* kNoReading = "no tuning could be read";

struct Options {
    bool json = false;
    bool precise = false;
    bool help = false;
    std::vector<std::string> files;
};

// Parses the arguments; nullopt (after a message on `err`) for wrong usage.
std::optional<Options> parseOptions(const std::vector<std::string>& args, bool preciseOffered,
                                    std::ostream& err) {
    Options options;
    bool onlyFiles = false;
    for (const std::string& arg : args) {
        // A lone "-" and an empty argument count as file names, not as options.
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--precise" && preciseOffered) {
            options.precise = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            // Also reached by --precise when the command does not offer it.
            err << "sonavel-cli: unknown option '" << arg << "'\n";
            return std::nullopt;
        }
    }
    // --help waives the need for a file, but an unknown option on the same line has already ended
    // the parse.
    if (!options.help && options.files.empty()) {
        err << "sonavel-cli: no file given\n";
        return std::nullopt;
    }
    return options;
}

} // namespace

// The synopsis is kept as a view, so its text must outlive the object; the callbacks are moved in
// and owned.
FileMeasurement::FileMeasurement(std::string_view synopsis, TextColumns textColumns, JsonFields jsonFields,
                                 Precise precise)
    : m_synopsis(synopsis), m_textColumns(std::move(textColumns)), m_jsonFields(std::move(jsonFields)),
      m_precise(precise) {}

int FileMeasurement::run(const CommandContext& context) const {
    const std::optional<Options> options =
        parseOptions(context.args, m_precise == Precise::Offered, context.err);
    if (!options) {
        context.err << "Usage: sonavel-cli " << m_synopsis << "\n";
        return kExitUsage;
    }
    if (options->help) {
        context.out << "Usage: sonavel-cli " << m_synopsis
                    << "\n\nPrints one line per file, separated by tabs: the path, the whole-hertz result\n"
                       "and the command's own column. --json prints one JSON array instead.\n";
        if (m_precise == Precise::Offered) {
            context.out
                << "--precise adds the precise reading of A4 (hertz, within the semitone around 440)\n"
                   "and its cents from 440, or says that no tuning could be read.\n";
        }
        return kExitOk;
    }

    engine::Engine engine; // decode-only streams need no output device
    bool anyFailed = false;
    bool firstObject = true;
    if (options->json) {
        context.out << "[";
    }
    for (const std::string& path : options->files) {
        // Declared inside the loop, so a reading cannot carry over from the file before.
        std::optional<core::PreciseTuningReading> precise;
        core::PitchResult result;
        if (options->precise) {
            core::PitchWithPrecise both = core::measurePitchWithPrecise(engine, path);
            result = std::move(both.pitch);
            precise = both.precise;
        } else {
            result = core::GetPitch(engine, path);
        }
        if (!result.ok()) {
            anyFailed = true;
            context.err << path << ": " << result.message() << "\n";
        }
        if (options->json) {
            JsonObject object;
            object.add("path", path).add("ok", result.ok());
            if (result.ok()) {
                object.add("caption", result.caption()).addFixed("bestReference", result.bestReference(), 5);
                // The command's own fields land between bestReference and the precise ones, and
                // the callback runs for successful results only.
                m_jsonFields(object, result);
                if (options->precise && precise) {
                    object.addFixed("preciseA4", precise->a4, 2)
                        .addFixed("centsFrom440", precise->centsFrom440, 1);
                } else if (options->precise) {
                    // Both fields stay present as null, so a reader finds the same names in each
                    // measured object; "precise" then carries the reason.
                    object.addNull("preciseA4").addNull("centsFrom440").add("precise", kNoReading);
                }
            } else {
                object.add("errorNumber", static_cast<long long>(result.errorNumber()))
                    .add("message", result.message());
            }
            // The separator comes before each object rather than after it, so the last one has no
            // trailing comma.
            context.out << (firstObject ? "\n  " : ",\n  ") << object.text();
            firstObject = false;
        } else if (result.ok()) {
            context.out << path << '\t' << result.caption() << '\t' << m_textColumns(result);
            if (options->precise && precise) {
                context.out << '\t' << fixedDecimals(precise->a4, 2) << '\t'
                            << fixedDecimals(precise->centsFrom440, 1);
            } else if (options->precise) {
                // Again two columns, a dash and the reason, so the line has as many columns as one
                // with a reading.
                context.out << "\t-\t" << kNoReading;
            }
            context.out << "\n";
        }
        // Without the flush, output to a pipe or a file could wait in the buffer until the end of
        // the run.
        context.out.flush();
    }
    if (options->json) {
        context.out << (firstObject ? "]\n" : "\n]\n");
    }
    return anyFailed ? kExitFailed : kExitOk;
}

} // namespace sonavel::cli

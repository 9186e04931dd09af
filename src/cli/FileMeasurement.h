#pragma once

#include "cli/Command.h"
#include "cli/JsonText.h"
#include "core/tuning/ReferencePitch.h"

#include <functional>
#include <string>
#include <string_view>

namespace sonavel::cli {

// Shared runner of the commands that measure files (pitch, check): parses "[--json] [--] FILE..."
// (and "--precise" where the command offers it), measures each file in turn through one
// decode-only engine and prints a line (or a JSON object) per file as soon as it is measured.
// With --precise the precise tuning reading, taken from the same decoding, adds two columns
// (A4 to 0.01 Hz, cents from 440 to 0.1) or the JSON fields "preciseA4" and "centsFrom440". Failures go to
// standard error with the same message the window shows; the remaining files are still measured. Main thread
// only.
class FileMeasurement {
public:
    // Extra text columns and JSON fields a command adds to a successful measurement.
    using TextColumns = std::function<std::string(const core::PitchResult& result)>;
    using JsonFields = std::function<void(JsonObject& object, const core::PitchResult& result)>;

    enum class Precise { NotOffered, Offered };

    FileMeasurement(std::string_view synopsis, TextColumns textColumns, JsonFields jsonFields,
                    Precise precise = Precise::NotOffered);

    // Returns the exit status: 0 all measured, 1 any failed, 2 wrong usage.
    int run(const CommandContext& context) const;

private:
    std::string_view m_synopsis;
    TextColumns m_textColumns;
    JsonFields m_jsonFields;
    Precise m_precise;
};

} // namespace sonavel::cli

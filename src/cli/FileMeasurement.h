#pragma once

#include "cli/Command.h"
#include "cli/JsonText.h"
#include "core/tuning/ReferencePitch.h"

#include <functional>
#include <string>
#include <string_view>

namespace sonavel::cli {

// Shared runner of the commands that measure files (pitch, check): parses "[--json] [--] FILE...",
// measures each file in turn through one decode-only engine and prints a line (or a JSON
// object) per file as soon as it is measured. Failures go to standard error with the same
// message the window shows; the remaining files are still measured. Main thread only.
class FileMeasurement {
public:
    // Extra text columns and JSON fields a command adds to a successful measurement.
    using TextColumns = std::function<std::string(const core::PitchResult& result)>;
    using JsonFields = std::function<void(JsonObject& object, const core::PitchResult& result)>;

    FileMeasurement(std::string_view synopsis, TextColumns textColumns, JsonFields jsonFields);

    // Returns the exit status: 0 all measured, 1 any failed, 2 wrong usage.
    int run(const CommandContext& context) const;

private:
    std::string_view m_synopsis;
    TextColumns m_textColumns;
    JsonFields m_jsonFields;
};

} // namespace sonavel::cli

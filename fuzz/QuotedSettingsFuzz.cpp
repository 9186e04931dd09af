// The settings files' quoted lists: the line parser and every field accessor on the input,
// then both settings files read from a folder holding the input.

#include "FuzzFile.h"
#include "core/app/QuotedList.h"
#include "core/app/SettingsFiles.h"

#include <cstdlib>
#include <limits>
#include <string_view>

using namespace sonavel::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const QuotedField& f : parseQuotedLine(text)) {
        (void)f.asString();
        (void)f.asBoolean();
        (void)f.asInteger(0, 255);
        (void)f.asInteger(-32768, 32767);
        const auto wide =
            f.asInteger(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
        if (wide && f.kind != QuotedField::Kind::Number)
            std::abort();
    }
    const auto line = readFirstLine(sonavel::fuzz::fileHolding(data, size));
    if (!line || line->find('\n') != std::string::npos)
        std::abort();

    using sonavel::fuzz::writeScratch;
    writeScratch(kConfigFile, data, size);
    writeScratch(kRecordingFile, data, size);
    Settings settings;
    confload(sonavel::fuzz::scratchFolder(), settings);
    visionLoad(sonavel::fuzz::scratchFolder(), settings);
    return 0;
}

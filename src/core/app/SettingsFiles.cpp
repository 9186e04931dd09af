/*
 * Reads the first line of each settings file as quoted fields and copies the usable ones into the
 * caller's Settings. A field that is missing or does not convert leaves the old value in place, so
 * a reload does not reset it to a default.
 */
#include "core/app/SettingsFiles.h"

#include "core/app/QuotedList.h"

#include <limits>

namespace sonavel::core {

namespace {
std::vector<QuotedField> readFields(const std::filesystem::path& file) {
    const auto line = readFirstLine(file.string());
    return line ? parseQuotedLine(*line) : std::vector<QuotedField>{};
}

// The bounds given to asInteger are those of the target type; the narrowing cast relies on them.
void readInt16(const std::vector<QuotedField>& fields, std::size_t i, std::int16_t& out) {
    if (i >= fields.size())
        return;
    if (auto v = fields[i].asInteger(std::numeric_limits<std::int16_t>::min(),
                                     std::numeric_limits<std::int16_t>::max()))
        out = static_cast<std::int16_t>(*v);
}
} // namespace

void confload(const std::filesystem::path& appFolder, Settings& settings) {
    const auto fields = readFields(appFolder / kConfigFile);
    if (!fields.empty()) {
        if (auto s = fields[0].asString())
            settings.SettingsMarker = *s;
    }
    if (fields.size() > 1) {
        if (auto v = fields[1].asInteger(0, 255))
            settings.SettingsByte = static_cast<std::uint8_t>(*v);
    }
    // Each field has its own size test, so a short line still delivers its leading fields.
    if (fields.size() > 8) {
        if (auto b = fields[8].asBoolean())
            settings.SettingsFlag = *b;
    }
    readInt16(fields, 11, settings.SettingsNumber);
}

void visionLoad(const std::filesystem::path& appFolder, Settings& settings) {
    readInt16(readFields(appFolder / kRecordingFile), 0, settings.RecorderSetting);
}

} // namespace sonavel::core

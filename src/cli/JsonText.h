#pragma once

#include <string>
#include <string_view>

namespace sonavel::cli {

// Builds one flat JSON object field by field, e.g. {"path": "a.mp3", "hertz": 439}.
// Strings are escaped; bytes that are not valid UTF-8 become U+FFFD.
class JsonObject {
public:
    JsonObject& add(std::string_view key, std::string_view value);
    JsonObject& add(std::string_view key, const char* value) { return add(key, std::string_view(value)); }
    JsonObject& add(std::string_view key, long long value);
    JsonObject& add(std::string_view key, bool value);
    // A number written with exactly `decimals` decimals.
    JsonObject& addFixed(std::string_view key, double value, int decimals);
    // A value that is already JSON text (a nested object or array).
    JsonObject& addJson(std::string_view key, std::string_view json);
    // The value null.
    JsonObject& addNull(std::string_view key);
    std::string text() const { return "{" + m_fields + "}"; }

private:
    void key(std::string_view name);
    std::string m_fields;
};

// `text` as a quoted JSON string.
std::string jsonString(std::string_view text);

// `value` with exactly `decimals` decimals, independent of the locale.
std::string fixedDecimals(double value, int decimals);

} // namespace sonavel::cli

/*
 * Checks the parser for a comma-separated line of quoted and bare fields, the conversion of its
 * fields to integers, and the two loaders that fill a Settings from a file in a folder. The loader
 * tests start from known earlier values, so a field that is absent or refused shows up as a value
 * that did not change.
 */
#include "core/app/QuotedList.h"
#include "core/app/SettingsFiles.h"
#include "core/app/TempFolder.h"

#include <gtest/gtest.h>

#include <limits>

namespace sonavel::core {
namespace {

using Kind = QuotedField::Kind;

TEST(QuotedList, ParsesEveryFieldKind) {
    // Only the first line counts: nine fields come from before the line break. The comma inside
    // "a, b" belongs to the string and does not split it.
    const auto f = parseQuotedLine("\"OK\",7,,,\"a, b\",#TRUE#,#FALSE#,-12.5,word\r\nsecond line");
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ(f[0].kind, Kind::String);
    EXPECT_EQ(f[0].text, "OK");
    EXPECT_EQ(f[1].kind, Kind::Number);
    EXPECT_EQ(f[1].number, 7.0);
    EXPECT_EQ(f[2].kind, Kind::Empty);
    EXPECT_EQ(f[4].text, "a, b");
    EXPECT_EQ(f[5].asBoolean(), true);
    EXPECT_EQ(f[6].asBoolean(), false);
    EXPECT_EQ(f[7].number, -12.5);
    EXPECT_EQ(f[8].kind, Kind::Text);
}

TEST(QuotedList, StopsAtAnUnterminatedString) {
    // The field without a closing quote is dropped with everything after it, so the 4 never
    // becomes a field.
    const auto f = parseQuotedLine("\"OK\",3,\"never closed,4");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].asInteger(0, 255), 3);
}

// Found while writing the settings fuzz target: 2^63 passed the range check against
// INT64_MAX (which rounds to 2^63 as a double) and its conversion overflowed.
TEST(QuotedList, IntegerConversionRefusesValuesBeyondSixtyFourBits) {
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // As a double, 2^63 - 1 rounds up to 2^63 and is refused, while -2^63 is exact and passes. The
    // last value is 2^53 + 1, which rounds to 2^53 and so still exceeds the limit of 2^53 - 1
    // given below.
    const auto f = parseQuotedLine("9223372036854775807,-9223372036854775808,1e300,9007199254740993");
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].asInteger(kMin, kMax), std::nullopt);
    EXPECT_EQ(f[1].asInteger(kMin, kMax), kMin);
    EXPECT_EQ(f[2].asInteger(kMin, kMax), std::nullopt);
    EXPECT_EQ(f[3].asInteger(0, 9007199254740991), std::nullopt);
}

TEST(QuotedList, IntegerConversionRoundsAndChecksRange) {
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A value out of range is
    // refused, not clamped, and neither a boolean nor a quoted digit converts.
    const auto f = parseQuotedLine("2.5,3.5,300,-1,#TRUE#,\"9\"");
    EXPECT_EQ(f[0].asInteger(0, 255), 2);
    EXPECT_EQ(f[1].asInteger(0, 255), 4);
    EXPECT_EQ(f[2].asInteger(0, 255), std::nullopt);
    EXPECT_EQ(f[3].asInteger(0, 255), std::nullopt);
    EXPECT_EQ(f[4].asInteger(0, 255), std::nullopt);
    EXPECT_EQ(f[5].asInteger(0, 255), std::nullopt);
}

struct ConfigCase {
    const char* name;
    const char* content; // nullptr: no file
    Settings expected;
};

TEST(SettingsFiles, ConfloadCases) {
    Settings before;
    before.SettingsMarker = "old";
    before.SettingsByte = 9;
    before.SettingsFlag = true;
    before.SettingsNumber = -3;
    const Settings full{"OK", 200, true, -1234, 0};

    // The marker, byte, flag and number are fields 0, 1, 8 and 11, counted from zero. A refused
    // field does not stop the later ones: 999 leaves the byte at 9, yet the flag and number are
    // still taken. An unclosed string in field 0 ends the line there, so nothing changes.
    const ConfigCase cases[] = {
        {"missing file", nullptr, before},
        {"full line CRLF", "\"OK\",200,,,,,,,#TRUE#,,,-1234\r\n", full},
        {"full line LF", "\"OK\",200,,,,,,,#TRUE#,,,-1234\n", full},
        {"short line", "\"OK\",5\r\n", {"OK", 5, true, -3, 0}},
        {"empty file", "", before},
        {"byte out of range", "\"OK\",999,,,,,,,#FALSE#,,,7\r\n", {"OK", 9, false, 7, 0}},
        {"number out of range", "\"OK\",1,,,,,,,#TRUE#,,,40000\r\n", {"OK", 1, true, -3, 0}},
        {"malformed string", "\"OK,1,,,,,,,#TRUE#,,,7\r\n", before},
        {"binary junk", "\x01\xff\xfe,\x00", {"\x01\xff\xfe", 9, true, -3, 0}},
    };
    for (const auto& c : cases) {
        shelltest::TempFolder tmp;
        // A null pointer leaves the folder without the file, whereas "" writes an empty one.
        if (c.content)
            tmp.write(kConfigFile, c.content);
        Settings s = before;
        confload(tmp.path(), s);
        EXPECT_EQ(s.SettingsMarker, c.expected.SettingsMarker) << c.name;
        EXPECT_EQ(s.SettingsByte, c.expected.SettingsByte) << c.name;
        EXPECT_EQ(s.SettingsFlag, c.expected.SettingsFlag) << c.name;
        EXPECT_EQ(s.SettingsNumber, c.expected.SettingsNumber) << c.name;
    }
}

TEST(SettingsFiles, VisionLoadReadsOneNumber) {
    // 99 is the value set beforehand, so it marks the rows where nothing was taken, among them
    // 99999, which does not fit in 16 bits.
    const std::pair<const char*, std::int16_t> cases[] = {
        {"12\r\n", 12}, {"-7", -7}, {"\"x\"", 99}, {"", 99}, {"99999", 99},
    };
    for (const auto& [content, expected] : cases) {
        shelltest::TempFolder tmp;
        tmp.write(kRecordingFile, content);
        Settings s;
        s.RecorderSetting = 99;
        visionLoad(tmp.path(), s);
        EXPECT_EQ(s.RecorderSetting, expected) << content;
    }
    shelltest::TempFolder empty;
    Settings s;
    s.RecorderSetting = 5;
    visionLoad(empty.path(), s);
    EXPECT_EQ(s.RecorderSetting, 5);
}

} // namespace
} // namespace sonavel::core

#pragma once
// The four-row karaoke display as pure layout: for the line being sung, which lines stand in
// rows A to D, where each row goes, in which ink each is drawn and how much of the current
// line is already sung; plus the font request and the narrowing that fits a row to the
// panel. The lines are taken in pairs; the pair being sung alternates between the upper and
// the lower half and the other half shows the next pair. Stateless; any thread.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sonavel::core {

class LyricTables;

// The font every row starts from (a GDI-style request: cell height and average character
// width in pixels).
struct LyricsFont {
    std::int32_t height = 32;
    std::int32_t width = 16;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 700;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::int32_t charSet = 1;
    std::int32_t outPrecision = 0;
    std::int32_t clipPrecision = 0;
    std::int32_t quality = 0;
    std::int32_t pitchAndFamily = 0;
    std::string faceName = "Tahoma";
};

enum class LyricInk {
    Highlight, // sung text
    Current,   // not yet sung text of the pair being sung
    Text,      // the next pair
};

struct LyricRow {
    std::int32_t line = -1; // index in LyricLines; -1 for the end marker and the rows after it
    std::string text;       // drawn whole in `ink`
    LyricInk ink = LyricInk::Text;
    std::string sung; // drawn over `text` at the same place in Highlight ink; empty for none
    std::int32_t x = 0;
    std::int32_t y = 0; // top of the row in pixels
};

struct LyricsFrame {
    std::int32_t CurrentLine = 0;
    std::array<LyricRow, 4> rows; // A, B, C, D
    int currentRow = 0;           // 0 (row A) when CurrentLine is even, 1 (row B) when odd
};

class LyricsLayout {
public:
    static constexpr std::string_view kLyricsEndMarker = "==============================";
    static constexpr std::array<std::int32_t, 4> kUpperFirstRows{40, 70, 130, 160};
    static constexpr std::array<std::int32_t, 4> kLowerFirstRows{130, 160, 40, 70};
    // Rows are narrowed until they fit the panel's width less this margin.
    static constexpr std::int32_t kWidthMargin = 10;

    // The display for `CurrentLine` with the sung part ending at the syllable `syllableText`
    // that starts `column` characters into its line (TypeItX5Pic's layout).
    static LyricsFrame typeItX5(const LyricTables& tables, std::int32_t CurrentLine,
                                std::string_view syllableText, std::int32_t column);
    // The display for syllable record `record` of the tables.
    static LyricsFrame forRecord(const LyricTables& tables, std::size_t record);

    // The font request every row starts from.
    static LyricsFont SetLyricsFont();

    // Measures text in pixels drawn with the starting font narrowed to `fontWidth`.
    using Measure = std::function<std::int32_t(std::string_view text, std::int32_t fontWidth)>;
    // The font width a row is drawn with: the starting width, narrowed by one while the text
    // is wider than the panel less the margin, never below 1.
    static std::int32_t fittedWidth(std::string_view text, std::int32_t panelWidth, const Measure& measure);
};

} // namespace sonavel::core

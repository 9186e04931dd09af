// Helpers that take a path or text from outside (song paths from dialogs and settings,
// texts read as numbers): each on fuzzed text, with what their callers rely on checked.

#include "core/app/PathHelpers.h"
#include "core/audio/PlayerText.h"
#include "core/audio/SongKind.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

using namespace sonavel::core;

namespace {
void check(bool ok) {
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string folder = RPP(text);
    check(!folder.empty() && folder.back() == '/' && folder.compare(0, text.size(), text) == 0);
    const std::string name = GetFileName(text);
    check(name.find('/') == std::string::npos && name.size() <= text.size());
    const std::string title = songTitleOf(text);
    check(title.size() <= name.size() && title.find('/') == std::string::npos);

    // Existence checks touch the file system: only texts without a NUL make a usable path.
    if (text.find('\0') == std::string_view::npos) {
        const bool plain = FileExists(text);
        const bool exists = EsisteFile(text);
        check(!plain || exists);
    }

    (void)songKindOf(text);
    (void)hasAudioEnding(text);
    check(lastCharsLower(text, 3).size() == std::min<std::size_t>(3, size));
    check(lastCharsUpper(text, 4).size() == std::min<std::size_t>(4, size));
    const double number = leadingNumber(text);
    check(!std::isnan(number));
    return 0;
}

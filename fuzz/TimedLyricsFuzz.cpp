// Feeds arbitrary bytes to the time-tagged lyric text reader.
#include "core/lyrics/TimedLyricText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto lrc =
        sonavel::core::TimedLyricText::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (std::size_t i = 1; i < lrc.lines.size(); ++i)
        if (lrc.lines[i].startMs < lrc.lines[i - 1].startMs)
            __builtin_trap(); // lines come out in time order
    return 0;
}

#pragma once
// What each ID3v2.3 frame contributes to the tag's results: text frames, COMM, TRCK, WXXX,
// USLT, SYLT, APIC, and a short preview of any other frame. Used by Id3v2Reader for every frame
// it walks; pure functions, any thread.

#include "core/tags/Id3TagInfo.h"
#include "core/tags/SyltFrame.h"

#include <optional>
#include <string>
#include <string_view>

namespace sonavel::core {

class Id3FrameRules {
public:
    static constexpr std::size_t kPreviewBytes = 100;

    // Where a frame's results go; `sylt` receives the last SYLT frame of the tag.
    struct Target {
        Id3TagInfo& info;
        std::optional<SyltFrame>& sylt;
    };

    // Applies the rule of `id` to the frame's data; `frameOffset` and `dataOffset` are counted
    // from the first byte of the tag. Returns a message when the data cannot be split the way
    // the frame requires, which ends the walk.
    static std::optional<std::string> apply(std::string_view id, ByteView data, std::size_t frameOffset,
                                            std::size_t dataOffset, Target target);
};

} // namespace sonavel::core

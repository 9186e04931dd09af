#pragma once
// The recorder's shared state: whether a recording is armed, the chosen input and the
// capture buffer. Owned by AppModel; UI thread only.

#include <cstdint>
#include <vector>

namespace sonavel::app {

struct RecorderState {
    bool RecordArmed = false;
    std::int32_t RecordInputIndex = -1;
    std::int32_t RecordBufferSize = 200000;
    std::vector<std::uint8_t> RecordBuffer;
    std::int32_t RecordBufferLength = 0;
};

} // namespace sonavel::app

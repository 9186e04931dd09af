#pragma once
// The recorder's shared state: whether a recording is armed, the chosen input and the
// voice track being recorded. Owned by AppModel; UI thread only, except RecordBuffer, which
// the recording procedure appends to on the capture thread while RecordChannel runs (the UI
// thread touches it only once the channel has been stopped).

#include "core/recorder/VoiceBuffer.h"
#include "engine/Engine.h"

#include <cstdint>

namespace sonavel::app {

struct RecorderState {
    bool RecordArmed = false;
    std::int32_t RecordInputIndex = -1;
    std::int32_t RecordBufferSize = 200000;
    core::VoiceBuffer RecordBuffer; // its length() is RecordBufferLength
    engine::Handle RecordChannel = 0;
};

} // namespace sonavel::app

#pragma once
// What the retuning conversion shares with the rest of the window. Owned by AppModel; UI
// thread only (the worker has its own progress record).

namespace sonavel::app {

struct ConversionState {
    bool ConvertCancelRequested = false;
};

} // namespace sonavel::app

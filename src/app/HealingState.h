#pragma once
// The healing sounds' shared value: the chosen listening period. Owned by AppModel; UI
// thread only.

#include <cstdint>

namespace sonavel::app {

struct HealingState {
    std::int32_t HealingDuration = 1200; // seconds
};

} // namespace sonavel::app

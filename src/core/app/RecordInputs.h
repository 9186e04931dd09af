#pragma once
// The recording inputs offered at start-up: every input the engine names, in its order,
// with the last one that is switched on selected. Pure; the UI thread calls it at start-up.

#include "engine/Engine.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sonavel::core {

struct RecordInputList {
    std::vector<std::string> names;
    int selected = -1; // index of the last switched-on input, -1 if none
};

inline constexpr int kMaxRecordInputs = 64; // a bound, whatever a driver reports

// Asks `inputAt(0)`, `inputAt(1)`, ... until it answers nullopt (or the bound is reached).
RecordInputList listRecordInputs(const std::function<std::optional<engine::RecordInput>(int)>& inputAt);

} // namespace sonavel::core

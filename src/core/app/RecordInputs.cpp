/*
 * Probes inputs by index; each switched-on one overwrites the selection, so on, off, on selects 2
 * and all off leaves -1.
 */
#include "core/app/RecordInputs.h"

namespace sonavel::core {

RecordInputList listRecordInputs(const std::function<std::optional<engine::RecordInput>(int)>& inputAt) {
    RecordInputList list;
    for (int i = 0; i < kMaxRecordInputs; ++i) {
        const auto input = inputAt(i);
        if (!input)
            break;
        list.names.push_back(input->name);
        if ((input->flags & engine::RecordInput::kInputOff) == 0)
            list.selected = i;
    }
    return list;
}

} // namespace sonavel::core

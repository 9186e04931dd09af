/*
 * Checks how the list of recording inputs is built by asking a callback for one index after
 * another until it returns nullopt, and which entry ends up selected. Lambdas take the place of a
 * driver, so no sound device is needed.
 */
#include "core/app/RecordInputs.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

using engine::RecordInput;

TEST(RecordInputs, TheLastSwitchedOnInputIsSelected) {
    const std::uint32_t off = RecordInput::kInputOff;
    struct Case {
        std::vector<RecordInput> inputs;
        int selected;
    };
    // An input is on when its kInputOff bit is clear, whatever the other bits hold: off | 0x3 is
    // off and 0x2 is on. -1 means that none is on.
    const Case cases[] = {
        {{}, -1},
        {{{"Mic", 0}}, 0},
        {{{"Mic", 0}, {"Line", 0}, {"CD", off}}, 1},
        {{{"Mic", off}, {"Line", off}}, -1},
        {{{"Mic", off}, {"Line", off | 0x3}, {"Aux", 0x2}}, 2},
    };
    for (const auto& c : cases) {
        const auto list = listRecordInputs([&](int i) -> std::optional<RecordInput> {
            if (i < static_cast<int>(c.inputs.size()))
                return c.inputs[static_cast<std::size_t>(i)];
            return std::nullopt;
        });
        EXPECT_EQ(list.selected, c.selected);
        ASSERT_EQ(list.names.size(), c.inputs.size());
        for (std::size_t i = 0; i < c.inputs.size(); ++i)
            EXPECT_EQ(list.names[i], c.inputs[i].name);
    }
}

TEST(RecordInputs, ADriverThatNeverStopsIsBounded) {
    const auto list = listRecordInputs([](int) { return std::optional<RecordInput>(RecordInput{"x", 0}); });
    EXPECT_EQ(list.names.size(), static_cast<std::size_t>(kMaxRecordInputs));
    EXPECT_EQ(list.selected, kMaxRecordInputs - 1);
}

} // namespace
} // namespace sonavel::core

#pragma once
// A plain 24-bit colour (red, green, blue) for layout tables and shared state; no Qt here.

#include <cstdint>

namespace sonavel::core {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

} // namespace sonavel::core

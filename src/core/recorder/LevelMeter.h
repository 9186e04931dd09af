#pragma once
// The level window's bar: the left channel's peak (the low 16 bits of a level reading,
// 0..32768) as a height in a picture of `pictureHeight` pixels; 30000 fills it, a full-scale
// signal slightly overflows its top. A failed reading (-1) draws nothing; other negative
// readings are a full-scale right channel in the high bits. Pure.

#include <cstdint>

namespace sonavel::core {

inline int levelBarHeight(std::int32_t level, int pictureHeight) {
    if (level == -1)
        return 0;
    const int left = level & 0xFFFF;
    return static_cast<int>(static_cast<long long>(left) * pictureHeight / 30000);
}

// The input volume of the level window's slider value (0 at the top = full).
inline float inputVolumeOfSlider(int value) {
    const int clamped = value < 0 ? 0 : (value > 100 ? 100 : value);
    return static_cast<float>(100 - clamped) / 100.0f;
}

} // namespace sonavel::core

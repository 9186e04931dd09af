#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace sonavel::core {

// Sums the magnitude spectra of consecutive, non-overlapping blocks until a byte limit is
// reached or the source ends. Only the running sum is held. Used by the reference-pitch
// measurement on the caller's thread.

// Fills `magnitudes` (16384 floats) with the next block's spectrum and returns the bytes it
// consumed; 0 or -1 ends the reading.
using BlockSpectrumReader = std::function<std::int64_t(float* magnitudes)>;

struct SummedSpectrum {
    std::vector<float> summed;      // kSpectrumSize elements; the last one stays 0
    std::int64_t bytesConsumed = 0; // sum of the positive byte counts returned
    int blocksRead = 0;             // blocks added into the sum
};

// Reads at least one block; stops after the block that reaches or passes `byteLimit`, or at
// the first request that returns 0 or less.
SummedSpectrum accumulateSpectrum(const BlockSpectrumReader& readBlock, std::int64_t byteLimit);

} // namespace sonavel::core

/*
 * Adds block spectra bin by bin, unweighted, until the reader returns less than 1 or the byte
 * limit is reached.
 */
#include "core/tuning/SpectrumAccumulator.h"

#include "core/tuning/CandidateSearch.h"

namespace sonavel::core {

SummedSpectrum accumulateSpectrum(const BlockSpectrumReader& readBlock, std::int64_t byteLimit) {
    SummedSpectrum result;
    result.summed.assign(kSpectrumSize, 0.0f);
    std::vector<float> block(kSpectrumSize, 0.0f);
    std::int64_t consumed = 0;
    // The limit is tested after a block is added, so at least one read happens and the last block
    // may overshoot: with a limit of 100 and blocks of 40, three are summed, 120 bytes.
    do {
        consumed = readBlock(block.data());
        if (consumed >= 1) {
            result.bytesConsumed += consumed;
            ++result.blocksRead;
            for (std::size_t i = 0; i < kSpectrumSize; ++i) {
                result.summed[i] += block[i];
            }
        }
    } while (consumed >= 1 && result.bytesConsumed < byteLimit);
    return result;
}

} // namespace sonavel::core

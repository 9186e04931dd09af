/*
 * Builds Kaiser-windowed sinc tables and hands them out through a small process-wide cache.
 * forRatio turns a ratio into a kernel length and cut-off, and shared looks for a table with
 * exactly those values, running the constructor only on a miss. The cache is guarded by one mutex,
 * held even while a table is built, so two threads asking for the same values get one table. A
 * finished table is const, so reading its rows takes no lock.
 */
#include "engine/shift/SincTable.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace sonavel::engine::shift {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKaiserBeta = 8.6;   // about 90 dB of side-lobe rejection
constexpr std::size_t kPhases = 2048; // nearest of these: position error below 1/4000 frame
constexpr double kPassBand = 0.455;   // of the sample rate, before scaling for ratio > 1

double besselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-12)
            break;
    }
    return sum;
}

} // namespace

SincTable::SincTable(std::size_t taps, std::size_t phases, double cutoff)
    : m_taps(taps), m_phases(phases), m_cutoff(cutoff), m_rows((phases + 1) * taps) {
    const double half = static_cast<double>(taps) / 2.0;
    const double norm = besselI0(kKaiserBeta);
    // The extra row at p == phases lets a fraction just under 1 round up without leaving the
    // table.
    for (std::size_t p = 0; p <= phases; ++p) {
        const double frac = static_cast<double>(p) / static_cast<double>(phases);
        float* row = &m_rows[p * taps];
        double sum = 0.0;
        std::vector<double> values(taps);
        for (std::size_t t = 0; t < taps; ++t) {
            // Distance from the tap's sample to the position read.
            const double x = static_cast<double>(t) - (half - 1.0) - frac;
            const double u = x / half;
            // With 32 taps and frac 0, the last tap has x = 16 and u = 1: it gets zero weight, and
            // the root never sees a negative number.
            const double window =
                std::fabs(u) >= 1.0 ? 0.0 : besselI0(kKaiserBeta * std::sqrt(1.0 - u * u)) / norm;
            const double arg = 2.0 * cutoff * x;
            const double sinc = std::fabs(arg) < 1e-12 ? 1.0 : std::sin(kPi * arg) / (kPi * arg);
            values[t] = 2.0 * cutoff * sinc * window;
            sum += values[t];
        }
        for (std::size_t t = 0; t < taps; ++t)
            row[t] = static_cast<float>(values[t] / sum);
    }
}

std::shared_ptr<const SincTable> SincTable::shared(std::size_t taps, std::size_t phases, double cutoff) {
    // A few recent tables are kept; live retuning moves among a handful of ratios.
    constexpr std::size_t kKept = 8;
    static std::mutex mutex;
    static std::vector<std::shared_ptr<const SincTable>> kept;
    std::lock_guard lock(mutex);
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const auto& table) {
        return table->m_taps == taps && table->m_phases == phases && table->m_cutoff == cutoff;
    });
    if (found != kept.end())
        return *found;
    // Drops the table added longest ago, even if it was just used; holders keep it alive through
    // their shared_ptr.
    if (kept.size() == kKept)
        kept.erase(kept.begin());
    kept.push_back(std::make_shared<const SincTable>(taps, phases, cutoff));
    return kept.back();
}

std::shared_ptr<const SincTable> SincTable::forRatio(double ratio, std::size_t taps) {
    const double faster = std::max(1.0, ratio);
    // 32 taps at ratio 1.5 become 48, with a cut-off near 0.303; halving before rounding up keeps
    // the count even.
    const auto longer = 2 * static_cast<std::size_t>(std::ceil(static_cast<double>(taps) / 2 * faster));
    return shared(longer, kPhases, kPassBand / faster);
}

} // namespace sonavel::engine::shift

/*
 * Shifts pitch by m_ratio without changing duration. A grain reads m_ratio input frames per output
 * frame, and grains are laid m_hop output frames apart, crossfaded over m_overlap frames. put()
 * stores the input and a mono mix of it, measures attacks and renders as many grains as the input
 * allows; receive() hands out finished frames. A grain's start is chosen once, on the mix, and
 * used for all channels, which keeps them in step. Positions are absolute frame numbers; m_inBase,
 * m_outBase and m_attackBase turn them into buffer indices, so a buffer's front and its base must
 * move together.
 */
#include "engine/shift/GrainShifter.h"
#include "engine/shift/ShiftClones.h"
#include "engine/shift/SplitChannels.h"

#include <algorithm>
#include <cmath>

namespace sonavel::engine::shift {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::int64_t kCompactFrames = 32768; // buffers drop what is used in steps this large
constexpr std::int64_t kAttackBlock = 64;      // frames per high-band energy reading
constexpr std::int64_t kAttackHistory = 16;    // readings an attack is compared with

// 10 ms at 44100 Hz is 441 frames. A negative time would wrap to a huge size_t, so callers must
// pass 0 or more.
std::size_t framesOf(double ms, std::uint32_t rate) {
    return static_cast<std::size_t>(std::lround(ms * static_cast<double>(rate) / 1000.0));
}

constexpr std::size_t kCommonTaps = 32;

} // namespace

// The overlap is at most half the grain, so no output frame lies under more than two grains.
// m_overlap is computed from m_grain, m_hop from both and m_rise from m_overlap, so the
// declaration order in the class matters.
GrainShifter::GrainShifter(double ratio, std::uint32_t sampleRate, std::uint32_t channels,
                           GrainSettings settings)
    : m_ratio(ratio), m_chans(std::max<std::uint32_t>(1, channels)),
      m_grain(std::max<std::size_t>(8, framesOf(settings.grainMs, sampleRate))),
      m_overlap(std::clamp<std::size_t>(framesOf(settings.overlapMs, sampleRate), 1, m_grain / 2)),
      m_hop(m_grain - m_overlap),
      m_search(static_cast<std::int64_t>(framesOf(settings.searchMs, sampleRate))),
      m_attackReach(static_cast<std::int64_t>(framesOf(std::max(0.0, settings.attackReachMs), sampleRate))),
      m_settings(settings), m_kernel(SincTable::forRatio(ratio, kCommonTaps)), m_rise(m_overlap),
      m_in(m_chans), m_out(m_chans), m_inputs(m_chans), m_outputs(m_chans) {
    for (std::size_t j = 0; j < m_overlap; ++j) {
        // The fade-out uses 1 minus this value, so the two weights in a crossfade add up to 1. An
        // overlap of 2 gives about 0.146 and 0.854.
        const double s =
            std::sin(0.5 * kPi * (static_cast<double>(j) + 0.5) / static_cast<double>(m_overlap));
        m_rise[j] = static_cast<float>(s * s);
    }
    // Silence before the start, so that early grains and the kernel can read behind frame 0.
    const auto pad =
        static_cast<std::int64_t>(m_grain + m_kernel->taps()) + m_search + 8 +
        static_cast<std::int64_t>(std::ceil(static_cast<double>(m_grain) * std::fabs(1.0 - ratio)));
    // Index 0 of the input buffers is now frame -pad, and frame 0 will land at index pad.
    m_inBase = -pad;
    for (auto& channel : m_in)
        channel.assign(static_cast<std::size_t>(pad), 0.0f);
    m_mix.assign(static_cast<std::size_t>(pad), 0.0f);
}

// Has to run before the first put(), because it takes the size of m_mix for the length of the
// padding. Only the last `pad` frames are used; a shorter lead-in ends right before frame 0, with
// silence ahead of it.
void GrainShifter::prime(const float* interleaved, std::size_t frames) {
    // The audio before frame 0 takes the place of the silence there.
    const std::size_t pad = m_mix.size();
    const std::size_t n = std::min(frames, pad);
    const float* from = interleaved + (frames - n) * m_chans;
    const float scale = 1.0f / static_cast<float>(m_chans);
    for (std::size_t i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (std::uint32_t c = 0; c < m_chans; ++c) {
            m_in[c][pad - n + i] = from[i * m_chans + c];
            sum += from[i * m_chans + c];
        }
        m_mix[pad - n + i] = sum * scale;
    }
}

void GrainShifter::put(const float* interleaved, std::size_t frames) {
    appendSplit(m_in, interleaved, frames);
    const std::size_t at = m_mix.size();
    // The mix grows by the same frames as the channels in m_in, as both are indexed from m_inBase.
    m_mix.resize(at + frames);
    const float scale = 1.0f / static_cast<float>(m_chans);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (std::uint32_t c = 0; c < m_chans; ++c)
            sum += interleaved[i * m_chans + c];
        m_mix[at + i] = sum * scale;
    }
    m_inEnd += static_cast<std::int64_t>(frames);
    // Comes before rendering, because placeGrain() looks up these readings.
    measureAttacks();
    while (canRender())
        renderGrain();
}

std::size_t GrainShifter::available() const {
    // Frames from m_outReady on are in m_out too, but the next grain still has to add its fade-in
    // to them.
    return static_cast<std::size_t>(m_outReady - m_outBase);
}

std::size_t GrainShifter::receive(float* interleaved, std::size_t maxFrames) {
    const std::size_t n = std::min(maxFrames, available());
    for (std::uint32_t c = 0; c < m_chans; ++c) {
        const auto& channel = m_out[c];
        for (std::size_t i = 0; i < n; ++i)
            interleaved[i * m_chans + c] = channel[i];
    }
    for (auto& channel : m_out)
        channel.erase(channel.begin(), channel.begin() + static_cast<long>(n));
    m_outBase += static_cast<std::int64_t>(n);
    return n;
}

namespace {
// With a grain of 1000, ratio 1.5 and outputStart 0 the start is -250: the grain reads 1500 input
// frames up to 1250, and both middles lie at 500.
double nominalStart(std::int64_t outputStart, std::size_t grain, double ratio) {
    // The grain's middle keeps its time.
    return static_cast<double>(outputStart) + 0.5 * static_cast<double>(grain) * (1.0 - ratio);
}
} // namespace

// Waits until the latest start the search may choose, the grain's length in input frames and the
// kernel's reach all fit the input, since renderGrain() does no bounds checks of its own.
bool GrainShifter::canRender() const {
    const auto outStart = m_grainsDone * static_cast<std::int64_t>(m_hop);
    const double lastRead = nominalStart(outStart, m_grain, m_ratio) + static_cast<double>(m_search) +
                            m_ratio * static_cast<double>(m_grain) + static_cast<double>(m_kernel->taps()) +
                            4.0;
    return static_cast<double>(m_inEnd) >= lastRead;
}

void GrainShifter::measureAttacks() {
    // Energy of the mix's first difference (a gentle high-pass) per block.
    for (;;) {
        const std::int64_t first = m_attackDone * kAttackBlock;
        if (first + kAttackBlock > m_inEnd)
            break;
        const float* x = &m_mix[static_cast<std::size_t>(first - m_inBase)];
        float energy = 0.0f;
        for (std::int64_t i = 0; i < kAttackBlock; ++i) {
            // For i = 0 this reads the frame before the block, which must still be in m_mix.
            const float d = x[i] - x[i - 1];
            energy += d * d;
        }
        m_attackEnergy.push_back(energy);
        ++m_attackDone;
    }
}

// Works in whole blocks, so an attack is located to 64 frames. A block needs 16 kept readings
// before it, as it is compared with their mean: with attackRise at 4 and a mean of 0.01 it must
// exceed 0.04.
std::int64_t GrainShifter::firstAttack(std::int64_t from, std::int64_t to) const {
    // The first block in [from, to) whose energy jumps well above the blocks before it.
    const std::int64_t firstBlock = std::max(m_attackBase + kAttackHistory, from / kAttackBlock);
    const std::int64_t lastBlock = std::min(m_attackDone, to / kAttackBlock);
    // An absolute lower limit, so that faint noise after silence, where the mean is near 0, does
    // not count as an attack.
    const float floor = 1e-7f * static_cast<float>(kAttackBlock);
    for (std::int64_t b = firstBlock; b < lastBlock; ++b) {
        const float* e = &m_attackEnergy[static_cast<std::size_t>(b - m_attackBase)];
        float recent = 0.0f;
        for (std::int64_t i = 1; i <= kAttackHistory; ++i)
            recent += e[-i];
        recent /= static_cast<float>(kAttackHistory);
        if (e[0] > floor && e[0] > static_cast<float>(m_settings.attackRise) * recent)
            return b * kAttackBlock;
    }
    return -1;
}

double GrainShifter::placeGrain(std::int64_t outStart, double continuation) {
    const double nominal = nominalStart(outStart, m_grain, m_ratio);
    double lo = nominal - static_cast<double>(m_search);
    double hi = nominal + static_cast<double>(m_search);
    // A negative reach turns the attack handling off.
    if (m_settings.attackReachMs >= 0.0) {
        // An attack anywhere in the grain is laid at its own time; the search only refines
        // the phase around that.
        const auto attack =
            firstAttack(static_cast<std::int64_t>(nominal),
                        static_cast<std::int64_t>(nominal + m_ratio * static_cast<double>(m_grain)));
        if (attack >= 0) {
            // Solves start + ratio x (attack - outStart) = attack: with outStart 1000, attack 1400
            // and ratio 1.5 the start is 1400 - 600 = 800, and output frame 1400 reads input frame
            // 800 + 600 = 1400.
            const double exact =
                static_cast<double>(attack) - m_ratio * static_cast<double>(attack - outStart);
            const auto reach = static_cast<double>(m_attackReach);
            lo = std::max(lo, exact - reach);
            hi = std::min(hi, exact + reach);
            // The two ranges do not meet: take the point of the search range nearest to the exact
            // one, which leaves chooseStart() nothing to search.
            if (lo > hi)
                lo = hi = std::clamp(exact, nominal - static_cast<double>(m_search),
                                     nominal + static_cast<double>(m_search));
        }
    }
    return chooseStart(continuation, lo, hi);
}

namespace {

// How well `cand` continues `ref`: their correlation over the candidate's energy.
double matchScore(const float* ref, const float* cand, std::int64_t length) {
    float dot = 0.0f;
    float energy = 0.0f;
    for (std::int64_t i = 0; i < length; ++i) {
        dot += ref[i] * cand[i];
        energy += cand[i] * cand[i];
    }
    // The root of the energy stops candidates from winning by loudness alone: doubling `cand`
    // doubles both parts. The small term prevents a division by zero.
    return static_cast<double>(dot) /
           std::sqrt(static_cast<double>(energy) + 1e-9 * static_cast<double>(length));
}

// x low-passed and taken every kCoarseStep frames, starting at x[0].
constexpr std::int64_t kCoarseStep = 4;
void decimate(const float* x, std::int64_t count, std::vector<float>& out) {
    out.resize(static_cast<std::size_t>(count));
    for (std::int64_t m = 0; m < count; ++m) {
        // Reads three frames either side of the one taken, so x must lie inside a larger buffer.
        // The weights add up to 16, which keeps the level.
        const float* p = x + m * kCoarseStep;
        out[static_cast<std::size_t>(m)] =
            (p[-3] + p[3] + 2.0f * (p[-2] + p[2]) + 3.0f * (p[-1] + p[1]) + 4.0f * p[0]) * (1.0f / 16.0f);
    }
}

// The lag in [0, lags) at which `cand` best continues `ref` (scores as matchScore, with the
// candidate's energy kept as a running sum).
SONAVEL_SHIFT_CLONES std::int64_t bestLag(const float* ref, const float* cand, std::int64_t length,
                                          std::int64_t lags) {
    double energy = 1e-9 * static_cast<double>(length);
    for (std::int64_t i = 0; i < length; ++i)
        energy += static_cast<double>(cand[i]) * cand[i];
    std::int64_t best = 0;
    double bestScore = -1e300;
    for (std::int64_t q = 0; q < lags; ++q) {
        const float* c = cand + q;
        float dot = 0.0f;
        for (std::int64_t i = 0; i < length; ++i)
            dot += ref[i] * c[i];
        // Rounding can push the running sum slightly too low when loud samples leave it, hence the
        // lower limit.
        const double score = static_cast<double>(dot) / std::sqrt(std::max(energy, 1e-12));
        if (score > bestScore) {
            bestScore = score;
            best = q;
        }
        // Moves the energy window one frame on. This also runs for the last lag, so `cand` must
        // hold lags + length values.
        energy += static_cast<double>(c[length]) * c[length] - static_cast<double>(c[0]) * c[0];
    }
    return best;
}

} // namespace

double GrainShifter::chooseStart(double continuation, double lo, double hi) {
    // The search moves in whole frames from the continuation, so its fraction is kept: from 100.4
    // an offset of 3 compares frames 100 and 103 and gives a start of 103.4.
    const auto anchor = static_cast<std::int64_t>(std::floor(continuation));
    const auto dLo = static_cast<std::int64_t>(std::ceil(lo - continuation));
    const auto dHi = static_cast<std::int64_t>(std::floor(hi - continuation));
    if (dHi <= dLo)
        return std::clamp(continuation + static_cast<double>(dLo), lo, hi); // no room to search
    // The crossfade's length in input frames: at ratio 1.5 an overlap of 200 covers 300.
    const auto length = static_cast<std::int64_t>(std::ceil(m_ratio * static_cast<double>(m_overlap)));
    const float* ref = &m_mix[static_cast<std::size_t>(anchor - m_inBase)];

    double refEnergy = 0.0;
    for (std::int64_t i = 0; i < length; ++i)
        refEnergy += static_cast<double>(ref[i]) * ref[i];
    if (refEnergy < 1e-9 * static_cast<double>(length))
        return 0.5 * (lo + hi); // nothing to continue: the middle of the range keeps time

    // A wide range is searched first on a coarse copy of the signal, then finely around
    // the best coarse match.
    std::int64_t fineLo = dLo;
    std::int64_t fineHi = dHi;
    if (dHi - dLo > 4 * kCoarseStep) {
        const std::int64_t coarseLength = length / kCoarseStep;
        // With dLo = -100 and dHi = 100 there are 200 / 4 + 1 = 51 coarse lags, and the fine pass
        // then tries at most 9 offsets, the best one and 4 either side.
        const std::int64_t lags = (dHi - dLo) / kCoarseStep + 1;
        decimate(ref, coarseLength, m_coarseRef);
        decimate(ref + dLo, lags + coarseLength, m_coarseCand);
        const std::int64_t best = bestLag(m_coarseRef.data(), m_coarseCand.data(), coarseLength, lags);
        fineLo = std::max(dLo, dLo + best * kCoarseStep - kCoarseStep);
        fineHi = std::min(dHi, dLo + best * kCoarseStep + kCoarseStep);
    }
    m_fineScores.resize(static_cast<std::size_t>(fineHi - fineLo + 1));
    std::size_t best = 0;
    for (std::int64_t d = fineLo; d <= fineHi; ++d) {
        const auto at = static_cast<std::size_t>(d - fineLo);
        m_fineScores[at] = matchScore(ref, ref + d, length);
        if (m_fineScores[at] > m_fineScores[best])
            best = at;
    }
    double offset = static_cast<double>(fineLo) + static_cast<double>(best);
    // A parabola through the best score and its neighbours puts the peak between frames: scores 2,
    // 4, 3 give curve -3 and a shift of 0.5 x (2 - 3) / -3, about 0.17. At the ends of the range a
    // neighbour is missing, so the whole-frame offset stays.
    if (best > 0 && best + 1 < m_fineScores.size()) {
        const double a = m_fineScores[best - 1], b = m_fineScores[best], c = m_fineScores[best + 1];
        const double curve = a - 2.0 * b + c;
        if (curve < 0.0)
            offset += std::clamp(0.5 * (a - c) / curve, -0.5, 0.5);
    }
    return std::clamp(continuation + offset, lo, hi);
}

namespace {

struct GrainRead {
    const float* const* inputs; // per channel, frame `base` of the channel
    std::int64_t base;          // the input frame at inputs[c][0], plus the kernel's lead
    double start;               // input position of the grain's first frame
    double ratio;
    const SincTable* kernel;
};

struct GrainWeights {
    const float* rise;
    std::size_t overlap;
    std::size_t hop;
    bool first; // the very first grain starts at full weight
};

// Adds one grain to `outputs` (per channel, at the grain's first frame): the hot loop of the
// shifter. Channels and taps are constants for the common case, so that one position and
// kernel row serve every channel and the dot products unroll into a few vector operations.
template <std::size_t Chans, std::size_t Taps>
inline void addGrainWith(const GrainRead& read, const GrainWeights& w, std::size_t frames,
                         float* const* outputs, std::size_t chans, std::size_t taps) {
    if constexpr (Chans > 0)
        chans = Chans;
    if constexpr (Taps > 0)
        taps = Taps;
    for (std::size_t j = 0; j < frames; ++j) {
        const double pos = read.start + read.ratio * static_cast<double>(j);
        const double whole = std::floor(pos);
        const float* k = read.kernel->row(pos - whole);
        // Index of the frame under the kernel's first tap; the fraction of the position has picked
        // the row.
        const auto from = static_cast<std::int64_t>(whole) - read.base;
        float weight = 1.0f;
        if (j < w.overlap && !w.first)
            weight = w.rise[j];
        else if (j >= w.hop)
            weight = 1.0f - w.rise[j - w.hop];
        for (std::size_t c = 0; c < chans; ++c) {
            const float* x = read.inputs[c] + from;
            float acc = 0.0f;
            for (std::size_t t = 0; t < taps; ++t)
                acc += k[t] * x[t];
            // Added, not assigned, because the previous grain's fade-out already lies in the first
            // frames.
            outputs[c][j] += weight * acc;
        }
    }
}

// Built for the wider vector units too, where the processor has them.
SONAVEL_SHIFT_CLONES void addGrain(const GrainRead& read, const GrainWeights& w, std::size_t frames,
                                   float* const* outputs, std::size_t chans) {
    const std::size_t taps = read.kernel->taps();
    if (chans == 2 && taps == kCommonTaps)
        addGrainWith<2, kCommonTaps>(read, w, frames, outputs, chans, taps);
    else if (chans == 1 && taps == kCommonTaps)
        addGrainWith<1, kCommonTaps>(read, w, frames, outputs, chans, taps);
    else
        addGrainWith<0, 0>(read, w, frames, outputs, chans, taps);
}

} // namespace

void GrainShifter::renderGrain() {
    const auto outStart = m_grainsDone * static_cast<std::int64_t>(m_hop);
    const double nominal = nominalStart(outStart, m_grain, m_ratio);
    const bool first = m_grainsDone == 0;
    // The continuation is where the previous grain, read on at the same rate, would be at this
    // grain's first frame.
    const double start =
        first ? nominal : placeGrain(outStart, m_lastStart + m_ratio * static_cast<double>(m_hop));

    const auto outEnd = static_cast<std::size_t>(outStart + static_cast<std::int64_t>(m_grain) - m_outBase);
    // New frames start at 0 because addGrain() adds to them. Resizing can move the storage, so the
    // pointers below are taken afterwards.
    for (auto& channel : m_out)
        if (channel.size() < outEnd)
            channel.resize(outEnd, 0.0f);

    // With 32 taps the lead is 15: the kernel covers 15 frames before the whole position to 16
    // after it.
    const auto lead = static_cast<std::int64_t>(m_kernel->taps() / 2) - 1;
    const auto outOffset = static_cast<std::size_t>(outStart - m_outBase);
    for (std::uint32_t c = 0; c < m_chans; ++c) {
        m_inputs[c] = m_in[c].data();
        m_outputs[c] = &m_out[c][outOffset];
    }
    const GrainRead read{m_inputs.data(), m_inBase + lead, start, m_ratio, m_kernel.get()};
    addGrain(read, GrainWeights{m_rise.data(), m_overlap, m_hop, first}, m_grain, m_outputs.data(), m_chans);
    m_lastStart = start;
    ++m_grainsDone;
    // With a grain of 1000 and an overlap of 200, the first grain finishes frames 0 to 799; frames
    // 800 to 999 wait for the second.
    m_outReady = outStart + static_cast<std::int64_t>(m_hop);
    // Comes after m_lastStart and m_grainsDone are updated, since it works out what the next grain
    // needs.
    dropConsumedInput();
}

void GrainShifter::dropConsumedInput() {
    // The next grain reads no earlier than its search range or the previous grain's
    // continuation, less the kernel's reach.
    const auto outStart = m_grainsDone * static_cast<std::int64_t>(m_hop);
    const double earliest = std::min(nominalStart(outStart, m_grain, m_ratio) - static_cast<double>(m_search),
                                     m_lastStart + m_ratio * static_cast<double>(m_hop));
    const auto keepFrom =
        static_cast<std::int64_t>(std::floor(earliest)) - static_cast<std::int64_t>(m_kernel->taps()) - 4;
    const std::int64_t drop = keepFrom - m_inBase;
    // Erasing at the front moves the rest of the buffer, so small drops are left to add up.
    if (drop < kCompactFrames)
        return;
    for (auto& channel : m_in)
        channel.erase(channel.begin(), channel.begin() + drop);
    m_mix.erase(m_mix.begin(), m_mix.begin() + drop);
    m_inBase += drop;
    // Keeps the 16 readings before the first block still in m_mix, which firstAttack() needs as
    // history.
    const std::int64_t dropBlocks =
        std::min<std::int64_t>(m_inBase / kAttackBlock - kAttackHistory - m_attackBase,
                               static_cast<std::int64_t>(m_attackEnergy.size()));
    if (dropBlocks > 0) {
        m_attackEnergy.erase(m_attackEnergy.begin(), m_attackEnergy.begin() + dropBlocks);
        m_attackBase += dropBlocks;
    }
}

} // namespace sonavel::engine::shift

#include "engine/shift/VocoderShifter.h"

#include "engine/FftwPlanner.h"
#include "engine/shift/ShiftClones.h"
#include "engine/shift/SplitChannels.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace sonavel::engine::shift {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr std::size_t kTaps = 32;
constexpr std::int64_t kCompactFrames = 32768;
constexpr std::int64_t kStartFade = 64; // frames faded in at an unprimed start

std::size_t powerOfTwoNear(double frames) {
    std::size_t n = 256;
    while (static_cast<double>(n) * 1.5 < frames && n < (std::size_t{1} << 16))
        n *= 2;
    return n;
}

double wrap(double angle) {
    return angle - kTwoPi * std::floor((angle + kPi) / kTwoPi);
}

} // namespace

// One forward and one inverse real transform of m_size points on aligned buffers.
struct VocoderShifter::Transform {
    explicit Transform(std::size_t size)
        : real(fftwf_alloc_real(size)), complex(fftwf_alloc_complex(size / 2 + 1)) {
        std::lock_guard lock(fftwPlannerMutex());
        const int n = static_cast<int>(size);
        forward = fftwf_plan_dft_r2c_1d(n, real, complex, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_1d(n, complex, real, FFTW_ESTIMATE);
    }
    ~Transform() {
        std::lock_guard lock(fftwPlannerMutex());
        if (forward)
            fftwf_destroy_plan(forward);
        if (inverse)
            fftwf_destroy_plan(inverse);
        fftwf_free(real);
        fftwf_free(complex);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    float* real;
    fftwf_complex* complex;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

VocoderShifter::VocoderShifter(double ratio, std::uint32_t sampleRate, std::uint32_t channels,
                               VocoderSettings settings)
    : m_ratio(ratio), m_chans(std::max<std::uint32_t>(1, channels)),
      m_size(powerOfTwoNear(settings.frameMs * static_cast<double>(sampleRate) / 1000.0)),
      m_bins(m_size / 2 + 1), m_hop(m_size / std::clamp<std::size_t>(settings.overlap, 4, 16)),
      m_keepBins(static_cast<std::size_t>(
          std::ceil(settings.keepBelowHz * static_cast<double>(m_size) / std::max(1u, sampleRate)))),
      m_settings(settings), m_fft(std::make_unique<Transform>(m_size)),
      m_kernel(SincTable::forRatio(ratio, kTaps)), m_window(m_size), m_in(m_chans), m_str(m_chans),
      m_spectra(m_chans), m_mix(m_bins), m_prevMix(m_bins), m_power(m_bins), m_prevPower(m_bins),
      m_rotation(m_bins, 0.0), m_turn(m_bins), m_channelsRead(m_chans) {
    // A Hann window both ways; with the hop a quarter (or less) of the window the squares
    // add up to a constant, folded in here together with the inverse transform's gain.
    double sum = 0.0;
    std::vector<double> hann(m_size);
    for (std::size_t n = 0; n < m_size; ++n) {
        hann[n] = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(n) / static_cast<double>(m_size));
        sum += hann[n] * hann[n];
    }
    const double gain = static_cast<double>(m_hop) / sum / static_cast<double>(m_size);
    for (std::size_t n = 0; n < m_size; ++n)
        m_window[n] = static_cast<float>(hann[n] * std::sqrt(gain));
    for (auto& spectrum : m_spectra)
        spectrum.resize(m_bins);

    // The first frame is the earliest whose reach ends before the first output's kernel.
    const auto half = static_cast<std::int64_t>(m_size / 2);
    const auto hop = static_cast<std::int64_t>(m_hop);
    const auto reach = static_cast<std::int64_t>(m_kernel->taps()) + 2;
    m_frame = -((half + reach) / hop + 1);
    m_strBase = m_frame * hop - half;
    // Silence before the start, as far back as the first frame reads.
    m_inBase = std::min<std::int64_t>(analysisCentre(m_frame) - half, 0) - 8;
    for (auto& channel : m_in)
        channel.assign(static_cast<std::size_t>(-m_inBase), 0.0f);
    for (auto& channel : m_str)
        channel.reserve(m_size * 4);
}

VocoderShifter::~VocoderShifter() = default;

std::int64_t VocoderShifter::analysisCentre(std::int64_t frame) const {
    // Stretched time t holds input time t / ratio.
    return std::llround(static_cast<double>(frame) * static_cast<double>(m_hop) / m_ratio);
}

std::size_t VocoderShifter::maxBurstFrames() const {
    return static_cast<std::size_t>(std::ceil(static_cast<double>(m_hop) / m_ratio)) + 2;
}

void VocoderShifter::prime(const float* interleaved, std::size_t frames) {
    const std::size_t pad = static_cast<std::size_t>(-m_inBase);
    if (m_inEnd != 0 || m_in[0].size() != pad)
        return;
    const std::size_t n = std::min(frames, pad);
    m_primed = n > 0;
    const float* from = interleaved + (frames - n) * m_chans;
    for (std::size_t i = 0; i < n; ++i)
        for (std::uint32_t c = 0; c < m_chans; ++c)
            m_in[c][pad - n + i] = from[i * m_chans + c];
}

void VocoderShifter::put(const float* interleaved, std::size_t frames) {
    appendSplit(m_in, interleaved, frames);
    if (!m_primed && m_inEnd < kStartFade) {
        // A start out of silence that is not primed may jump mid-wave (a seek): a jump the
        // transform would ring on. A fade over the first frames keeps it a clean rise.
        const auto base = static_cast<std::size_t>(m_inEnd - m_inBase);
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(kStartFade - m_inEnd, static_cast<std::int64_t>(frames)));
        for (std::size_t i = 0; i < n; ++i) {
            const double x = (static_cast<double>(m_inEnd) + static_cast<double>(i) + 0.5) / kStartFade;
            const auto gain = static_cast<float>(0.5 - 0.5 * std::cos(kPi * x));
            for (auto& channel : m_in)
                channel[base + i] *= gain;
        }
    }
    m_inEnd += static_cast<std::int64_t>(frames);
    const auto half = static_cast<std::int64_t>(m_size / 2);
    while (analysisCentre(m_frame) + half <= m_inEnd) {
        processFrame();
        resample();
    }
    compact();
}

std::size_t VocoderShifter::available() const {
    return (m_out.size() - m_outHead) / m_chans;
}

std::size_t VocoderShifter::receive(float* interleaved, std::size_t maxFrames) {
    const std::size_t n = std::min(maxFrames, available());
    std::copy_n(m_out.begin() + static_cast<long>(m_outHead), n * m_chans, interleaved);
    m_outHead += n * m_chans;
    if (m_outHead == m_out.size()) {
        m_out.clear();
        m_outHead = 0;
    } else if (m_outHead >= static_cast<std::size_t>(kCompactFrames) && m_outHead * 2 >= m_out.size()) {
        m_out.erase(m_out.begin(), m_out.begin() + static_cast<long>(m_outHead));
        m_outHead = 0;
    }
    return n;
}

void VocoderShifter::processFrame() {
    const auto half = static_cast<std::int64_t>(m_size / 2);
    const std::int64_t centre = analysisCentre(m_frame);
    float* real = m_fft->real;
    auto* spectrum = reinterpret_cast<std::complex<float>*>(m_fft->complex);

    std::fill(m_mix.begin(), m_mix.end(), std::complex<float>{});
    const float share = 1.0f / static_cast<float>(m_chans);
    for (std::uint32_t c = 0; c < m_chans; ++c) {
        const float* x = &m_in[c][static_cast<std::size_t>(centre - half - m_inBase)];
        for (std::size_t n = 0; n < m_size; ++n)
            real[n] = x[n] * m_window[n];
        fftwf_execute(m_fft->forward);
        std::copy_n(spectrum, m_bins, m_spectra[c].begin());
        for (std::size_t k = 0; k < m_bins; ++k)
            m_mix[k] += share * spectrum[k];
    }
    for (std::size_t k = 0; k < m_bins; ++k)
        m_power[k] = std::norm(m_mix[k]);

    const bool attack = isAttack();
    if (!m_started) {
        std::fill(m_rotation.begin(), m_rotation.end(), 0.0);
        std::fill(m_turn.begin(), m_turn.end(), std::complex<float>{1.0f, 0.0f});
        m_started = true;
    } else {
        lockPhases(centre - m_prevCentre, attack);
    }

    // Every channel turns by the same angle per bin; back to time and onto the stretched signal.
    const std::int64_t strStart = m_frame * static_cast<std::int64_t>(m_hop) - half;
    const auto strEnd = static_cast<std::size_t>(strStart + static_cast<std::int64_t>(m_size) - m_strBase);
    for (std::uint32_t c = 0; c < m_chans; ++c) {
        const auto& in = m_spectra[c];
        for (std::size_t k = 0; k < m_bins; ++k)
            spectrum[k] = in[k] * m_turn[k];
        fftwf_execute(m_fft->inverse);
        auto& out = m_str[c];
        if (out.size() < strEnd)
            out.resize(strEnd, 0.0f);
        float* y = &out[static_cast<std::size_t>(strStart - m_strBase)];
        for (std::size_t n = 0; n < m_size; ++n)
            y[n] += real[n] * m_window[n];
    }
    std::swap(m_mix, m_prevMix);
    std::swap(m_power, m_prevPower);
    m_prevCentre = centre;
    ++m_frame;
}

bool VocoderShifter::isAttack() {
    // The share of the bins with something to say whose power at least doubled since the
    // last frame; an attack is where that share is high and higher than just before.
    float loudest = 0.0f;
    for (std::size_t k = 1; k < m_bins; ++k)
        loudest = std::max(loudest, m_power[k]);
    m_loudest = loudest;
    const float floor = std::max(loudest * 1e-6f, 1e-12f);
    std::size_t rising = 0;
    std::size_t counted = 0;
    for (std::size_t k = 1; k < m_bins; ++k) {
        if (m_power[k] < floor && m_prevPower[k] < floor)
            continue;
        ++counted;
        if (m_power[k] > 2.0f * m_prevPower[k])
            ++rising;
    }
    const double rise = counted == 0 ? 0.0 : static_cast<double>(rising) / static_cast<double>(counted);
    const bool attack = rise > m_settings.attackFraction && rise > m_prevRise;
    m_prevRise = rise;
    return attack;
}

void VocoderShifter::lockPhases(std::int64_t hop, bool attack) {
    // Peaks: bins louder than their neighbours, and not lost 80 dB below the loudest (those
    // ride along with their neighbours' peaks).
    m_peaks.clear();
    const float audible = m_loudest * 1e-8f;
    for (std::size_t k = 2; k + 2 < m_bins; ++k) {
        const float p = m_power[k];
        if (p > audible && p > m_power[k - 1] && p >= m_power[k + 1])
            m_peaks.push_back(k);
    }
    if (hop <= 0 || m_peaks.empty()) {
        std::fill(m_turn.begin(), m_turn.end(), std::complex<float>{1.0f, 0.0f});
        std::fill(m_rotation.begin(), m_rotation.end(), 0.0);
        return;
    }
    // A peak's phase advances by its measured frequency times the stretched hop; the
    // rotation against the input's phase grows by the advance over the input's hop times
    // (stretched hop / input hop - 1).
    const double stretch = static_cast<double>(m_hop) / static_cast<double>(hop) - 1.0;
    const double binStep = kTwoPi * static_cast<double>(hop) / static_cast<double>(m_size);
    std::size_t regionStart = 0;
    for (std::size_t i = 0; i < m_peaks.size(); ++i) {
        const std::size_t p = m_peaks[i];
        // The region of a peak reaches to the quietest bin between it and the next peak.
        std::size_t regionEnd = m_bins;
        if (i + 1 < m_peaks.size()) {
            regionEnd = p + 1;
            for (std::size_t k = p + 1; k < m_peaks[i + 1]; ++k)
                if (m_power[k] < m_power[regionEnd])
                    regionEnd = k;
        }
        // At an attack the input's own phase is taken.
        double angle = 0.0;
        if (!(attack && p >= m_keepBins)) {
            const double expected = binStep * static_cast<double>(p);
            const double measured = std::arg(m_mix[p] * std::conj(m_prevMix[p]));
            const double advance = expected + wrap(measured - expected);
            angle = wrap(m_rotation[p] + advance * stretch);
        }
        const std::complex<float> turn{static_cast<float>(std::cos(angle)),
                                       static_cast<float>(std::sin(angle))};
        for (std::size_t k = regionStart; k < regionEnd; ++k) {
            m_rotation[k] = angle;
            m_turn[k] = turn;
        }
        regionStart = regionEnd;
    }
    // DC and the highest bin stay real.
    m_rotation[0] = m_rotation[m_bins - 1] = 0.0;
    m_turn[0] = m_turn[m_bins - 1] = {1.0f, 0.0f};
}

namespace {

// Reads `frames` output frames from the stretched signal at `ratio` times its rate: the hot
// loop of the resampler. Channels and taps are constants for the common case, so that one
// kernel row serves every channel and the sums unroll into a few vector operations.
struct StretchedRead {
    const float* const* channels; // per channel, stretched frame `base`
    std::int64_t base;
    std::int64_t first; // output frame of the first frame made
    double ratio;
    const SincTable* kernel;
};

template <std::size_t Chans, std::size_t Taps>
inline void readWith(const StretchedRead& read, std::size_t frames, float* out, std::size_t chans,
                     std::size_t taps) {
    if constexpr (Chans > 0)
        chans = Chans;
    if constexpr (Taps > 0)
        taps = Taps;
    const auto lead = static_cast<std::int64_t>(taps / 2) - 1;
    for (std::size_t j = 0; j < frames; ++j) {
        const double pos = static_cast<double>(read.first + static_cast<std::int64_t>(j)) * read.ratio;
        const double whole = std::floor(pos);
        const float* k = read.kernel->row(pos - whole);
        const auto at = static_cast<std::int64_t>(whole) - lead - read.base;
        for (std::size_t c = 0; c < chans; ++c) {
            const float* x = read.channels[c] + at;
            float acc = 0.0f;
            for (std::size_t t = 0; t < taps; ++t)
                acc += k[t] * x[t];
            out[j * chans + c] = acc;
        }
    }
}

SONAVEL_SHIFT_CLONES void readStretched(const StretchedRead& read, std::size_t frames, float* out,
                                        std::size_t chans) {
    const std::size_t taps = read.kernel->taps();
    if (chans == 2 && taps == kTaps)
        readWith<2, kTaps>(read, frames, out, chans, taps);
    else if (chans == 1 && taps == kTaps)
        readWith<1, kTaps>(read, frames, out, chans, taps);
    else
        readWith<0, 0>(read, frames, out, chans, taps);
}

} // namespace

void VocoderShifter::resample() {
    // The stretched signal is final below the next frame's reach; output frame n reads it
    // around n * ratio.
    const std::int64_t finalEnd =
        m_frame * static_cast<std::int64_t>(m_hop) - static_cast<std::int64_t>(m_size / 2);
    const auto taps = static_cast<std::int64_t>(m_kernel->taps());
    const std::int64_t lead = taps / 2 - 1;
    const auto lastWhole = finalEnd - taps + lead; // the last readable position's whole part
    auto end = static_cast<std::int64_t>(std::floor(static_cast<double>(lastWhole + 1) / m_ratio));
    while (end > m_outNext &&
           static_cast<std::int64_t>(std::floor(static_cast<double>(end - 1) * m_ratio)) > lastWhole)
        --end;
    while (static_cast<std::int64_t>(std::floor(static_cast<double>(end) * m_ratio)) <= lastWhole)
        ++end;
    if (end <= m_outNext)
        return;
    const auto frames = static_cast<std::size_t>(end - m_outNext);
    for (std::uint32_t c = 0; c < m_chans; ++c)
        m_channelsRead[c] = m_str[c].data();
    const std::size_t at = m_out.size();
    m_out.resize(at + frames * m_chans);
    readStretched(StretchedRead{m_channelsRead.data(), m_strBase, m_outNext, m_ratio, m_kernel.get()}, frames,
                  &m_out[at], m_chans);
    m_outNext = end;
}

void VocoderShifter::compact() {
    // Input before the next frame's window, and stretched signal before the next output's
    // kernel, are no longer read.
    const auto half = static_cast<std::int64_t>(m_size / 2);
    const std::int64_t inDrop = analysisCentre(m_frame) - half - 8 - m_inBase;
    if (inDrop >= kCompactFrames) {
        for (auto& channel : m_in)
            channel.erase(channel.begin(), channel.begin() + inDrop);
        m_inBase += inDrop;
    }
    const auto taps = static_cast<std::int64_t>(m_kernel->taps());
    const std::int64_t strDrop =
        static_cast<std::int64_t>(std::floor(static_cast<double>(m_outNext) * m_ratio)) - taps - 8 -
        m_strBase;
    if (strDrop >= kCompactFrames) {
        for (auto& channel : m_str)
            channel.erase(channel.begin(), channel.begin() + strDrop);
        m_strBase += strDrop;
    }
}

} // namespace sonavel::engine::shift

/*
 * Runs the feedback delay network frame by frame: the channels' mean passes the diffusers, then
 * each delay line is read, damped, mixed with the others and written back together with the new
 * input. Parameter records become glide targets at the start of a process() call, and the loop
 * gains are rebuilt at most once per kStep frames while the decay glides move. The fade decides
 * whether the network runs at all, and the end of a fade-out clears it, so the next start is from
 * silence.
 */
#include "engine/fx/Reverb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sonavel::engine {

namespace {
// Loop gains are recomputed every kStep frames while the time or the ratio glides.
constexpr std::size_t kStep = 32;
constexpr double kGlideSeconds = 0.03;
constexpr double kCrossoverHz = 4000.0;
// Line lengths at 44.1 kHz: mutually prime, 23 to 67 ms, so that echoes do not line up.
constexpr std::array<int, Reverb::kLines> kLineFrames = {1031, 1327, 1523, 1783, 2053, 2339, 2677, 2953};
constexpr std::array<int, 2> kDiffuserFrames = {223, 79};
// Rows of an 8x8 Hadamard matrix: the sign of line j in channel c's output.
constexpr std::array<std::uint8_t, 8> kSigns = {0x00, 0xAA, 0xCC, 0x96, 0xF0, 0xA5, 0xC3, 0x69};

// Converts a length at 44.1 kHz to the actual rate: 1031 frames become 1122 at 48 kHz. The floor
// of 1 prevents an empty buffer.
std::size_t scaled(int frames, double rate) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(frames * rate / 44100.0)));
}

std::size_t powerOfTwoAbove(std::size_t n) {
    std::size_t p = 1;
    while (p <= n)
        p <<= 1;
    return p;
}

float dbToGain(float db) {
    return db <= -96.0f ? 0.0f : std::pow(10.0f, db / 20.0f);
}

// std::clamp would let a NaN through, so takeParams() filters first; an infinity also yields the
// fallback, not the nearer limit.
float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
} // namespace

Reverb::Reverb(double sampleRate, std::uint32_t channels)
    : m_rate(sampleRate), m_channels(std::clamp<std::uint32_t>(channels, 1, WetFade::kMaxChannels)),
      m_fade(sampleRate) {
    for (std::size_t i = 0; i < kLines; ++i) {
        auto& line = m_lines[i];
        line.length = scaled(kLineFrames[i], sampleRate);
        line.buffer.assign(powerOfTwoAbove(line.length), 0.0f);
        line.mask = line.buffer.size() - 1;
    }
    for (std::size_t i = 0; i < m_diffusers.size(); ++i)
        m_diffusers[i].buffer.assign(scaled(kDiffuserFrames[i], sampleRate), 0.0f);
    // The 0.45 cap keeps the tangent's argument below pi/2 at low sample rates. At 44.1 kHz t is
    // about 0.293 and the coefficient about -0.55.
    const double t = std::tan(std::numbers::pi * std::min(kCrossoverHz, 0.45 * sampleRate) / sampleRate);
    m_allpassCoeff = static_cast<float>((t - 1.0) / (t + 1.0));
    m_inputGain.configure(kGlideSeconds, sampleRate, 1e-6f);
    m_mixGain.configure(kGlideSeconds, sampleRate, 1e-6f);
    // The two decay glides advance once per kStep frames, so they are configured with that lower
    // rate to keep their duration in seconds.
    m_log10Time.configure(kGlideSeconds, sampleRate / kStep, 1e-5f);
    m_log10Ratio.configure(kGlideSeconds, sampleRate / kStep, 1e-5f);
    m_live = m_control;
    m_inputGain.jump(dbToGain(m_live.inputGainDb));
    m_mixGain.jump(dbToGain(m_live.reverbMixDb));
    m_log10Time.jump(std::log10(m_live.reverbTimeMs));
    m_log10Ratio.jump(std::log10(m_live.highFreqRtRatio));
    updateLoopGains();
}

void Reverb::setParams(const ReverbParams& params) {
    m_control = params;
    m_handoff.publish(m_control);
}

void Reverb::takeParams() {
    if (!m_handoff.take(m_live))
        return;
    m_inputGain.setTarget(dbToGain(std::clamp(finiteOr(m_live.inputGainDb, 0.0f), -96.0f, 0.0f)));
    m_mixGain.setTarget(dbToGain(std::clamp(finiteOr(m_live.reverbMixDb, 0.0f), -96.0f, 0.0f)));
    m_log10Time.setTarget(std::log10(std::clamp(finiteOr(m_live.reverbTimeMs, 1000.0f), 0.001f, 3000.0f)));
    m_log10Ratio.setTarget(std::log10(std::clamp(finiteOr(m_live.highFreqRtRatio, 0.001f), 0.001f, 0.999f)));
    if (m_fresh) {
        for (Glide* g : {&m_inputGain, &m_mixGain, &m_log10Time, &m_log10Ratio})
            g->jump(g->target());
        updateLoopGains();
    }
}

// Sixty dB is a factor of 10^-3, hence the exponent. With 1 s at 44.1 kHz the 1031-frame line
// makes about 42.8 passes, so its low gain is about 0.851; a ratio of 0.5 halves the passes for
// the highs and gives about 0.724.
void Reverb::updateLoopGains() {
    const double seconds = std::pow(10.0, static_cast<double>(m_log10Time.value())) / 1000.0;
    const double ratio = std::pow(10.0, static_cast<double>(m_log10Ratio.value()));
    for (std::size_t i = 0; i < kLines; ++i) {
        // Each pass through line i lasts length/rate seconds and must lose its share of 60 dB.
        const double passes = seconds * m_rate / static_cast<double>(m_lines[i].length);
        m_shelves[i].lowGain = static_cast<float>(std::pow(10.0, -3.0 / passes));
        m_shelves[i].highGain = static_cast<float>(std::pow(10.0, -3.0 / (passes * ratio)));
    }
}

// Schroeder all-pass delayed by the whole buffer, so the oldest sample must be read before it is
// overwritten. With gain 0.6 an impulse of 1 gives -0.6 at once and 0.64 one buffer length later,
// while the magnitude response stays flat.
float Reverb::diffuse(Diffuser& d, float x) {
    const float delayed = d.buffer[d.pos];
    const float v = x + d.gain * delayed;
    d.buffer[d.pos] = v;
    if (++d.pos == d.buffer.size())
        d.pos = 0;
    return delayed - d.gain * v;
}

void Reverb::processWet(float* frames, std::size_t count) {
    if (m_fresh) {
        // The first input usually starts mid-signal: its feed rises from silence, or the tail
        // would echo that first step as a tick.
        const float target = m_inputGain.target();
        m_inputGain.jump(0.0f);
        m_inputGain.setTarget(target);
    }
    m_fresh = false;
    const float inScale = 1.0f / static_cast<float>(m_channels);
    constexpr float kSpread = 0.35355339f; // 1/sqrt(8): keeps the mixing matrix lossless
    for (std::size_t f = 0; f < count; ++f) {
        // The countdown lives across calls, so updates stay kStep frames apart whatever the block
        // sizes.
        if (m_untilUpdate == 0) {
            m_untilUpdate = kStep;
            if (!(m_log10Time.settled() && m_log10Ratio.settled())) {
                m_log10Time.next();
                m_log10Ratio.next();
                updateLoopGains();
            }
        }
        --m_untilUpdate;
        float* p = frames + f * m_channels;
        float in = 0.0f;
        for (std::uint32_t c = 0; c < m_channels; ++c)
            in += p[c];
        // The tiny offset keeps the decaying lines out of slow denormal arithmetic.
        in = in * inScale * m_inputGain.next() + 1e-18f;
        for (auto& d : m_diffusers)
            in = diffuse(d, in);

        std::array<float, kLines> out{};
        std::array<float, kLines> loop{};
        for (std::size_t i = 0; i < kLines; ++i) {
            auto& line = m_lines[i];
            // The subtraction may wrap below zero and the mask brings it back: pos 3, length 1122
            // and mask 2047 read slot 929.
            out[i] = line.buffer[(line.pos - line.length) & line.mask];
            // First-order shelf: lowGain at DC, highGain at Nyquist, from one all-pass.
            Shelf& s = m_shelves[i];
            // The all-pass has gain 1 at DC and -1 at Nyquist, so the blend below reduces to
            // lowGain and highGain there.
            const float ap = m_allpassCoeff * out[i] + s.x1 - m_allpassCoeff * s.y1;
            s.x1 = out[i];
            s.y1 = ap;
            loop[i] = 0.5f * ((s.lowGain + s.highGain) * out[i] + (s.lowGain - s.highGain) * ap);
        }
        // Fast Hadamard transform mixes every line into every other.
        for (std::size_t h = 1; h < kLines; h <<= 1) {
            for (std::size_t i = 0; i < kLines; i += h << 1) {
                for (std::size_t j = i; j < i + h; ++j) {
                    // Each butterfly doubles the energy of its pair; three rounds make a factor of
                    // 8, which kSpread takes out again at the write below.
                    const float a = loop[j];
                    const float b = loop[j + h];
                    loop[j] = a + b;
                    loop[j + h] = a - b;
                }
            }
        }
        for (std::size_t i = 0; i < kLines; ++i) {
            auto& line = m_lines[i];
            line.buffer[line.pos] = loop[i] * kSpread + in * kSpread;
            line.pos = (line.pos + 1) & line.mask;
        }
        const float mix = m_mixGain.next() * kSpread;
        // The outputs are taken before damping and mixing. A set bit i subtracts line i, so
        // channel 1 (0xAA) subtracts the odd-numbered lines.
        for (std::uint32_t c = 0; c < m_channels; ++c) {
            float wet = 0.0f;
            for (std::size_t i = 0; i < kLines; ++i)
                wet += (kSigns[c] >> i & 1u) ? -out[i] : out[i];
            p[c] += mix * wet;
        }
    }
}

void Reverb::process(float* frames, std::size_t frameCount) {
    // Runs even while the fade is idle, so records set while switched off are still picked up.
    takeParams();
    const bool ended =
        m_fade.run(frames, frameCount, m_channels, [this](float* p, std::size_t n) { processWet(p, n); });
    if (ended)
        reset();
}

// Write positions can stay where they are, since the buffers are zero throughout; the loop gains
// and glide values are kept too.
void Reverb::reset() {
    for (auto& line : m_lines)
        std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
    for (auto& d : m_diffusers)
        std::fill(d.buffer.begin(), d.buffer.end(), 0.0f);
    for (auto& s : m_shelves)
        s.x1 = s.y1 = 0.0f;
    m_fresh = true;
}

} // namespace sonavel::engine

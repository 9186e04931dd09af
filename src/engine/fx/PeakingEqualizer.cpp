/*
 * Runs the active bands one after another as second-order peaking filters, each working in place
 * on the output of the band before. setBand() stores a record and publishes the whole set;
 * process() takes it up in takeRecords(), which sets glide targets, and then hands processWet() to
 * m_fade. Gain, centre and width glide in steps of up to 16 frames, with the coefficients
 * recomputed at each step. Filter histories are kept per band and channel, so blocks join without
 * a break.
 */
#include "engine/fx/PeakingEqualizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sonavel::engine {

namespace {
// Coefficients are recomputed every kStep frames while a band glides.
constexpr std::size_t kStep = 16;
constexpr double kGlideSeconds = 0.03;

std::uint32_t channelBits(std::int32_t mask, std::uint32_t channels) {
    // Shifting a 32-bit value by 32 is undefined, hence the separate case.
    const std::uint32_t all = channels >= 32 ? ~0u : (1u << channels) - 1u;
    return static_cast<std::uint32_t>(mask) & all;
}
} // namespace

PeakingEqualizer::PeakingEqualizer(double sampleRate, std::uint32_t channels)
    : m_rate(sampleRate), m_channels(std::clamp<std::uint32_t>(channels, 1, WetFade::kMaxChannels)),
      m_fade(sampleRate) {
    // The glides advance once per step, not per frame: 3000 times a second at 48000 Hz.
    const double updates = sampleRate / static_cast<double>(kStep);
    for (auto& b : m_bands) {
        b.gainDb.configure(kGlideSeconds, updates, 0.001f);
        b.log2Center.configure(kGlideSeconds, updates, 0.0001f);
        b.width.configure(kGlideSeconds, updates, 0.0001f);
    }
}

bool PeakingEqualizer::setBand(const PeakingBand& band) {
    if (band.band < 0 || band.band >= kMaxBands)
        return false;
    const auto i = static_cast<std::size_t>(band.band);
    m_control.bands[i] = band;
    m_control.used[i] = true;
    m_handoff.publish(m_control);
    return true;
}

std::optional<PeakingBand> PeakingEqualizer::band(int index) const {
    if (index < 0 || index >= kMaxBands || !m_control.used[static_cast<std::size_t>(index)])
        return std::nullopt;
    return m_control.bands[static_cast<std::size_t>(index)];
}

void PeakingEqualizer::takeRecords() {
    if (!m_handoff.take(m_incoming))
        return;
    // Capping the centre at 0.49 of the rate (23520 Hz at 48000) keeps w0 below pi, so the sine
    // that updateCoefficients() divides by stays above zero.
    const float nyquistLog = static_cast<float>(std::log2(0.49 * m_rate));
    for (std::size_t i = 0; i < m_bands.size(); ++i) {
        if (!m_incoming.used[i])
            continue;
        const PeakingBand& r = m_incoming.bands[i];
        BandState& s = m_bands[i];
        // Written as a negation so that a NaN bandwidth also falls back to Q.
        const bool useQ = !(r.bandwidth > 0.0f);
        const float width = useQ ? std::clamp(std::isfinite(r.q) ? r.q : 1.0f, 0.01f, 100.0f)
                                 : std::clamp(r.bandwidth, 0.01f, 8.0f);
        const float center = std::isfinite(r.centerHz) ? std::max(r.centerHz, 1.0f) : 1000.0f;
        const float logCenter = std::min(std::log2(center), nyquistLog);
        const float gain = std::isfinite(r.gainDb) ? std::clamp(r.gainDb, -60.0f, 60.0f) : 0.0f;
        s.mask = channelBits(r.channelMask, m_channels);
        if (!s.active || useQ != s.useQ) {
            // A new band (or a switch between Q and bandwidth) takes its shape at once and
            // glides in from the gain it had (0 dB for a new band).
            if (!s.active)
                s.gainDb.jump(0.0f);
            // width holds either a Q or a number of octaves, so after a switch of kind a glide
            // between the two would have no meaning.
            s.log2Center.jump(logCenter);
            s.width.jump(width);
            s.useQ = useQ;
            s.active = true;
        }
        s.gainDb.setTarget(gain);
        s.log2Center.setTarget(logCenter);
        s.width.setTarget(width);
        // Needed even when nothing has to glide: processWet() skips the update for settled bands,
        // and a new band at 0 dB would otherwise run without computed coefficients.
        updateCoefficients(s);
    }
}

void PeakingEqualizer::updateCoefficients(BandState& s) const {
    // Half the gain in dB, as a factor: 6 dB gives about 1.41, and the response at the centre is
    // its square, about 2. At 0 dB it is 1, numerator and denominator match, and the signal passes
    // unchanged.
    const double a = std::pow(10.0, static_cast<double>(s.gainDb.value()) / 40.0);
    const double w0 = 2.0 * std::numbers::pi * std::exp2(static_cast<double>(s.log2Center.value())) / m_rate;
    const double sinW = std::sin(w0);
    const double cosW = std::cos(w0);
    const double width = s.width.value();
    // Both forms yield the same kind of value: at 1000 Hz and a rate of 48000, Q 1 gives about
    // 0.065 and one octave about 0.046, the same as a Q of about 1.41.
    const double alpha =
        s.useQ ? sinW / (2.0 * width) : sinW * std::sinh(std::numbers::ln2 / 2.0 * width * w0 / sinW);
    const double a0 = 1.0 + alpha / a;
    s.coeffs.b0 = static_cast<float>((1.0 + alpha * a) / a0);
    s.coeffs.b1 = static_cast<float>(-2.0 * cosW / a0);
    s.coeffs.b2 = static_cast<float>((1.0 - alpha * a) / a0);
    s.coeffs.a1 = static_cast<float>(-2.0 * cosW / a0);
    s.coeffs.a2 = static_cast<float>((1.0 - alpha / a) / a0);
}

void PeakingEqualizer::filterBand(BandState& s, float* frames, std::size_t count) {
    const Coeffs k = s.coeffs;
    for (std::uint32_t c = 0; c < m_channels; ++c) {
        if ((s.mask & (1u << c)) == 0)
            continue;
        // Worked on as a local copy and stored back after the loop, so the next step continues
        // from the last two inputs and outputs.
        History h = s.history[c];
        float* p = frames + c;
        for (std::size_t f = 0; f < count; ++f, p += m_channels) {
            const float x = *p;
            const float y = k.b0 * x + k.b1 * h.x1 + k.b2 * h.x2 - k.a1 * h.y1 - k.a2 * h.y2;
            h.x2 = h.x1;
            h.x1 = x;
            h.y2 = h.y1;
            h.y1 = y;
            *p = y;
        }
        // Keep denormals out of the feedback path once the input falls silent.
        if (std::fabs(h.y1) < 1e-20f && std::fabs(h.y2) < 1e-20f)
            h.y1 = h.y2 = 0.0f;
        s.history[c] = h;
    }
}

void PeakingEqualizer::processWet(float* frames, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
        // A block of 40 frames runs as 16, 16 and 8; the short last step still advances the glides
        // by a full update.
        const std::size_t n = std::min(kStep, count - done);
        float* p = frames + done * m_channels;
        done += n;
        for (auto& s : m_bands) {
            if (!s.active)
                continue;
            // Settled bands keep their coefficients and avoid the costly sine, cosine and power
            // calls.
            if (!(s.gainDb.settled() && s.log2Center.settled() && s.width.settled())) {
                s.gainDb.next();
                s.log2Center.next();
                s.width.next();
                updateCoefficients(s);
            }
            filterBand(s, p, n);
        }
    }
}

void PeakingEqualizer::process(float* frames, std::size_t frameCount) {
    takeRecords();
    const bool ended =
        m_fade.run(frames, frameCount, m_channels, [this](float* p, std::size_t n) { processWet(p, n); });
    if (ended)
        reset();
}

// Only the sample histories are cleared; glides and coefficients stay, so the curve is still in
// place when audio resumes.
void PeakingEqualizer::reset() {
    for (auto& s : m_bands)
        s.history.fill(History{});
}

} // namespace sonavel::engine

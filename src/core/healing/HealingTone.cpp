// The healing tone: a fundamental with gentle low harmonics, a quiet slightly detuned
// second voice for a slow shimmer, a soft drone an octave below, a slow breathing swell and
// a slow stereo sway. Every component completes a whole number of cycles over the file, so
// the last sample runs into the first exactly as inside the file and the loop has no seam.

#include "core/healing/HealingTone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <system_error>
#include <vector>

namespace sonavel::core {

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kChannels = 2;
constexpr std::int64_t kSeconds = 40;
constexpr std::int64_t kFrames = kSeconds * kRate;
constexpr double kPeak = 0.5; // about -6 dBFS

// One sine component, given as a frequency multiple of the fundamental plus an offset in Hz.
struct Partial {
    double multiple;
    double offsetHz;
    double gain;
    bool swaying;   // follows the stereo sway (otherwise centred)
    bool breathing; // follows the breathing swell (otherwise steady)
};

constexpr std::array<Partial, 5> kPartials{{
    {1.0, 0.0, 1.00, true, true},   // fundamental
    {1.0, 0.2, 0.18, false, true},  // detuned voice: a slow 0.2 Hz shimmer against the fundamental
    {2.0, 0.0, 0.20, true, true},   // octave
    {3.0, 0.0, 0.06, true, true},   // twelfth, barely there
    {0.5, 0.0, 0.28, false, false}, // drone an octave below
}};

// Slow modulations, in whole cycles over the file: a 10 s breath and a 20 s sway.
constexpr std::int64_t kBreathCycles = kSeconds / 10;
constexpr std::int64_t kSwayCycles = kSeconds / 20;
constexpr double kBreathDepth = 0.2;
constexpr double kSwayDepth = 0.3; // radians around the centre of an equal-power pan

// sin and cos of 2*pi*cycles*frame/kFrames, computed from an exact integer phase, so it repeats exactly.
double loopSine(std::int64_t cycles, std::int64_t frame) {
    const std::int64_t phase = (cycles * frame) % kFrames;
    return std::sin(2.0 * std::numbers::pi * static_cast<double>(phase) / static_cast<double>(kFrames));
}

double loopCosine(std::int64_t cycles, std::int64_t frame) {
    const std::int64_t phase = (cycles * frame) % kFrames;
    return std::cos(2.0 * std::numbers::pi * static_cast<double>(phase) / static_cast<double>(kFrames));
}

std::vector<float> synthesise(double frequencyHz) {
    std::array<std::int64_t, kPartials.size()> cycles{};
    for (std::size_t p = 0; p < kPartials.size(); ++p) {
        const double hz = kPartials[p].multiple * frequencyHz + kPartials[p].offsetHz;
        cycles[p] = std::llround(hz * static_cast<double>(kSeconds));
    }

    std::vector<float> out(static_cast<std::size_t>(kFrames * kChannels));
    for (std::int64_t n = 0; n < kFrames; ++n) {
        // Breath starts at its low point: the tone swells in gently.
        const double breath = 1.0 - kBreathDepth * 0.5 * (1.0 + loopCosine(kBreathCycles, n));
        const double pan = std::numbers::pi / 4.0 + kSwayDepth * loopSine(kSwayCycles, n);
        const double swayLeft = std::cos(pan) * std::numbers::sqrt2;
        const double swayRight = std::sin(pan) * std::numbers::sqrt2;
        double left = 0.0;
        double right = 0.0;
        for (std::size_t p = 0; p < kPartials.size(); ++p) {
            const Partial& part = kPartials[p];
            double v = part.gain * loopSine(cycles[p], n);
            if (part.breathing) {
                v *= breath;
            }
            left += part.swaying ? v * swayLeft : v;
            right += part.swaying ? v * swayRight : v;
        }
        out[static_cast<std::size_t>(n * 2)] = static_cast<float>(left);
        out[static_cast<std::size_t>(n * 2 + 1)] = static_cast<float>(right);
    }
    return out;
}

void putLe(std::vector<char>& buf, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        buf.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

std::vector<char> encodeWav(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    const double scale = peak > 0.0f ? kPeak * 32767.0 / peak : 0.0;

    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<char> buf;
    buf.reserve(44 + dataBytes);
    buf.insert(buf.end(), {'R', 'I', 'F', 'F'});
    putLe(buf, 36 + dataBytes, 4);
    buf.insert(buf.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(buf, 16, 4);
    putLe(buf, 1, 2); // PCM
    putLe(buf, kChannels, 2);
    putLe(buf, kRate, 4);
    putLe(buf, kRate * kChannels * 2, 4);
    putLe(buf, kChannels * 2, 2);
    putLe(buf, 16, 2);
    buf.insert(buf.end(), {'d', 'a', 't', 'a'});
    putLe(buf, dataBytes, 4);
    for (float s : samples) {
        const auto q = static_cast<std::int16_t>(std::lround(static_cast<double>(s) * scale));
        putLe(buf, static_cast<std::uint16_t>(q), 2);
    }
    return buf;
}

} // namespace

bool writeHealingTone(const std::string& path, double frequencyHz) {
    if (path.empty() || !std::isfinite(frequencyHz) || frequencyHz < kHealingToneMinHz ||
        frequencyHz > kHealingToneMaxHz) {
        return false;
    }
    const std::vector<char> wav = encodeWav(synthesise(frequencyHz));

    const std::filesystem::path target(path);
    std::filesystem::path temp = target;
    temp += ".writing";
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out.write(wav.data(), static_cast<std::streamsize>(wav.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace sonavel::core

#include "engine/Fft32768.h"

#include "engine/FftwPlanner.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

namespace sonavel::engine {

namespace {

struct FftwFree {
    void operator()(void* p) const { fftwf_free(p); }
};

struct Plan {
    fftwf_plan plan = nullptr;
    std::array<float, Fft32768::kSize> window{};
};

// The plan (made once, for arrays from fftwf_malloc, which all share its alignment) and the
// Hann window. FFTW's planner is not thread-safe, executing a plan with new arrays is.
const Plan* sharedPlan() {
    static Plan plan;
    static bool made = false;
    std::lock_guard lock(fftwPlannerMutex());
    if (!made) {
        std::unique_ptr<float, FftwFree> in(fftwf_alloc_real(Fft32768::kSize));
        std::unique_ptr<fftwf_complex, FftwFree> out(fftwf_alloc_complex(Fft32768::kBins + 1));
        if (!in || !out)
            return nullptr;
        plan.plan =
            fftwf_plan_dft_r2c_1d(static_cast<int>(Fft32768::kSize), in.get(), out.get(), FFTW_ESTIMATE);
        if (!plan.plan)
            return nullptr;
        for (std::size_t n = 0; n < Fft32768::kSize; ++n)
            plan.window[n] = static_cast<float>(
                0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / Fft32768::kSize));
        made = true;
    }
    return &plan;
}

} // namespace

bool Fft32768::analyse(const float* interleaved, std::size_t frames, std::uint32_t chans, float* magnitudes) {
    const Plan* plan = sharedPlan();
    if (!plan || chans == 0)
        return false;
    // Each analysing thread keeps its own aligned buffers: allocating 384 KiB per block
    // used to cost more than the transform itself.
    struct Buffers {
        std::unique_ptr<float, FftwFree> in{fftwf_alloc_real(kSize)};
        std::unique_ptr<fftwf_complex, FftwFree> out{fftwf_alloc_complex(kBins + 1)};
    };
    thread_local Buffers buffers;
    auto& in = buffers.in;
    auto& out = buffers.out;
    if (!in || !out)
        return false;
    frames = std::min(frames, kSize);
    const float mix = 1.0f / static_cast<float>(chans);
    for (std::size_t n = 0; n < frames; ++n) {
        float sum = 0.0f;
        for (std::uint32_t c = 0; c < chans; ++c)
            sum += interleaved[n * chans + c];
        in.get()[n] = sum * mix * plan->window[n];
    }
    std::fill(in.get() + frames, in.get() + kSize, 0.0f);
    fftwf_execute_dft_r2c(plan->plan, in.get(), out.get());
    const float scale = 2.0f / static_cast<float>(kSize);
    for (std::size_t k = 0; k < kBins; ++k) {
        const float re = out.get()[k][0];
        const float im = out.get()[k][1];
        magnitudes[k] = std::sqrt(re * re + im * im) * scale;
    }
    return true;
}

} // namespace sonavel::engine

/*
 * Adapts the Shifter interface to SoundTouch: the constructor fixes format, windows and pitch,
 * then put feeds the processor and receive drains it, with all buffering left inside the library.
 */
#include "engine/shift/SoundTouchShifter.h"

#include <soundtouch/SoundTouch.h>

namespace sonavel::engine::shift {

SoundTouchShifter::SoundTouchShifter(double ratio, std::uint32_t sampleRate, std::uint32_t channels)
    : m_processor(std::make_unique<soundtouch::SoundTouch>()) {
    m_processor->setSampleRate(sampleRate);
    m_processor->setChannels(channels);
    // Windows of 60/25/12 ms with a 128-tap anti-alias filter measured best among SoundTouch's
    // settings on synthetic music and keep its bursts short.
    m_processor->setSetting(SETTING_SEQUENCE_MS, 60);
    m_processor->setSetting(SETTING_SEEKWINDOW_MS, 25);
    m_processor->setSetting(SETTING_OVERLAP_MS, 12);
    // Zero turns the quick search off, so overlap positions are searched in full at more CPU cost.
    m_processor->setSetting(SETTING_USE_QUICKSEEK, 0);
    m_processor->setSetting(SETTING_AA_FILTER_LENGTH, 128);
    m_processor->setPitch(ratio);
}

// Defined here because the header only forward-declares SoundTouch, and unique_ptr needs the
// complete type to delete it.
SoundTouchShifter::~SoundTouchShifter() = default;

void SoundTouchShifter::put(const float* interleaved, std::size_t frames) {
    if (frames > 0)
        m_processor->putSamples(interleaved, static_cast<unsigned>(frames));
}

std::size_t SoundTouchShifter::available() const {
    return m_processor->numSamples();
}

std::size_t SoundTouchShifter::receive(float* interleaved, std::size_t maxFrames) {
    return m_processor->receiveSamples(interleaved, static_cast<unsigned>(maxFrames));
}

} // namespace sonavel::engine::shift

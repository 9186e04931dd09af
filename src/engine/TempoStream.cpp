/*
 * Pulls audio from a source channel and, once a tempo or pitch change has been set, runs it
 * through SoundTouch. The setters create and configure the processor, reads feed it in blocks
 * until enough output has come out, and a seek empties it. Reads and seeks share the end-of-source
 * flag: a read sets it, a successful seek clears it.
 */
#include "engine/TempoStream.h"

#include <soundtouch/SoundTouch.h>

#include <cmath>

namespace sonavel::engine {

namespace {
constexpr std::size_t kFeedFrames = 1024;
}

TempoStream::TempoStream(Handle handle, std::shared_ptr<Channel> source, std::uint32_t flags)
    : Channel(handle, source->format(), flags), m_source(std::move(source)) {}

TempoStream::~TempoStream() = default;

std::int64_t TempoStream::lengthFrames() const {
    std::lock_guard lock(m_source->mutex());
    return m_source->lengthFrames();
}

std::int64_t TempoStream::positionFrames() const {
    std::lock_guard lock(m_source->mutex());
    return m_source->positionFrames();
}

std::uint32_t TempoStream::origBits() const {
    return m_source->origBits();
}

bool TempoStream::setTempoPercent(float percent) {
    // NaN would slip past both range comparisons, so the finite check has to refuse it.
    if (!std::isfinite(percent) || percent < -95.0f || percent > 5000.0f)
        return false;
    m_tempoPercent = percent;
    applySettings();
    return true;
}

bool TempoStream::setPitchSemitones(float semitones) {
    if (!std::isfinite(semitones) || std::fabs(semitones) > 60.0f)
        return false;
    m_pitchSemitones = semitones;
    applySettings();
    return true;
}

void TempoStream::applySettings() {
    // Once created, the processor stays even when both settings return to zero, so audio it still
    // holds is not dropped.
    if (!m_processor) {
        if (m_tempoPercent == 0.0f && m_pitchSemitones == 0.0f)
            return;
        m_processor = std::make_unique<soundtouch::SoundTouch>();
        m_processor->setSampleRate(format().freq);
        m_processor->setChannels(format().chans);
    }
    m_processor->setTempoChange(m_tempoPercent);
    m_processor->setPitchSemiTones(m_pitchSemitones);
}

std::size_t TempoStream::readSource(float* out, std::size_t frames) {
    if (!m_processor) {
        const std::size_t got = m_source->readKeepingSyncs(out, frames);
        if (got < frames && m_source->lastReadStarved())
            markStarved();
        return got;
    }
    const std::uint32_t chans = format().chans;
    std::size_t got = 0;
    while (got < frames) {
        got += m_processor->receiveSamples(out + got * chans, static_cast<unsigned>(frames - got));
        // With the source ended, the loop goes on draining the flushed remainder and stops short
        // only when none is left.
        if (got >= frames || (m_sourceEnded && m_processor->numSamples() == 0))
            break;
        if (m_sourceEnded)
            continue;
        m_in.resize(kFeedFrames * chans);
        const std::size_t n = m_source->readKeepingSyncs(m_in.data(), kFeedFrames);
        if (n > 0)
            m_processor->putSamples(m_in.data(), static_cast<unsigned>(n));
        // Must come before the end check: taken for the end, a late source would be flushed and
        // not read again until a seek.
        if (n < kFeedFrames && m_source->lastReadStarved()) {
            markStarved(); // the source is behind, not at its end
            break;
        }
        if (n < kFeedFrames) {
            m_sourceEnded = true;
            m_processor->flush();
        }
    }
    return got;
}

bool TempoStream::seekSource(std::int64_t frame) {
    {
        std::lock_guard lock(m_source->mutex());
        if (!m_source->setPositionLocked(frame))
            return false;
    }
    // Drops audio buffered from the old position; a refused seek has already returned and leaves
    // it in place.
    if (m_processor)
        m_processor->clear();
    m_sourceEnded = false;
    return true;
}

} // namespace sonavel::engine

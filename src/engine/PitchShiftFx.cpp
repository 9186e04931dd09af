#include "engine/PitchShiftFx.h"

#include <algorithm>
#include <cmath>

namespace sonavel::engine {

namespace {
constexpr std::size_t kFlushChunkFrames = 4096;
constexpr int kFlushGuard = 1000; // chunks; a shifter that never yields must not hang us
} // namespace

PitchShiftFx::PitchShiftFx(Handle handle, int priority, std::uint32_t freq, std::uint32_t chans,
                           bool joinsMidStream)
    : EffectStage(handle, priority, FxType::PitchShift), m_freq(freq), m_chans(chans),
      m_joinsMidStream(joinsMidStream) {}

PitchShiftFx::~PitchShiftFx() = default;

bool PitchShiftFx::setParameters(const PitchShiftParams& params) {
    if (!std::isfinite(params.semitones) || std::fabs(params.semitones) > 60.0f ||
        !std::isfinite(params.pitchFactor) || params.pitchFactor < 0.0f || params.pitchFactor > 8.0f)
        return false;
    m_params = params;
    const double after = ratio();
    if (m_fading)
        return true; // a crossfade is under way: the new shift follows when it ends
    if (after == m_current.ratio)
        return true;
    if (!m_current.shifter && m_framesIn == 0 && !m_joinsMidStream) {
        m_current = Lane{makeShifter(after), {}, 0, after}; // nothing passed yet: start shifted
        return true;
    }
    startCrossfade();
    return true;
}

void PitchShiftFx::startCrossfade() {
    // A fresh shifter starts at the first frame not yet handed on, fed from the copy of the
    // input since then, and the output crossfades to it.
    if (!m_current.shifter && m_current.out.empty())
        m_current.start = m_framesOut; // a dry lane passing blocks straight through holds nothing
    m_fading = std::make_unique<Lane>(std::move(m_current));
    m_current = Lane{makeShifter(ratio()), {}, m_framesOut, ratio()};
    if (m_current.shifter)
        m_current.shifter->prime(m_history.data(), m_history.size() / m_chans);
    const std::size_t pendingInput = static_cast<std::size_t>(m_framesIn - m_framesOut);
    if (m_tail.size() >= pendingInput * m_chans)
        feed(m_current, m_tail.data() + (m_tail.size() - pendingInput * m_chans), pendingInput);
    else
        m_current.start = m_framesIn; // no copy of the input (cannot happen): start at the input
    m_fadeStart = m_current.start;
}

ErrorCode PitchShiftFx::setRecord(const AnyFxRecord& record) {
    const auto* params = std::get_if<PitchShiftParams>(&record);
    if (!params)
        return ErrorCode::IllegalType;
    return setParameters(*params) ? ErrorCode::Ok : ErrorCode::IllegalParam;
}

ErrorCode PitchShiftFx::getRecord(AnyFxRecord& record) const {
    auto* params = std::get_if<PitchShiftParams>(&record);
    if (!params)
        return ErrorCode::IllegalType;
    *params = m_params;
    return ErrorCode::Ok;
}

double PitchShiftFx::ratio() const {
    const double factor = m_params.pitchFactor > 0.0f ? m_params.pitchFactor : 1.0;
    return factor * std::pow(2.0, static_cast<double>(m_params.semitones) / 12.0);
}

std::unique_ptr<shift::Shifter> PitchShiftFx::makeShifter(double r) const {
    if (std::fabs(r - 1.0) < 1e-9)
        return nullptr; // neutral: the dry signal, untouched
    return shift::makeShifter(r, m_freq, m_chans);
}

std::int64_t PitchShiftFx::holdFrames() const {
    std::int64_t burst = 0;
    for (const Lane* lane : {static_cast<const Lane*>(&m_current), static_cast<const Lane*>(m_fading.get())})
        if (lane && lane->shifter)
            burst = std::max(burst, static_cast<std::int64_t>(lane->shifter->maxBurstFrames()));
    return std::max(kHoldFrames, burst + 256);
}

void PitchShiftFx::reset() {
    m_joinsMidStream = false; // after a seek or restart the stream starts afresh
    m_fading.reset();
    m_current = Lane{makeShifter(ratio()), {}, 0, ratio()};
    m_framesIn = 0;
    m_framesOut = 0;
    m_tail.clear();
    m_history.clear();
}

void PitchShiftFx::keepHistory(const float* frames, std::size_t count) {
    const std::size_t limit = kHistoryFrames * m_chans;
    const std::size_t n = std::min(count * m_chans, limit);
    const std::size_t excess = m_history.size() + n > limit ? m_history.size() + n - limit : 0;
    m_history.erase(m_history.begin(), m_history.begin() + static_cast<long>(excess));
    m_history.insert(m_history.end(), frames + (count * m_chans - n), frames + count * m_chans);
}

bool PitchShiftFx::idle() const {
    return !m_current.shifter && !m_fading && m_current.out.empty();
}

bool PitchShiftFx::retire() {
    if (idle())
        return true;
    // Fade back to the dry signal first: leaving at once would skip what the shifter holds.
    PitchShiftParams neutral = m_params;
    neutral.pitchFactor = 0.0f;
    neutral.semitones = 0.0f;
    setParameters(neutral);
    return false;
}

std::int64_t PitchShiftFx::laneEnd(const Lane& lane) const {
    return lane.start + static_cast<std::int64_t>((lane.out.size() - lane.head) / m_chans);
}

void PitchShiftFx::feed(Lane& lane, const float* in, std::size_t frames) {
    if (!lane.shifter) {
        lane.out.insert(lane.out.end(), in, in + frames * m_chans);
        return;
    }
    if (frames > 0)
        lane.shifter->put(in, frames);
    for (;;) {
        const std::size_t ready = lane.shifter->available();
        if (ready == 0)
            break;
        m_recv.resize(ready * m_chans);
        const std::size_t got = lane.shifter->receive(m_recv.data(), ready);
        if (got == 0)
            break;
        lane.out.insert(lane.out.end(), m_recv.begin(), m_recv.begin() + static_cast<long>(got * m_chans));
    }
}

void PitchShiftFx::flushTo(Lane& lane, std::int64_t frame) {
    // Push silence through until the tail of the real input has come out.
    const std::vector<float> silence(kFlushChunkFrames * m_chans, 0.0f);
    for (int guard = 0; laneEnd(lane) < frame && guard < kFlushGuard; ++guard)
        feed(lane, silence.data(), kFlushChunkFrames);
    if (laneEnd(lane) < frame) // pad if the shifter fell short
        lane.out.resize(lane.head + static_cast<std::size_t>(frame - lane.start) * m_chans, 0.0f);
}

void PitchShiftFx::process(std::vector<float>& block, std::uint32_t chans, bool final) {
    if (chans != m_chans || chans == 0)
        return;
    const auto frames = block.size() / chans;
    m_framesIn += static_cast<std::int64_t>(frames);
    if (!m_current.shifter && !m_fading && m_current.out.empty()) {
        m_framesOut += static_cast<std::int64_t>(frames); // dry: the block stays as it is
        m_tail.clear();
        keepHistory(block.data(), frames);
        return;
    }
    m_tail.insert(m_tail.end(), block.begin(), block.end());
    feed(m_current, block.data(), frames);
    if (m_fading)
        feed(*m_fading, block.data(), frames);
    if (final) {
        flushTo(m_current, m_framesIn);
        if (m_fading)
            flushTo(*m_fading, m_framesIn);
    }
    emit(block, final);
}

namespace {
constexpr std::size_t kCompactFloats = 32768;
}

void PitchShiftFx::emit(std::vector<float>& block, bool final) {
    block.clear();
    const std::int64_t fadeEnd = m_fadeStart + kCrossfadeFrames;
    // Output never runs ahead of the input: the total stays equal to it. Until the end, keep
    // kHoldFrames of shifted output back so that bursts leave evenly.
    std::int64_t limit = m_framesIn;
    if (!final && (m_current.shifter || m_fading)) {
        std::int64_t ready = laneEnd(m_current);
        if (m_fading)
            ready = std::min(ready, std::max(laneEnd(*m_fading), fadeEnd));
        limit = std::min(limit, ready - holdFrames());
    }
    if (!m_fading && m_current.start <= m_framesOut) {
        // Steady state: the current lane's frames as they are.
        const std::int64_t end = std::min(limit, laneEnd(m_current));
        if (end > m_framesOut) {
            const auto from =
                m_current.out.begin() +
                static_cast<long>(m_current.head +
                                  static_cast<std::size_t>(m_framesOut - m_current.start) * m_chans);
            block.assign(from, from + static_cast<long>((end - m_framesOut) * m_chans));
            m_framesOut = end;
        }
        limit = m_framesOut;
    }
    for (std::int64_t i = m_framesOut; i < limit; ++i) {
        const bool fading = m_fading && i < fadeEnd;
        if (fading && i >= laneEnd(*m_fading))
            break;
        if ((!fading || i >= m_fadeStart) && i >= laneEnd(m_current))
            break;
        const float w = !fading           ? 1.0f
                        : i < m_fadeStart ? 0.0f
                                          : static_cast<float>(i - m_fadeStart + 1) /
                                                static_cast<float>(kCrossfadeFrames + 1);
        for (std::uint32_t c = 0; c < m_chans; ++c) {
            float v = 0.0f;
            if (w > 0.0f)
                v += w *
                     m_current
                         .out[m_current.head + static_cast<std::size_t>(i - m_current.start) * m_chans + c];
            if (fading)
                v += (1.0f - w) *
                     m_fading
                         ->out[m_fading->head + static_cast<std::size_t>(i - m_fading->start) * m_chans + c];
            block.push_back(v);
        }
        m_framesOut = i + 1;
    }
    // Drop what has been handed on.
    const auto dropBefore = [this](Lane& lane) {
        const std::int64_t n =
            std::clamp<std::int64_t>(m_framesOut - lane.start, 0, laneEnd(lane) - lane.start);
        lane.head += static_cast<std::size_t>(n) * m_chans;
        lane.start += n;
        if (lane.head == lane.out.size()) {
            lane.out.clear(); // keeps its capacity
            lane.head = 0;
        } else if (lane.head >= kCompactFloats && lane.head * 2 >= lane.out.size()) {
            // Move the rest down once the handed-on part outweighs it: amortised, rarely.
            lane.out.erase(lane.out.begin(), lane.out.begin() + static_cast<long>(lane.head));
            lane.head = 0;
        }
    };
    dropBefore(m_current);
    const std::size_t keep = static_cast<std::size_t>(m_framesIn - m_framesOut) * m_chans;
    if (m_tail.size() > keep) {
        const std::size_t handedOn = m_tail.size() - keep;
        keepHistory(m_tail.data(), handedOn / m_chans);
        m_tail.erase(m_tail.begin(), m_tail.begin() + static_cast<long>(handedOn));
    }
    if (m_fading) {
        dropBefore(*m_fading);
        if (m_framesOut >= fadeEnd) {
            m_fading.reset();
            if (m_current.ratio != ratio())
                startCrossfade(); // the shift changed again during the crossfade
        }
    }
}

} // namespace sonavel::engine

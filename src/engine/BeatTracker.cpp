/*
 * Gathers mono samples into hops of 512, runs aubio's tempo tracker on each full hop and keeps the
 * times at which it reports a beat. bpm() works from those times alone, so it can be read between
 * feeds and covers everything fed so far. A remainder shorter than a hop waits in m_pending for
 * the next feed().
 */
#include "engine/BeatTracker.h"

#include <aubio/aubio.h>

#include <algorithm>

namespace sonavel::engine {

namespace {
constexpr uint_t kWindow = 1024;
constexpr uint_t kHop = 512;
} // namespace

struct BeatTracker::Aubio {
    aubio_tempo_t* tempo = nullptr;
    fvec_t* in = nullptr;
    fvec_t* out = nullptr;
    ~Aubio() {
        if (tempo)
            del_aubio_tempo(tempo);
        if (in)
            del_fvec(in);
        if (out)
            del_fvec(out);
    }
};

BeatTracker::BeatTracker(unsigned sampleRate) : m_aubio(std::make_unique<Aubio>()) {
    m_aubio->tempo = new_aubio_tempo("default", kWindow, kHop, sampleRate);
    m_aubio->in = new_fvec(kHop);
    m_aubio->out = new_fvec(1);
    m_pending.reserve(kHop);
}

BeatTracker::~BeatTracker() = default;

void BeatTracker::feed(const float* mono, std::size_t count) {
    // If aubio could not create one of its objects, samples are ignored and bpm() stays 0.
    if (!m_aubio->tempo || !m_aubio->in || !m_aubio->out)
        return;
    for (std::size_t i = 0; i < count; ++i) {
        m_pending.push_back(mono[i]);
        if (m_pending.size() < kHop)
            continue;
        std::copy(m_pending.begin(), m_pending.end(), m_aubio->in->data);
        m_pending.clear();
        aubio_tempo_do(m_aubio->tempo, m_aubio->in, m_aubio->out);
        if (m_aubio->out->data[0] != 0)
            m_beats.push_back(aubio_tempo_get_last_s(m_aubio->tempo));
    }
}

double BeatTracker::bpm() const {
    if (m_beats.size() < 4)
        return 0.0;
    std::vector<double> gaps;
    gaps.reserve(m_beats.size() - 1);
    for (std::size_t i = 1; i < m_beats.size(); ++i)
        if (m_beats[i] > m_beats[i - 1])
            gaps.push_back(m_beats[i] - m_beats[i - 1]);
    if (gaps.size() < 3)
        return 0.0;
    // With an even number of gaps this is the upper of the two middle ones.
    auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
    std::nth_element(gaps.begin(), middle, gaps.end());
    const double median = *middle;
    // Beats land on whole hops (11.6 ms at 44.1 kHz), so single gaps jitter by a hop: the mean
    // of the gaps near the median is the steady beat, free of missed or doubled beats.
    double sum = 0.0;
    int used = 0;
    // Gaps of 0.5, 0.5, 0.5 and 1.0 s have a median of 0.5; the window 0.45 to 0.55 drops the 1.0,
    // which gives 60 * 3 / 1.5 = 120.
    for (double g : gaps)
        if (g > median * 0.9 && g < median * 1.1) {
            sum += g;
            ++used;
        }
    // The median gap lies inside its own window, so sum is above 0 here.
    return 60.0 * used / sum;
}

double doubledIntoRange(double bpm, double floorBpm) {
    // Doubling would never lift 0 to the floor, so it has to leave before the loop.
    if (bpm <= 0.0)
        return 0.0;
    while (bpm < floorBpm)
        bpm *= 2.0;
    return bpm;
}

} // namespace sonavel::engine

/*
 * Mixes several channels into one, a chunk at a time. fill() reads a source, and appendConverted()
 * turns what it gives into stereo at the mix's rate in that source's `pending` buffer; mixChunk()
 * then adds up as many frames as the running sources all have and moves the rest to the front for
 * the next chunk. A short read from a source is either its end or a delay, and only the delay
 * holds up the others. After a jump the leftovers must be thrown away through resetSource().
 */
#include "engine/MixerStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonavel::engine {

namespace {
constexpr std::size_t kPendingFrames = 1024 + 16; // a chunk and the resampler's overshoot
}

MixerStream::MixerStream(Handle handle, SampleFormat format, std::uint32_t flags)
    : Channel(handle, format, flags & ~flags::kLoop), m_read(kChunkFrames * kMaxSourceChans, 0.0f) {
    m_sources.reserve(kMaxSources);
}

MixerStream::~MixerStream() = default;

bool MixerStream::addSourceLocked(std::shared_ptr<Channel> source) {
    if (!source || m_sources.size() >= kMaxSources || holdsLocked(source.get()) ||
        source->format().chans > kMaxSourceChans || source->format().chans == 0)
        return false;
    Source s;
    // A 22050 Hz source in a 44100 Hz mix gets step 0.5: one mixed frame moves half a source frame
    // on.
    s.step = static_cast<double>(source->format().freq) / format().freq;
    s.pending.assign(kPendingFrames * 2, 0.0f);
    s.channel = std::move(source);
    m_sources.push_back(std::move(s)); // capacity reserved: the vector itself never moves
    return true;
}

bool MixerStream::holdsLocked(const Channel* source) const {
    return std::any_of(m_sources.begin(), m_sources.end(),
                       [source](const Source& s) { return s.channel.get() == source; });
}

void MixerStream::resetSource(Source& s) {
    s.pendingFrames = 0;
    s.ended = false;
    // Position 0 is the previous block's last frame and 1 the first new one, so starting at 1
    // keeps the zeroed previous frame out of the sound.
    s.phase = 1.0;
    s.prevLeft = 0.0f;
    s.prevRight = 0.0f;
}

void MixerStream::sourcesMovedLocked() {
    for (Source& s : m_sources)
        resetSource(s);
    dropBufferedLocked();
    markJumpedLocked();
}

bool MixerStream::seekSource(std::int64_t frame) {
    for (Source& s : m_sources) {
        Channel& ch = *s.channel;
        // Mix frame 44100 at step 0.5 is source frame 22050. A negative length sets no limit;
        // otherwise a source shorter than the target is sent to its end.
        std::int64_t target = std::llround(static_cast<double>(frame) * s.step);
        {
            std::lock_guard lock(ch.mutex());
            const std::int64_t length = ch.lengthFrames();
            if (length >= 0)
                target = std::min(target, length);
            ch.setPositionLocked(target);
        }
        resetSource(s);
    }
    return true;
}

void MixerStream::runNestedSyncs() {
    // The sources' queued syncs, run with no lock held; the table is copied without allocating.
    std::array<std::shared_ptr<Channel>, kMaxSources> sources;
    std::size_t count = 0;
    {
        // The copied pointers keep the sources alive after the lock is gone, and addSourceLocked()
        // keeps their number within the array.
        std::lock_guard lock(mutex());
        for (const Source& s : m_sources)
            sources[count++] = s.channel;
    }
    for (std::size_t i = 0; i < count; ++i)
        sources[i]->runPendingSyncs();
}

void MixerStream::appendConverted(Source& s, const float* in, std::size_t frames, std::uint32_t chans) {
    const std::size_t room = kPendingFrames;
    float* pending = s.pending.data();
    const auto left = [&](std::size_t i) { return in[i * chans]; };
    const auto right = [&](std::size_t i) { return chans > 1 ? in[i * chans + 1] : in[i * chans]; };
    if (s.step == 1.0) {
        for (std::size_t i = 0; i < frames && s.pendingFrames < room; ++i, ++s.pendingFrames) {
            pending[s.pendingFrames * 2] = left(i);
            pending[s.pendingFrames * 2 + 1] = right(i);
        }
        return;
    }
    // Linear interpolation; y[0] is the last frame of the previous block, y[k] = in[k - 1].
    const auto at = [&](std::size_t k, bool isLeft) {
        if (k == 0)
            return isLeft ? s.prevLeft : s.prevRight;
        return isLeft ? left(k - 1) : right(k - 1);
    };
    const double last = static_cast<double>(frames);
    // With step 0.5, phase 1 and a block of a, b this gives a, then the point halfway to b, and
    // stops at 2. The phase goes back to 0 and b is kept as the previous frame, so the next block
    // begins with b. Stopping below `last` also keeps k + 1 inside the block.
    while (s.phase < last && s.pendingFrames < room) {
        const auto k = static_cast<std::size_t>(s.phase);
        const auto f = static_cast<float>(s.phase - static_cast<double>(k));
        pending[s.pendingFrames * 2] = at(k, true) + (at(k + 1, true) - at(k, true)) * f;
        pending[s.pendingFrames * 2 + 1] = at(k, false) + (at(k + 1, false) - at(k, false)) * f;
        ++s.pendingFrames;
        s.phase += s.step;
    }
    if (frames > 0) {
        s.phase -= last;
        s.prevLeft = left(frames - 1);
        s.prevRight = right(frames - 1);
    }
}

bool MixerStream::fill(Source& s, std::size_t wanted) {
    Channel& ch = *s.channel;
    const std::uint32_t chans = ch.format().chans;
    while (s.pendingFrames < wanted && !s.ended) {
        const std::size_t need = wanted - s.pendingFrames;
        std::size_t ask = need;
        // A need of 100 frames at step 2 asks for 202; the extra two leave room for the neighbour
        // used in interpolation. What is converted beyond `wanted` stays for the next chunk.
        if (s.step != 1.0)
            ask = static_cast<std::size_t>(std::ceil(static_cast<double>(need) * s.step)) + 2;
        ask = std::min(ask, kChunkFrames);
        const std::size_t got = ch.readKeepingSyncs(m_read.data(), ask);
        appendConverted(s, m_read.data(), got, chans);
        if (got < ask) {
            if (ch.lastReadStarved())
                return false; // behind, not ended: the mix waits for it
            s.ended = true;
        }
    }
    return true;
}

std::size_t MixerStream::mixChunk(float* out, std::size_t frames) {
    std::size_t live = frames; // what every still-running source has ready
    bool anyRunning = false;
    bool anyLeft = false;
    std::size_t endedLongest = 0;
    for (Source& s : m_sources) {
        if (s.channel->freed) { // a freed source leaves the mix at once
            s.ended = true;
            s.pendingFrames = 0;
        }
        if (!s.ended)
            fill(s, frames);
        if (s.ended && s.pendingFrames == 0)
            continue;
        anyLeft = true;
        if (s.ended) {
            endedLongest = std::max(endedLongest, s.pendingFrames);
        } else {
            anyRunning = true;
            live = std::min(live, s.pendingFrames);
        }
    }
    const std::uint32_t chans = format().chans;
    if (!anyLeft) {
        if (flags() & flags::kMixerEnd)
            return 0; // every source has ended (or there is none): so has the mix
        if (flags() & flags::kMixerNonStop) {
            std::fill(out, out + frames * chans, 0.0f);
            return frames; // empty, yet it keeps running
        }
        markStarved(); // stalls until a source arrives
        return 0;
    }
    // Running sources with 1024 and 600 frames ready give 600. An ended source does not lower
    // that: with 300 left it is mixed for 300 frames and then silent. When all have ended, the
    // longest remainder decides.
    const std::size_t count = anyRunning ? live : std::min(frames, endedLongest);
    if (anyRunning && count < frames)
        markStarved(); // a source fell behind: mix what all have, the rest comes later
    std::fill(out, out + count * chans, 0.0f);
    for (Source& s : m_sources) {
        const std::size_t take = std::min(count, s.pendingFrames);
        if (take == 0)
            continue;
        const float target = s.channel->volume.load();
        // A negative lastGain means there is no earlier gain, so the source starts at its volume
        // with no ramp. Otherwise a change from 0 to 1 over 4 frames goes 0.25, 0.5, 0.75, 1,
        // which avoids a click.
        const float from = s.lastGain < 0.0f ? target : s.lastGain;
        const float* in = s.pending.data();
        for (std::size_t i = 0; i < take; ++i) {
            const float gain = from + (target - from) * static_cast<float>(i + 1) / static_cast<float>(take);
            // A mono mix takes the average of both sides; a wider one fills its first two channels
            // and leaves any others at zero.
            if (chans == 1) {
                out[i] += 0.5f * (in[i * 2] + in[i * 2 + 1]) * gain;
            } else {
                out[i * chans] += in[i * 2] * gain;
                out[i * chans + 1] += in[i * 2 + 1] * gain;
            }
        }
        s.lastGain = target;
        s.pendingFrames -= take;
        // The two ranges may overlap, which memcpy would not allow.
        std::memmove(s.pending.data(), s.pending.data() + take * 2, s.pendingFrames * 2 * sizeof(float));
    }
    return count;
}

std::size_t MixerStream::readSource(float* out, std::size_t frames) {
    std::size_t produced = 0;
    const std::uint32_t chans = format().chans;
    while (produced < frames) {
        // A request for two and a half chunks takes three passes, as m_read holds a single chunk.
        const std::size_t n = std::min(kChunkFrames, frames - produced);
        const std::size_t got = mixChunk(out + produced * chans, n);
        produced += got;
        if (got < n)
            break;
    }
    return produced;
}

} // namespace sonavel::engine

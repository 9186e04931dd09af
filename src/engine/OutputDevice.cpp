#include "engine/OutputDevice.h"

#include "engine/ErrorState.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace sonavel::engine {

namespace {
constexpr std::size_t kBlockFrames = 512;   // mixed per step (~12 ms)
constexpr std::size_t kTargetFrames = 2560; // kept queued ahead of the device (~58 ms)
constexpr std::size_t kRingFrames = 8192;
constexpr Uint16 kDeviceBufferFrames = 1024; // the device's own buffer (~23 ms)

thread_local bool t_mixing = false;
thread_local bool t_realTime = false;
thread_local double t_queuedSeconds = 0.0;
thread_local std::int64_t t_blockEnd = -1;

// Marks the current thread as mixing for one block.
class MixingScope {
public:
    explicit MixingScope(bool realTime) {
        t_mixing = true;
        t_realTime = realTime;
    }
    ~MixingScope() {
        t_mixing = false;
        t_realTime = false;
        t_queuedSeconds = 0.0;
        t_blockEnd = -1;
    }
    MixingScope(const MixingScope&) = delete;
    MixingScope& operator=(const MixingScope&) = delete;
};
} // namespace

bool OutputDevice::onMixingThread() {
    return t_mixing;
}

bool OutputDevice::mustNotWait() {
    return t_realTime;
}

double OutputDevice::queuedAheadSeconds() {
    return t_queuedSeconds;
}

std::int64_t OutputDevice::blockOutputEnd() {
    return t_blockEnd;
}

OutputDevice::OutputDevice(Snapshot snapshot, Ended ended)
    : m_snapshot(std::move(snapshot)), m_ended(std::move(ended)), m_ring(kRingFrames * 2) {
    // Everything the mixing thread fills keeps its capacity from here on.
    m_drain.reserve(kRingFrames * 2);
    m_mix.reserve(kBlockFrames * 2);
}

OutputDevice::~OutputDevice() {
    close();
}

bool OutputDevice::open(Kind kind, const char* deviceName, std::uint32_t freq) {
    m_freq = freq;
    m_clock.setFreq(freq);
    m_kind = kind;
    if (kind == Kind::Offline)
        return true;
    if (kind == Kind::Sdl) {
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = static_cast<int>(freq);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = kDeviceBufferFrames;
        want.callback = &OutputDevice::sdlCallback;
        want.userdata = this;
        m_device = SDL_OpenAudioDevice(deviceName, 0, &want, &have, 0);
        if (m_device == 0)
            return failWith(ErrorCode::Driver, false);
    }
    m_running = true;
    m_thread = std::thread([this] { run(); });
    if (m_device != 0)
        SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void OutputDevice::close() {
    if (m_device != 0)
        SDL_PauseAudioDevice(m_device, 1);
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
}

void OutputDevice::render(float* out, std::size_t frames) {
    while (frames > 0) {
        while (m_ring.size() / 2 < kTargetFrames) {
            std::lock_guard step(m_step);
            mixBlock();
        }
        const std::size_t piece = std::min<std::size_t>(frames, kDeviceBufferFrames);
        if (out) {
            m_ring.read(out, piece * 2);
            out += piece * 2;
        } else {
            m_drain.resize(piece * 2);
            m_ring.read(m_drain.data(), piece * 2);
        }
        m_clock.handed(piece, PlayClock::Clock::now());
        frames -= piece;
    }
}

void OutputDevice::sdlCallback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<OutputDevice*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    const std::size_t count = static_cast<std::size_t>(len) / sizeof(float);
    const std::size_t got = self->m_ring.read(out, count);
    self->m_clock.handed(got / 2, PlayClock::Clock::now());
    Underrun& u = self->m_underrun;
    if (got == count && u.fadedIn >= kDeclickFrames) {
        if (count >= 2) {
            u.lastLeft = out[count - 2];
            u.lastRight = out[count - 1];
        }
        u.fadedOut = 0;
        return; // the usual case: the mix kept up
    }
    if (got < count)
        self->m_underruns.fetch_add(1, std::memory_order_relaxed);
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        if (i < got) {
            if (u.fadedIn < kDeclickFrames) {
                const float w = static_cast<float>(++u.fadedIn) / kDeclickFrames;
                out[i] *= w;
                out[i + 1] *= w;
            }
            u.lastLeft = out[i];
            u.lastRight = out[i + 1];
            u.fadedOut = 0;
            continue;
        }
        // Underrun: fade out from what was heard last; fade in when the mix is back.
        float w = 0.0f;
        if (u.fadedOut < kDeclickFrames)
            w = 1.0f - static_cast<float>(++u.fadedOut) / kDeclickFrames;
        out[i] = u.lastLeft * w;
        out[i + 1] = u.lastRight * w;
        u.fadedIn = 0;
    }
}

void OutputDevice::run() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::uint64_t drained = 0;
    while (m_running) {
        if (m_device == 0) {
            // No sound: play into nothing at the real rate.
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            const auto due = static_cast<std::uint64_t>(elapsed * m_freq);
            if (due > drained) {
                const std::size_t frames = std::min<std::uint64_t>(due - drained, kRingFrames);
                m_drain.resize(frames * 2);
                const std::size_t got = m_ring.read(m_drain.data(), frames * 2);
                m_clock.handed(got / 2, Clock::now());
                drained = due;
            }
        }
        if (m_ring.size() / 2 >= kTargetFrames) {
            // Enough is queued: wait for the device to take more. While a channel has syncs
            // waiting to be heard (lyrics), look every 2 ms so that each fires within a few ms
            // of its event; otherwise every 8 ms (the queue holds 58 ms), which wakes the
            // thread a quarter as often.
            const bool syncsWaiting = fireHeardSyncs();
            std::this_thread::sleep_for(std::chrono::milliseconds(syncsWaiting ? 2 : 8));
            continue;
        }
        // A group seek holds the step lock for a moment: never wait for it, mix a little later.
        std::unique_lock step(m_step, std::try_to_lock);
        if (!step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        mixBlock();
    }
}

void OutputDevice::mixBlock() {
    const MixingScope mixing(m_kind != Kind::Offline);
    t_queuedSeconds = framesAheadOfEar() / m_freq;
    t_blockEnd = static_cast<std::int64_t>(m_mixedFrames.load(std::memory_order_relaxed) + kBlockFrames);
    m_channels.clear();
    m_snapshot(m_channels);
    m_mix.assign(kBlockFrames * 2, 0.0f);
    for (const auto& ch : m_channels)
        mixChannel(ch);
    mixTails();
    m_channels.clear(); // the last reference to a freed channel is dropped here, not in the callback
    m_ring.write(m_mix.data(), m_mix.size());
    m_mixedFrames.store(m_mixedFrames.load(std::memory_order_relaxed) + kBlockFrames,
                        std::memory_order_release);
}

double OutputDevice::framesAheadOfEar(std::int64_t through) const {
    const auto mixed = static_cast<double>(through >= 0 ? static_cast<std::uint64_t>(through)
                                                        : m_mixedFrames.load(std::memory_order_acquire));
    // Offline output is heard the moment it is taken; a device plays its buffer on from when
    // it took it.
    const double heard = m_kind == Kind::Offline ? static_cast<double>(m_clock.handedFrames())
                                                 : m_clock.heardFrame(PlayClock::Clock::now());
    return std::max(0.0, mixed - heard);
}

bool OutputDevice::fireHeardSyncs() {
    const MixingScope mixing(true);
    t_queuedSeconds = framesAheadOfEar() / m_freq;
    m_channels.clear();
    m_snapshot(m_channels);
    bool waiting = false;
    for (const auto& ch : m_channels)
        waiting = ch->fireHeardSyncs(t_queuedSeconds) || waiting;
    m_channels.clear();
    return waiting;
}

// Adds one block of the channel to the mix: at the device rate, with its volume ramp, its
// fade-in when it enters, and a glide over every jump of its position.
void OutputDevice::mixChannel(const std::shared_ptr<Channel>& ch) {
    const std::uint32_t chans = ch->format().chans;
    m_pull.resize(kBlockFrames * chans);
    m_jumps.clear();
    std::size_t got = 0;
    if (ch->format().freq == m_freq) {
        bool jumped = false;
        got = ch->read(m_pull.data(), kBlockFrames, true, &jumped);
        if (jumped)
            m_jumps.push_back(0);
    } else {
        got = pullResampled(*ch, m_pull.data(), kBlockFrames, m_jumps);
    }
    // Volume changes glide over one block: no click.
    const float target = ch->volume.load();
    auto& mix = ch->mix;
    const float from = mix.lastGain < 0.0f ? target : mix.lastGain;
    const auto before = std::find_if(m_lastOut.begin(), m_lastOut.end(),
                                     [&](const LastOut& o) { return o.channel == ch.get(); });
    const bool entering = before == m_lastOut.end();
    // A jump glides from the value heard just before it: the old value minus the new one,
    // faded out over kDeclickFrames, across blocks if need be. A channel entering the mix
    // fades in instead.
    auto nextJump = m_jumps.begin();
    if (entering) {
        mix.glideFrames = 0;
        if (nextJump != m_jumps.end() && *nextJump == 0)
            ++nextJump;
    }
    float lastLeft = entering ? 0.0f : before->left;
    float lastRight = entering ? 0.0f : before->right;
    for (std::size_t i = 0; i < got; ++i) {
        const float gain = from + (target - from) * static_cast<float>(i) / kBlockFrames;
        float left = m_pull[i * chans] * gain;
        float right = (chans > 1 ? m_pull[i * chans + 1] : m_pull[i * chans]) * gain;
        if (entering && i < kDeclickFrames) {
            const float w = static_cast<float>(i) / kDeclickFrames;
            left *= w;
            right *= w;
        }
        if (nextJump != m_jumps.end() && *nextJump == i) {
            mix.glideLeft = lastLeft - left;
            mix.glideRight = lastRight - right;
            mix.glideFrames = kDeclickFrames;
            ++nextJump;
        }
        if (mix.glideFrames > 0) {
            const float w = static_cast<float>(mix.glideFrames--) / kDeclickFrames;
            left += mix.glideLeft * w;
            right += mix.glideRight * w;
        }
        m_mix[i * 2] += left;
        m_mix[i * 2 + 1] += right;
        lastLeft = left;
        lastRight = right;
    }
    if (got == kBlockFrames)
        m_nextOut.push_back({ch.get(), lastLeft, lastRight});
    else if (got > 0)
    // It stops inside the block (its end, a loop point with End syncs, or a file read
    // ahead that fell behind): fade out from there, and in again when it is back.
    {
        m_tails.push_back({lastLeft, lastRight, 0, got});
        m_fadedInBlock.push_back(ch.get());
    }
    mix.lastGain = target;
    if (got < kBlockFrames) {
        bool ended = false;
        {
            std::lock_guard lock(ch->mutex());
            ended = ch->endedLocked() && !ch->loopsLocked();
        }
        ActiveState playing = ActiveState::Playing;
        if (ended && !ch->freed && ch->state.compare_exchange_strong(playing, ActiveState::Stopped))
            m_ended(ch);
    }
}

// Channels heard at the end of the previous block but not in this one fade out from their
// last value; then this block's last values become the reference for the next one.
void OutputDevice::mixTails() {
    for (const LastOut& o : m_lastOut) {
        const bool stays =
            std::any_of(m_nextOut.begin(), m_nextOut.end(),
                        [&](const LastOut& n) { return n.channel == o.channel; }) ||
            std::find(m_fadedInBlock.begin(), m_fadedInBlock.end(), o.channel) != m_fadedInBlock.end();
        if (!stays)
            m_tails.push_back({o.left, o.right, 0});
    }
    for (Tail& t : m_tails) {
        for (std::size_t i = t.from; i < kBlockFrames && t.done < kDeclickFrames; ++i, ++t.done) {
            const float w = 1.0f - static_cast<float>(t.done + 1) / kDeclickFrames;
            m_mix[i * 2] += t.left * w;
            m_mix[i * 2 + 1] += t.right * w;
        }
        t.from = 0;
    }
    std::erase_if(m_tails, [](const Tail& t) { return t.done >= kDeclickFrames; });
    m_lastOut.swap(m_nextOut);
    m_nextOut.clear();
    m_fadedInBlock.clear();
}

std::size_t OutputDevice::pullResampled(Channel& ch, float* out, std::size_t frames,
                                        std::vector<std::size_t>& jumps) {
    const std::uint32_t chans = ch.format().chans;
    const double step = static_cast<double>(ch.format().freq) / m_freq;
    auto& st = ch.mix;
    std::size_t produced = 0;
    m_chunk.resize(kBlockFrames * chans);
    for (; produced < frames; ++produced) {
        auto index = static_cast<std::size_t>(st.phase);
        if (st.source.size() / chans < index + 2) {
            bool jumped = false;
            const std::size_t got = ch.read(m_chunk.data(), kBlockFrames, true, &jumped);
            if (jumped) {
                // What is still buffered belongs to the old position: the new one starts here.
                st.source.clear();
                st.phase -= static_cast<double>(index);
                index = 0;
                jumps.push_back(produced);
            }
            st.source.insert(st.source.end(), m_chunk.begin(),
                             m_chunk.begin() + static_cast<long>(got * chans));
            if (st.source.size() / chans < index + 2)
                break;
        }
        const auto frac = static_cast<float>(st.phase - static_cast<double>(index));
        for (std::uint32_t c = 0; c < chans; ++c) {
            const float a = st.source[index * chans + c];
            const float b = st.source[(index + 1) * chans + c];
            out[produced * chans + c] = a + (b - a) * frac;
        }
        st.phase += step;
    }
    const auto used = std::min(static_cast<std::size_t>(st.phase), st.source.size() / chans);
    st.source.erase(st.source.begin(), st.source.begin() + static_cast<long>(used * chans));
    st.phase -= static_cast<double>(used);
    ch.resamplerHeld = static_cast<double>(st.source.size() / chans) - st.phase;
    ch.noteMixedThrough(t_blockEnd); // also when the step needed no new source frames
    return produced;
}

} // namespace sonavel::engine

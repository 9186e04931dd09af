/*
 * Plays a MIDI file by letting the sequencer drive the synthesiser one block at a time, and keeps
 * ticks and output frames convertible both ways. readSource() renders a block; events come back
 * through onMidiEvent() meanwhile and become syncs, queued at once or held in m_heard until their
 * frame has been heard. Anchors record where the tick rate changed, so tickAtFrame() can still
 * answer for frames rendered before a tempo change. mutex() guards the sequencer and positions,
 * m_synthMutex the synthesiser; rendering takes mutex() first, so code holding m_synthMutex must
 * not then ask for mutex().
 */
#include "engine/MidiStream.h"

#include "engine/ErrorState.h"
#include "engine/OutputDevice.h"
#include "engine/midi/SoundFont.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace sonavel::engine {

namespace {
constexpr std::size_t kFiringRoom = 256; // MIDI syncs queued between two dispatches

ErrorCode errorOf(SmfError error) {
    return error == SmfError::FileOpen ? ErrorCode::FileOpen : ErrorCode::FileForm;
}

bool validChannel(int channel) {
    return channel >= 0 && channel < SynthRenderer::kChannels;
}
} // namespace

std::shared_ptr<MidiStream> MidiStream::open(Handle handle, const std::string& path, std::uint32_t flags,
                                             std::uint32_t freq) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return failWith(ErrorCode::FileOpen, std::shared_ptr<MidiStream>{});
    auto file = std::make_unique<SmfFile>();
    if (!file->load(path))
        return failWith(errorOf(file->error()), std::shared_ptr<MidiStream>{});
    SampleFormat format{freq, 2, (flags & flags::kFloat) != 0};
    std::shared_ptr<MidiStream> stream(new MidiStream(handle, format, flags, std::move(file)));
    if (!stream->m_synth.ok())
        return failWith(ErrorCode::Memory, std::shared_ptr<MidiStream>{});
    setLastError(ErrorCode::Ok);
    return stream;
}

MidiStream::MidiStream(Handle handle, SampleFormat format, std::uint32_t flags, std::unique_ptr<SmfFile> file)
    : Channel(handle, format, flags), m_file(std::move(file)), m_sequencer(*m_file, format.freq),
      m_synth(format.freq) {
    reserveFirings(kFiringRoom);
    m_heard.reserve(kHeardCapacity);
    addAnchor(0, 0.0, m_sequencer.ticksPerFrame());
}

MidiStream::~MidiStream() = default;

std::int64_t MidiStream::lengthFrames() const {
    return frameOfTickFromStart(m_file->lengthTicks());
}

std::int64_t MidiStream::frameOfTickFromStart(std::uint32_t tick) const {
    // The first frame at or after the tick's time, as the sequencer counts (a hair of rounding
    // noise allowed).
    const double time = m_sequencer.tickToSeconds(tick) * m_sequencer.tempoFactor() * format().freq;
    // Half a second at 44100 Hz is frame 22050; if the product comes out as 22050.0000001, plain
    // rounding up would give 22051, and the 1e-6 taken off keeps it at 22050.
    return static_cast<std::int64_t>(std::ceil(time - 1e-6));
}

std::uint32_t MidiStream::tickAtFrame(std::int64_t frame) const {
    // The latest anchor at or before the frame (the oldest one if the frame is older still).
    const Anchor* best = nullptr;
    for (std::size_t i = 0; i < m_anchorCount; ++i) {
        // Walks back from the newest anchor: with m_anchorNext at 2, the slots visited are 1, 0,
        // then 63 if the ring is full.
        const Anchor& a = m_anchors[(m_anchorNext + kAnchors - 1 - i) % kAnchors];
        best = &a;
        if (a.frame <= frame)
            break;
    }
    if (!best)
        return 0;
    // From an anchor at frame 1000 and tick 480 with 0.02 ticks per frame, frame 1500 is tick 490.
    // The 1e-9 stops a result just under 490 from being cut to 489, and the clamp covers frames
    // that map to before the song's start or past its end.
    const double tick = best->tick + static_cast<double>(frame - best->frame) * best->ticksPerFrame;
    return static_cast<std::uint32_t>(
        std::clamp(tick + 1e-9, 0.0, static_cast<double>(m_file->lengthTicks())));
}

// Once kAnchors are stored, the oldest is overwritten. Anchors must be added in frame order, since
// tickAtFrame() stops at the first one not after its frame; of two at the same frame the newer
// wins.
void MidiStream::addAnchor(std::int64_t frame, double tick, double ticksPerFrame) {
    m_anchors[m_anchorNext] = {frame, tick, ticksPerFrame};
    m_anchorNext = (m_anchorNext + 1) % kAnchors;
    m_anchorCount = std::min(m_anchorCount + 1, kAnchors);
}

bool MidiStream::seekTickLocked(std::uint32_t tick) {
    if (tick > m_file->lengthTicks())
        return false;
    // setPositionLocked() is given only a frame, and several ticks can share one, so the exact
    // tick travels to seekSource() in m_seekTick. It is cleared afterwards, or a later seek by
    // frame would land on this tick.
    m_seekTick = tick;
    const bool moved = setPositionLocked(frameOfTickFromStart(tick));
    m_seekTick.reset();
    return moved;
}

bool MidiStream::seekSource(std::int64_t frame) {
    if (frame < 0 || frame > lengthFrames())
        return false;
    std::uint32_t tick = 0;
    if (m_seekTick) {
        tick = *m_seekTick;
    } else if (frame > 0) {
        // Half a frame on: the tick whose frame rounds to `frame` is found, not the one before.
        const double seconds = (static_cast<double>(frame) + 0.5) / format().freq / m_sequencer.tempoFactor();
        tick = std::min(m_sequencer.secondsToTick(seconds), m_file->lengthTicks());
    }
    // A restart on the real-time mixing thread (a loop) never waits for a font load.
    std::unique_lock synthLock = lockSynth();
    if (!synthLock)
        return false;
    m_synth.chaseTo(m_sequencer, tick);
    m_sourceFrame = frame;
    // Old anchors and waiting syncs belong to the place left behind. The new anchor takes its rate
    // after the chase, when the sequencer stands at the new tick.
    m_anchorCount = 0;
    addAnchor(frame, tick, m_sequencer.ticksPerFrame());
    m_heard.clear();
    m_heardFirst = 0;
    return true;
}

std::size_t MidiStream::readSource(float* out, std::size_t frames) {
    std::unique_lock synthLock = lockSynth();
    if (!synthLock) {
        markStarved(); // a font is being loaded: come back later
        return 0;
    }
    applyFontVolume();
    // The exchange reads and clears the flag in one step, so later blocks do not repeat the chase.
    if (m_restorePrograms.exchange(false)) {
        const SmfFile& file = *m_file;
        m_sequencer.chase(m_sequencer.positionTick(),
                          [&](const SmfEvent& event) { m_synth.sendEvent(file, event); });
    }
    const std::int64_t left = m_sequencer.frameOfTick(m_file->lengthTicks()) - m_sequencer.positionFrames();
    const auto count =
        static_cast<std::size_t>(std::clamp<std::int64_t>(left, 0, static_cast<std::int64_t>(frames)));
    m_blockStart = m_sourceFrame;
    std::fill(out, out + 2 * frames, 0.0f);
    m_synth.renderSong(m_sequencer, out, static_cast<std::uint32_t>(count), this);
    m_sourceFrame += static_cast<std::int64_t>(count);
    if (count < frames) {
        // The events on the song's last tick (end of track, a last lyric) are due at the end
        // frame itself: hand them out with one frame rendered past the end and dropped.
        std::array<float, 2> past{};
        m_blockStart = m_sourceFrame;
        m_synth.renderSong(m_sequencer, past.data(), 1, this);
    }
    queueHeard(count < frames, OutputDevice::queuedAheadSeconds());
    return count;
}

std::unique_lock<std::mutex> MidiStream::lockSynth() {
    std::unique_lock synthLock(m_synthMutex, std::try_to_lock);
    if (synthLock.owns_lock())
        return synthLock;
    // Events and tunings hold the synthesiser for a moment: wait for those. A font load takes
    // long: the real-time mixing thread goes on without this stream then.
    if (OutputDevice::mustNotWait() && m_fontLoading.load())
        return {};
    synthLock.lock();
    return synthLock;
}

// Call with m_synthMutex held. The font's volume is read again for each block, so a change to it
// is picked up by the next one.
void MidiStream::applyFontVolume() {
    const float gain = m_font ? SoundFont::gainOf(m_font->volume()) : SoundFont::gainOf(1.0f);
    if (gain != m_appliedGain) {
        m_synth.setMasterGain(gain);
        m_appliedGain = gain;
    }
}

// Called by renderSong() from within readSource(), so both locks are held. An offset of 100 in a
// block starting at 4096 gives frame 4196.
void MidiStream::onMidiEvent(const SmfFile& file, const SmfEvent& event, std::uint32_t frameOffset) {
    if (!event.isMeta())
        return;
    const std::int64_t frame = m_blockStart + frameOffset;
    SyncType type = SyncType::MidiLyric;
    std::uint32_t param = 0;
    std::uint32_t data = event.tick;
    switch (event.metaType) {
    case meta::kLyric:
        break;
    case meta::kText:
        type = SyncType::MidiText;
        break;
    case meta::kTempo:
        if (file.isSmpte() || file.tempoOf(event) == 0)
            return;
        type = SyncType::MidiEvent;
        param = static_cast<std::uint32_t>(MidiEventType::Tempo);
        data = file.tempoOf(event);
        addAnchor(frame, event.tick, m_sequencer.ticksPerFrame()); // the sequencer took the tempo
        break;
    default:
        return;
    }
    queueEventSyncsLocked(type, param, true, data);
    if (!hasEventSyncLocked(type, false))
        return;
    if (isDecoding()) {
        queueEventSyncsLocked(type, param, false, data); // nothing is queued ahead of a puller
        return;
    }
    // The list stays within its reserved room, so adding to it does not allocate; when it is full,
    // the event gets no heard-time sync.
    if (m_heard.size() < kHeardCapacity)
        m_heard.push_back({frame, type, param, data});
}

void MidiStream::queueHeard(bool all, double aheadSeconds) {
    // What the device plays now: the output handed on so far, less what is not heard yet.
    const auto ahead = static_cast<std::int64_t>(aheadSeconds * format().freq);
    // At 48000 Hz, with 0.1 s queued ahead and the position at 48000, frame 43200 is being heard:
    // a sync at 43000 goes out and one at 43500 waits.
    const std::int64_t heard = positionFrames() - ahead;
    while (m_heardFirst < m_heard.size() && (all || m_heard[m_heardFirst].frame <= heard)) {
        const Heard& h = m_heard[m_heardFirst++];
        queueEventSyncsLocked(h.type, h.param, false, h.data);
    }
    if (m_heardFirst == m_heard.size()) {
        m_heard.clear();
        m_heardFirst = 0;
    }
}

bool MidiStream::setFont(const std::shared_ptr<SoundFont>& font) {
    m_fontLoading = true; // first: the mixing thread must not queue behind the load
    // Clears the flag on either return. Declared before the lock, it is destroyed after it, so the
    // flag stays up until the mutex is free again.
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag = false; }
    } done{m_fontLoading};
    std::lock_guard synthLock(m_synthMutex);
    if (m_synth.loadSoundFont(font->path()) == 0)
        return failWith(ErrorCode::FileOpen, false);
    m_font = font;
    // Makes the next applyFontVolume() send the gain again, even if the new font's volume equals
    // the old one's.
    m_appliedGain = -1.0f;
    m_restorePrograms = true; // loading reset the programs to the font's first presets
    return true;
}

bool MidiStream::sendEvent(int channel, MidiEventType event, std::uint32_t param) {
    if (!validChannel(channel))
        return false;
    switch (event) {
    case MidiEventType::FineTune: {
        if (param > 16383)
            return false;
        std::lock_guard synthLock(m_synthMutex);
        m_synth.setFineTune(channel, static_cast<int>(param));
        return true;
    }
    case MidiEventType::Volume: {
        if (param > 127)
            return false;
        std::lock_guard synthLock(m_synthMutex);
        m_synth.setChannelVolume(channel, static_cast<int>(param));
        return true;
    }
    // A value of 100 means no shift, 76 is 24 down and 124 is 24 up. The shift is set for the
    // whole synthesiser, whichever channel is named; the drum channel is accepted without effect.
    case MidiEventType::Transpose: {
        if (param < 76 || param > 124)
            return false;
        if (channel == SynthRenderer::kDrumChannel)
            return true;
        std::lock_guard synthLock(m_synthMutex);
        m_synth.setTranspose(static_cast<int>(param) - 100);
        return true;
    }
    case MidiEventType::Tempo: {
        if (param == 0 || param > 0xFFFFFF)
            return false;
        std::lock_guard lock(mutex());
        // If the current tempo is 500000 and 250000 is asked for, the factor becomes 0.5, and
        // frameOfTickFromStart() gives half the frames it gives at factor 1. The anchor at the
        // next frame to render leaves the tick map of earlier frames as it was.
        m_sequencer.setTempoFactor(static_cast<double>(param) / m_sequencer.currentTempo());
        addAnchor(m_sourceFrame, m_sequencer.positionTicks(), m_sequencer.ticksPerFrame());
        return true;
    }
    }
    return false;
}

std::int64_t MidiStream::eventValue(int channel, MidiEventType event) const {
    if (!validChannel(channel))
        return -1;
    switch (event) {
    case MidiEventType::FineTune: {
        std::lock_guard synthLock(m_synthMutex);
        // A tuning of 50 cents comes back as 4096 above the centre, since 100 cents are 8192
        // steps.
        return std::llround(m_synth.fineTuneCents(channel) / 100.0 * 8192.0) + SynthRenderer::kFineTuneCentre;
    }
    case MidiEventType::Volume: {
        std::lock_guard synthLock(m_synthMutex);
        return m_synth.channelVolume(channel);
    }
    case MidiEventType::Transpose: {
        std::lock_guard synthLock(m_synthMutex);
        return channel == SynthRenderer::kDrumChannel ? 100 : 100 + m_synth.transpose();
    }
    case MidiEventType::Tempo: {
        std::lock_guard lock(mutex());
        return m_sequencer.currentTempo();
    }
    }
    return -1;
}

std::vector<MidiMark> MidiStream::marks(MidiMarkType type) const {
    const auto found = m_file->marks(type == MidiMarkType::Lyric ? meta::kLyric : meta::kText);
    std::vector<MidiMark> out;
    out.reserve(found.size());
    std::lock_guard lock(mutex()); // the byte position depends on the tempo factor
    for (const SmfMark& mark : found) {
        // The size before the append numbers the marks from 0. The byte positions hold for the
        // tempo factor at this moment.
        out.push_back({static_cast<std::uint32_t>(out.size()), mark.track, mark.tick,
                       format().framesToBytes(frameOfTickFromStart(mark.tick)), mark.text});
    }
    return out;
}

} // namespace sonavel::engine

#pragma once
// A channel playing a Standard MIDI File: the SmfFile, the MidiSequencer that times it and the
// FluidSynth renderer it plays through, plus the MIDI syncs (lyric, text and tempo events,
// when rendered or when heard) and the tick <-> output frame map. Owned by the Engine's handle
// table. Pulled under the channel's lock like any channel; the synthesiser has a lock of its
// own, held by other threads only for a moment (an event, a tuning) except while a font
// loads: then the real-time mixing thread does not wait for it (see lockSynth).

#include "engine/Channel.h"
#include "engine/midi/MidiSequencer.h"
#include "engine/midi/SmfFile.h"
#include "engine/midi/SynthRenderer.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sonavel::engine {

class SoundFont;

class MidiStream : public Channel, private MidiEventObserver {
public:
    // Reads `path`; null with FileOpen / FileForm when it is not a playable MIDI file.
    static std::shared_ptr<MidiStream> open(Handle handle, const std::string& path, std::uint32_t flags,
                                            std::uint32_t freq);
    ~MidiStream() override;

    std::int64_t lengthFrames() const override;
    bool isFileStream() const override { return true; }
    std::uint32_t lengthTicks() const { return m_file->lengthTicks(); }

    // Under mutex(): the tick heard at output frame `frame` (a position of this channel), and
    // the frame where playing from the start at the current tempo factor reaches `tick`.
    std::uint32_t tickAtFrame(std::int64_t frame) const;
    std::int64_t frameOfTickFromStart(std::uint32_t tick) const;
    // Under mutex(): seeks to `tick` exactly (queues SetPosition syncs).
    bool seekTickLocked(std::uint32_t tick);

    // Lock NOT held; not on the mixing thread. Loads the font into this stream's synthesiser.
    bool setFont(const std::shared_ptr<SoundFont>& font);
    // Lock NOT held. False for a bad channel or value (see Engine::midiStreamEvent).
    bool sendEvent(int channel, MidiEventType event, std::uint32_t param);
    std::int64_t eventValue(int channel, MidiEventType event) const;
    // Immutable file data: no lock needed.
    std::vector<MidiMark> marks(MidiMarkType type) const;

protected:
    std::size_t readSource(float* out, std::size_t frames) override;
    bool seekSource(std::int64_t frame) override;

private:
    MidiStream(Handle handle, SampleFormat format, std::uint32_t flags, std::unique_ptr<SmfFile> file);

    void onMidiEvent(const SmfFile& file, const SmfEvent& event, std::uint32_t frameOffset) override;
    // The synthesiser's lock; not held (an empty lock) on the real-time mixing thread while a
    // font is being loaded.
    std::unique_lock<std::mutex> lockSynth();
    void applyFontVolume();
    void addAnchor(std::int64_t frame, double tick, double ticksPerFrame);
    // Queues the heard-time syncs whose frame has been heard (all of them when `all`), the
    // output being `aheadSeconds` ahead of the ear.
    void queueHeard(bool all, double aheadSeconds);
    void queueHeardSyncsLocked(double aheadSeconds) override { queueHeard(false, aheadSeconds); }
    bool heardSyncsWaitingLocked() const override { return m_heardFirst < m_heard.size(); }

    // A point of the frame -> tick map, from which ticks advance linearly until the next.
    struct Anchor {
        std::int64_t frame = 0;
        double tick = 0.0;
        double ticksPerFrame = 0.0;
    };
    // A sync waiting for its frame to be heard.
    struct Heard {
        std::int64_t frame = 0;
        SyncType type = SyncType::MidiLyric;
        std::uint32_t param = 0;
        std::uint32_t data = 0;
    };
    static constexpr std::size_t kAnchors = 64;
    static constexpr std::size_t kHeardCapacity = 1024;

    std::unique_ptr<const SmfFile> m_file; // declared first: the sequencer refers to it
    MidiSequencer m_sequencer;             // under mutex()

    // The synthesiser and what only it touches: under m_synthMutex.
    mutable std::mutex m_synthMutex;
    SynthRenderer m_synth;
    std::shared_ptr<SoundFont> m_font;
    float m_appliedGain = -1.0f;
    std::atomic<bool> m_restorePrograms{false}; // a font was bound: re-send programs and controllers
    std::atomic<bool> m_fontLoading{false};     // setFont() has or wants the synthesiser

    // Under mutex().
    std::int64_t m_sourceFrame = 0; // next frame rendered
    std::int64_t m_blockStart = 0;  // first frame of the block being rendered
    std::optional<std::uint32_t> m_seekTick;
    std::array<Anchor, kAnchors> m_anchors{};
    std::size_t m_anchorNext = 0;
    std::size_t m_anchorCount = 0;
    std::vector<Heard> m_heard; // a queue in time order, capacity kHeardCapacity
    std::size_t m_heardFirst = 0;
};

} // namespace sonavel::engine

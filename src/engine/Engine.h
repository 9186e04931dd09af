#pragma once
// The audio engine: the one header the rest of Sonavel includes.
//
// An Engine owns the output and recording devices and a table of channels addressed by
// 32-bit handles (0 = failure). Every operation that fails sets the calling thread's last
// error code (errorGetCode) and changes nothing; a zero, freed or wrong-kind handle fails
// with ErrorCode::Handle. Operations that succeed set ErrorCode::Ok.
//
// Threads: every operation may be called from any thread except where noted; the engine
// takes its lock only briefly. Played channels are mixed on the engine's own mixing thread
// into a short ring buffer that the device callback drains (an offline output has no thread:
// render() mixes on its caller). A played file stream (or the file stream under a played
// tempo stream) is decoded ahead by a reader thread of its own into a lock-free ring, so the
// mixing thread never reads the disk; the start of the file is kept in memory so that a
// restart or a loop on the mixing thread needs no disk either.
// Syncs and DSP callbacks run on the mixing thread (or, for decoding channels, on the thread
// that pulls data), after the channel's locks are released: they must only store values or
// set flags and must not call back into the engine, except where noted (channelStop and
// channelFree from an End sync, midiStreamEvent from a MIDI sync). On the mixing thread nothing allocates or
// waits. The device callback itself only copies from that ring: it never locks, waits or allocates. Freed
// channels are released on the calling thread or the mixing thread, never the callback.
//
// Bad handles: every operation taking a handle fails with ErrorCode::Handle for a zero,
// freed or never-issued handle, and for a handle of another kind (an effect handle given as
// a channel, a sync handle given as an effect, ...), and changes nothing. Effect, sync, DSP
// and encoder handles have types of their own (FxHandle, SyncHandle, DspHandle, EncoderHandle),
// so most such mix-ups do not compile; a number wrapped into the wrong type fails at run time.
//
// Units: lengths and positions are bytes of the channel's own sample format
// (frames x channels x 2 for 16-bit, x 4 for float channels) unless a PosMode says otherwise;
// times are seconds; rates are Hz; pitch is in semitones.

#include "engine/encoder/EncodeStatus.h"
#include "engine/fx/EffectRecords.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sonavel::engine {

struct EncoderLaunch; // engine/encoder/EncoderLaunch.h: how encodeStart() starts its program

// Channels (streams of every kind) are addressed by plain handles.
using Handle = std::uint32_t;
using ChannelHandle = Handle;

// What hangs on a channel (effects, syncs, DSP callbacks, encoders) has a handle type of its
// own kind, so that a handle given where another kind belongs does not compile. The number
// inside is unique among all handles; 0 (the default) means none or failure.
template <typename Kind> class TypedHandle {
public:
    constexpr TypedHandle() = default;
    constexpr explicit TypedHandle(std::uint32_t value) : m_value(value) {}
    constexpr std::uint32_t value() const { return m_value; }
    constexpr explicit operator bool() const { return m_value != 0; }
    friend constexpr bool operator==(TypedHandle, TypedHandle) = default;

private:
    std::uint32_t m_value = 0;
};
using FxHandle = TypedHandle<struct FxHandleKind>;
using SyncHandle = TypedHandle<struct SyncHandleKind>;
using DspHandle = TypedHandle<struct DspHandleKind>;
using EncoderHandle = TypedHandle<struct EncoderHandleKind>;

// Last-error codes. The numbers are what the audio error message prints.
// (ErrorCode::Handle deliberately shares its name with the handle type; GCC's -Wshadow
// would flag the enumerator, so the warning is silenced for this declaration only.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class ErrorCode : int {
    Ok = 0,
    Memory = 1,    // out of memory
    FileOpen = 2,  // the file could not be opened
    Driver = 3,    // no free or usable device driver
    Handle = 5,    // zero, freed or wrong-kind handle
    Format = 6,    // unsupported sample format
    Position = 7,  // invalid position
    Init = 8,      // the device has not been opened
    Start = 9,     // the device could not be started
    Already = 14,  // already open / already done
    NotAudio = 17, // the file holds no audio the decoders understand
    IllegalType = 19,
    IllegalParam = 20,
    Device = 23,  // invalid device number
    NoPlay = 24,  // the channel is not playing
    Freq = 25,    // illegal sample rate
    NotFile = 27, // the stream is not a file stream
    NotAvailable = 37,
    Decode = 38,   // the channel is a decoding channel (or is not, where one is required)
    FileForm = 41, // unsupported file format
    Ended = 45,    // the channel has ended
    Busy = 46,
    Create = 33, // a file or process could not be created
    Unknown = -1,
};
#pragma GCC diagnostic pop

// Stream and channel creation flags (bit values as the rest of the code passes them).
namespace flags {
inline constexpr std::uint32_t kFloat = 0x100;        // 32-bit float samples instead of 16-bit
inline constexpr std::uint32_t kLoop = 0x4;           // restart at the end (file streams)
inline constexpr std::uint32_t kDecode = 0x200000;    // decoding channel: pulled by the caller, never played
inline constexpr std::uint32_t kFreeSource = 0x10000; // tempo stream: free the source with it
inline constexpr std::uint32_t kAutoFree = 0x40000;   // free the channel when playback ends
inline constexpr std::uint32_t kUnicode = 0x80000000; // accepted and ignored: paths are UTF-8 here
// mixerCreate() only: the mix ends once every source has ended (at once when it has none);
// without it, a mix whose sources have all ended goes on (see kMixerNonStop).
inline constexpr std::uint32_t kMixerEnd = 0x10000;
// mixerCreate() only: while no source has anything to give, the mix plays silence instead
// of stalling (a stalled mix produces nothing and its position stands still).
inline constexpr std::uint32_t kMixerNonStop = 0x20000;
// init() with device 0 only: an offline output that advances only through render().
inline constexpr std::uint32_t kDeviceOffline = 0x1000000;
// bpmDecodeGet: a reading below 60 BPM is doubled until it is not (a half-time reading).
inline constexpr std::uint32_t kBpmMult2 = 0x2;
} // namespace flags

enum class PosMode { Byte = 0, MidiTick = 2 };

enum class ActiveState { Stopped = 0, Playing = 1, Stalled = 2, Paused = 3 };

enum class Attribute {
    Volume = 2,             // 0..1 (linear gain; values above 1 amplify)
    TempoPercent = 0x10000, // -95..+5000, 0 = unchanged (tempo streams only)
    TempoPitch = 0x10001,   // semitones, -60..+60, 0 = unchanged (tempo streams only)
};

enum class ConfigOption { FloatDsp = 9 };

enum class SyncType {
    // The channel reached its end: fires once per end (again only after a restart or a seek).
    // A played channel created with kLoop that has an End sync pauses at the loop point for the
    // rest of the current mixing block (~12 ms), runs its End syncs on the mixing thread, and only
    // then starts its next pass: such an End sync may call channelStop or channelFree on the
    // channel (no engine lock is held while it runs), so a stream freed there never repeats.
    // A looped channel without End syncs loops seamlessly.
    End = 2,
    SetPosition = 11, // the position was set with channelSetPosition (fires on that caller's thread)
    // MIDI streams only (IllegalType on other channels). Data: the event's tick for lyric
    // (meta 5) and text (meta 1) events; the song's new tempo (microseconds per quarter note)
    // for MidiEvent, whose param must be MidiEventType::Tempo (62; IllegalParam otherwise).
    // Plain, they fire when the event is heard: on the mixing thread, in the first block mixed
    // after the event's frame reached the device (within ~25 ms); still pending at the end of
    // the stream, they fire just before its End syncs; a seek drops them (never heard).
    // With kSyncMixTime they fire when the event is rendered, ~60-80 ms before it is heard
    // on a played stream. On a decoding stream both fire when the event is rendered, on the
    // thread that pulls. A MIDI sync may call midiStreamEvent on its stream.
    MidiLyric = 0x10002,
    MidiText = 0x10003,
    MidiEvent = 0x10004,
};

// Modifier of a SyncType: fire when the data is produced, not when it is heard. End and
// SetPosition syncs always fire that way (they accept the modifier and ignore it).
inline constexpr std::uint32_t kSyncMixTime = 0x40000000;
constexpr SyncType withMixTime(SyncType type) {
    return static_cast<SyncType>(static_cast<std::uint32_t>(type) | kSyncMixTime);
}

// Events sent to a MIDI stream (midiStreamEvent) and read back (midiStreamGetEvent).
enum class MidiEventType : std::uint32_t {
    FineTune = 7,        // 0..16383, (value - 8192) / 8192 x 100 cents; 8192 = in tune
    Volume = 12,         // the channel's volume controller, 0..127
    Tempo = 62,          // microseconds per quarter note; see midiStreamEvent
    Transpose = 0x10001, // 100 + semitones, 76..124 (100 = none)
};

// A lyric or text event of a MIDI file (midiStreamGetMarks).
enum class MidiMarkType { Lyric = 2, Text = 3 };
struct MidiMark {
    std::uint32_t index = 0; // among the marks of its type, in time order
    std::uint32_t track = 0; // the file's track (MTrk chunk) holding it
    std::uint32_t tick = 0;
    std::int64_t pos = 0; // the stream's byte position of the tick
    std::string text;     // the raw 8-bit text as stored in the file
};

// Effects of channelSetFX, each with the parameter record it reads and writes.
enum class FxType {
    Reverb = 8,           // ReverbParams
    Volume = 0x10003,     // VolumeParams
    PeakingEq = 0x10004,  // PeakingBand: one record per band, up to 16 bands on one effect
    Compressor = 0x10011, // CompressorParams
    PitchShift = 0x10015, // PitchShiftParams
};

// Parameters of the pitch-shift effect: the five-field record every caller fills the same way.
// The shift is pitchFactor (when > 0) times 2^(semitones / 12). fftSize and oversampling are
// kept and reported back but the shifter (time-domain grains) chooses its own windows;
// every channel is shifted whatever `channels` says (callers pass -1 = all).
// Valid: |semitones| <= 60, 0 <= pitchFactor <= 8; otherwise IllegalParam and no change.
struct PitchShiftParams {
    float pitchFactor = 0.0f; // overall factor; 0 = use semitones only
    float semitones = 0.0f;
    std::int32_t fftSize = 2048;
    std::int32_t oversampling = 16;
    std::int32_t channels = -1; // -1 = all channels
};

// The parameter records of the effects (ReverbParams and the others: engine/fx/EffectRecords.h).
template <typename Record>
concept EffectRecord = std::same_as<Record, PitchShiftParams> || std::same_as<Record, ReverbParams> ||
    std::same_as<Record, CompressorParams> || std::same_as<Record, PeakingBand> ||
    std::same_as<Record, VolumeParams>;

// One channel's target in a group seek (channelSetPositions): a byte position.
struct ChannelPosition {
    Handle channel = 0;
    std::int64_t pos = 0;
};

struct ChannelInfo {
    std::uint32_t freq = 0;     // sample rate, Hz
    std::uint32_t chans = 0;    // channel count
    std::uint32_t flags = 0;    // creation flags
    std::uint32_t origBits = 0; // bits per sample of the source file (0 if unknown)
};

struct DeviceInfo {
    std::string name;
    bool isDefault = false;
};

struct RecordInput {
    std::string name;
    std::uint32_t flags = 0; // kInputOff set when the input is switched off
    static constexpr std::uint32_t kInputOff = 0x10000;
};

// Sync callback: the sync's handle number (SyncHandle{sync} names it), the channel and a
// data value (0 but for MIDI syncs).
using SyncProc = std::function<void(Handle sync, Handle channel, std::uint32_t data)>;

// User stream procedure: fill `buffer` with up to `bytes` bytes in the stream's format and
// return how many were written; return fewer (or 0) to end the stream.
// Callbacks (syncs, stream procedures, DSP) must not throw.
using StreamProc = std::function<std::uint32_t(void* buffer, std::uint32_t bytes)>;

// Recording procedure of a capture channel (recordStart): `bytes` bytes of captured samples
// in the channel's format at `buffer`; return false to end the recording. Runs on the
// capture thread with SDL's device lock held: it may allocate (a growing voice buffer) but
// must not call the engine, wait for the UI thread or throw.
using RecordProc = std::function<bool(const void* buffer, std::uint32_t bytes)>;

// DSP callback on a channel: `samples` interleaved floats, `frames` frames; edit in place.
using DspProc = std::function<void(float* samples, std::uint32_t frames, std::uint32_t chans)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- status --------------------------------------------------------------------------
    ErrorCode errorGetCode() const; // last error of the calling thread
    static std::uint32_t version(); // 0x0204xxxx
    // Accepts FloatDsp (effects always run in float here) and option 1 (buffer length, ms:
    // the engine keeps its own short buffer). Other options: IllegalType.
    bool setConfig(ConfigOption option, std::uint32_t value);

    // --- devices -------------------------------------------------------------------------
    // device: 1 = the first output device, -1 = the system default, 0 = no sound (decoding only;
    // played channels are mixed in real time into nothing). Device 0 with flags::kDeviceOffline:
    // no mixing thread at all, the output advances only through render().
    // Fails with Already when open, Device for an unknown number, Driver when none can be opened.
    bool init(int device, std::uint32_t freq, std::uint32_t deviceFlags = 0);
    // Offline output only: plays the next `frames` frames exactly as a device would take them
    // (the same queue ahead, so positions are corrected the same way) and writes them to `out`
    // (interleaved stereo floats at the init() rate) unless it is null. Mixing happens on the
    // calling thread, which is the mixing thread for the call: syncs run on it. Call it from
    // the thread that calls init() and free(). Init when no output is open, NotAvailable on a
    // real-time output.
    bool render(float* out, std::size_t frames);
    // Frees every channel and closes the output (and nothing else). Harmless when not open.
    bool free();
    bool isInitialised() const;
    // How many channels exist (created and not yet freed), decoding channels included: what
    // a leak check counts.
    std::size_t channelCount() const;
    // How often the output device found the mix not ready since init() (each such underrun is
    // heard as a short fade out and in); 0 without a sound device. Any thread.
    std::uint64_t outputUnderruns() const;
    std::vector<DeviceInfo> outputDevices() const;

    bool recordInit(int device); // 0 = the first capture device, -1 = default
    bool recordFree();
    // Input i of the open recording device, nullopt past the last one (IllegalParam) or when
    // not open (Init). SDL names capture devices only: each device is one input, switched on.
    std::optional<RecordInput> recordGetInput(int index) const;
    // The level of recording input `input` (0..1, applied to the captured samples: SDL offers
    // no mixer control, so this scales what every capture channel receives). Init when not
    // open, IllegalParam for an unknown input or a level outside 0..1. recordGetVolume: -1 on error.
    bool recordSetInput(int input, float volume);
    float recordGetVolume() const;

    // Capture channels: the open recording device's samples at 44100 Hz, 1 or 2 channels,
    // 16-bit (or float with flags::kFloat), handed to `proc` in blocks of at most 1024 frames
    // (about 23 ms) on the capture thread from now on. The device captures while any capture
    // channel runs. Returns the channel's handle (a handle of its own kind: only the record*
    // calls take it); 0 with Init (recordInit not done), Freq (another rate), Format (other
    // channel counts or flags) or Memory.
    Handle recordStart(std::uint32_t freq, std::uint32_t chans, std::uint32_t recordFlags, RecordProc proc);
    // Ends the channel: once this returns its procedure is never called again, so the caller
    // may read what the procedure wrote. The handle is then invalid. Any thread but the
    // capture thread.
    bool recordStop(Handle channel);
    // True until the procedure returned false or the channel was stopped.
    bool recordIsActive(Handle channel) const;
    // Peak level of the latest captured block: low 16 bits left, high 16 bits right
    // (0..32768), as channelGetLevel; -1 on error.
    std::int32_t recordGetLevel(Handle channel) const;
    // Bytes handed to the procedure so far; -1 on error.
    std::int64_t recordGetPosition(Handle channel) const;

    // --- creating channels ---------------------------------------------------------------
    // A file stream decoded by libsndfile (MP3, WAV, FLAC, OGG...). Flags: kDecode, kFloat,
    // kLoop, kAutoFree. Needs init() unless kDecode is given. 0 with FileOpen or FileForm.
    Handle streamCreateFile(const std::string& path, std::uint32_t streamFlags);
    // A stream filled by `proc` (may be empty: the stream then produces nothing but exists).
    Handle streamCreate(std::uint32_t freq, std::uint32_t chans, std::uint32_t streamFlags, StreamProc proc);
    // A tempo stream over `source` (which must be a decoding channel). Flags: kDecode,
    // kFreeSource, kLoop. With tempo 0 % and pitch 0 it passes the source through bit-exactly.
    Handle tempoCreate(Handle source, std::uint32_t streamFlags);

    // --- mixers ----------------------------------------------------------------------------
    // A mixer sums decoding channels (its sources: tempo streams over the stems of a
    // multitrack song) into one stream of `chans` (1 or 2) channels at `freq` Hz. It is a
    // channel like any other: played or decoded (kDecode), with volume, effects, DSP, syncs,
    // encoders, data, FFT and level. Flags: kDecode, kFloat, kMixerEnd, kMixerNonStop.
    // Needs init() unless kDecode. 0 with Freq or IllegalParam.
    // - Each source is taken to stereo (mono doubled, channels past two dropped), resampled
    //   linearly when its rate differs, and scaled by its own Volume attribute (a change glides
    //   over one block). A source's tempo and pitch attributes act as on any tempo stream.
    // - A source that is not ready (its file decoded ahead fell behind) holds the whole mix
    //   back for that block rather than drift from the others.
    // - Position: the frames the mix has handed on (what is heard, when played). The length
    //   is unknown (-1, NotAvailable). channelSetPosition on the mixer moves every source to
    //   the same time within one mixing step (clamped to each source's end) and sets the mix's
    //   own position there. channelSetPosition / channelSetPositions on sources also drop what
    //   the mixer had buffered of them, so a group seek of all its sources is heard at once.
    // - A freed source leaves the mix at once. Freeing the mixer leaves its sources alone.
    // - Pulling runs on the mixing thread (played) or the caller (decoding) under the mixer's
    //   lock; nothing there allocates, waits for the disk or takes the engine's lock.
    Handle mixerCreate(std::uint32_t freq, std::uint32_t chans, std::uint32_t mixerFlags);
    // Adds `source` (a decoding channel, not itself a mixer, of at most 8 channels) to `mixer`.
    // addFlags: none defined (pass 0). A played mixer's file sources start decoding ahead on a
    // reader thread. Fails with Handle (bad handle), IllegalType (`mixer` is no mixer, or
    // `source` is one), Decode (`source` is not decoding), Already (`source` is in a mixer
    // already) or IllegalParam (16 sources, or too many channels).
    bool mixerAddChannel(Handle mixer, Handle source, std::uint32_t addFlags = 0);

    // Frees any channel (and the source of a tempo stream created with kFreeSource). Its
    // auto-free encoders (encodeStart with kAutoFree) have their input closed; off the mixing
    // thread the call also waits for them to finish, on the mixing thread (an End sync) it
    // never waits: encodeStop collects them later.
    bool channelFree(Handle channel);

    // --- playback ------------------------------------------------------------------------
    // What is heard never steps: a played channel that starts, resumes or restarts fades in,
    // one that pauses, stops, ends or is freed fades out from where it was, and a seek glides
    // from the old sample to the new one, each over ~6 ms of the mix (the channel's position
    // and data are not changed by this).
    // restart: start from the beginning; otherwise resume from where the channel is (a channel
    // that played to its end starts again). Decoding channels: Decode.
    bool channelPlay(Handle channel, bool restart);
    bool channelPause(Handle channel); // NoPlay when not playing; Decode for decoding channels
    bool channelStop(Handle channel);  // keeps the position; no effect on decoding channels
    ActiveState channelIsActive(Handle channel) const; // decoding channels: Playing until the end

    // --- position and length -------------------------------------------------------------
    std::int64_t channelGetLength(Handle channel, PosMode mode = PosMode::Byte) const; // -1 on error
    // Played channels: what is being heard (the mixed-ahead part not counted). Tempo streams:
    // the position in their source. MidiTick: MIDI streams only (NotAvailable otherwise).
    std::int64_t channelGetPosition(Handle channel, PosMode mode = PosMode::Byte) const;
    bool channelSetPosition(Handle channel, std::int64_t pos, PosMode mode = PosMode::Byte);
    // A group seek: moves every listed channel (bytes, as channelSetPosition) between the same
    // two mixing steps, so stems of one song never drift apart by a block; each glides as a
    // seek does. All or nothing: a bad handle (Handle), a channel listed twice or a bad
    // position (Position), or a channel that cannot seek (NotFile) moves none of them.
    // SetPosition syncs fire on the calling thread once all have moved. Not on the mixing thread.
    bool channelSetPositions(const std::vector<ChannelPosition>& targets);
    double channelBytes2Seconds(Handle channel, std::int64_t bytes) const;   // negative on error
    std::int64_t channelSeconds2Bytes(Handle channel, double seconds) const; // -1 on error
    bool channelGetInfo(Handle channel, ChannelInfo& info) const;

    // --- attributes, effects, syncs, DSP -------------------------------------------------
    bool channelSetAttribute(Handle channel, Attribute attribute, float value);
    bool channelGetAttribute(Handle channel, Attribute attribute, float& value) const;
    // Volume scales a played channel's share of the output and a mixer source's share of
    // its mix (other decoding channels are pulled unscaled); a change glides over one mixing block (~12 ms).
    // Tempo attributes: tempo streams only (IllegalType), out of range: IllegalParam. Current tempo ratio of
    // a tempo stream: 1 + TempoPercent / 100 (1 = unchanged), 0 on error.
    float tempoGetRateRatio(Handle channel) const;

    // Adds an effect; higher priority runs first (effects and DSP share one order). Returns the
    // effect handle; an unknown type fails with IllegalType, a channel of more than 8 channels
    // with Format. Works on played and decoding channels alike.
    // - PitchShift starts neutral (samples pass untouched); once shifting, it keeps a stream's
    //   length and timing: output frame n is input frame n (within a few ms of the shifter's
    //   splicing) and the total frame count is unchanged. A change of its parameters on a
    //   played channel is heard within ~100 ms, crossfaded (no click).
    // - Reverb, Compressor, PeakingEq and Volume keep the stream's length and timing (no
    //   latency). Reverb, Compressor and PeakingEq start with their records' defaults (a
    //   PeakingEq with no band: it passes the signal until a band is set) and fade in from the
    //   dry signal over ~20 ms; Volume starts at level 1. Every parameter change glides (no
    //   click): gains and frequencies over a few ms, a volume level over its record's seconds
    //   (at least 20 ms).
    FxHandle channelSetFX(Handle channel, FxType type, int priority);
    // Writes or reads an effect's whole parameter record (EffectRecord: the record of the
    // effect's FxType). A record written here reaches the mixing thread whole at its next block
    // (never half old, half new) and the effect glides to it. Reading gives the record last
    // written (or the defaults); for PeakingEq the record's `band` names the band to read.
    // Fails with Handle for a bad, freed or non-effect handle, IllegalType when the record is
    // not the effect's kind, and IllegalParam (changing nothing) for values out of range:
    // - PitchShiftParams: as described there.
    // - ReverbParams: the ranges of the record; none is clamped here.
    // - CompressorParams: gain -60 ... 60 dB, threshold -120 ... 0 dB, ratio 1 ... 1000,
    //   attack 0.01 ... 500 ms, release 1 ... 5000 ms.
    // - PeakingBand: band 0 ... 15, bandwidth 0.01 ... 8 octaves (or, at 0 or below, Q 0.01 ...
    //   100), centre above 0 Hz, gain -60 ... 60 dB. Reading a band never written: IllegalParam.
    // - VolumeParams: level 0 ... 16, seconds 0 ... 3600.
    // Not a number is out of every range. Any thread; takes the channel's lock briefly.
    template <EffectRecord Record> bool fxSetParameters(FxHandle fx, const Record& params);
    template <EffectRecord Record> bool fxGetParameters(FxHandle fx, Record& params) const;
    // The effect's handle is invalid at once. Reverb, Compressor, PeakingEq and Volume glide
    // back to the dry signal (~20 ms) before they leave; a pitch shift under way fades back to
    // the dry signal (~46 ms), keeping the stream's length and timing. Handle for a handle
    // that is not an effect of `channel`.
    bool channelRemoveFX(Handle channel, FxHandle fx);

    // `type` may carry kSyncMixTime (withMixTime); `param` matters to MidiEvent syncs only.
    SyncHandle channelSetSync(Handle channel, SyncType type, std::uint64_t param, SyncProc proc);
    bool channelRemoveSync(Handle channel, SyncHandle sync);

    DspHandle channelSetDSP(Handle channel, DspProc proc, int priority);
    bool channelRemoveDSP(Handle channel, DspHandle dsp);

    // --- data ----------------------------------------------------------------------------
    // Decoding channel: pulls and consumes up to `bytes` bytes in the channel's format and
    // returns how many were produced (0 at the end, -1 on error). Played channel: copies the
    // latest `bytes` bytes (at most 32768 frames) that were sent to the device, without
    // consuming anything.
    // At the end of a decoding channel: 0 with ErrorCode::Ended. 16-bit output is clipped.
    std::int64_t channelGetData(Handle channel, void* buffer, std::uint32_t bytes);
    // Like channelGetData, but always floats whatever the channel's format; returns the number
    // of floats written (not bytes).
    std::int64_t channelGetDataFloat(Handle channel, float* buffer, std::uint32_t floats);
    // Magnitudes of a 32768-point FFT of the next block (Hann window, channels mixed to mono):
    // writes 16384 floats, bin k at k x rate / 32768 Hz, scaled |X[k]| x 2 / 32768 (a full-scale
    // sine on a bin peaks near 0.5). Decoding channels consume 32768 frames (fewer at the end,
    // zero-padded) and return the bytes consumed, then 0 with ErrorCode::Ended; played channels
    // analyse the latest output and return 32768 frames' worth of bytes.
    static constexpr std::uint32_t kFft32768Bins = 16384;
    std::int64_t channelGetFft32768(Handle channel, float* magnitudes);
    // Peak level of the latest 20 ms of output: low 16 bits left, high 16 bits right (0..32768);
    // -1 on error. Decoding channels: the next 20 ms are consumed.
    std::int32_t channelGetLevel(Handle channel) const;

    // Tempo of a decoding channel between `startSeconds` and `endSeconds` (clipped to its end)
    // in beats per minute, by aubio's beat tracker on the channels mixed to mono. The channel
    // is consumed from `startSeconds`; with flags::kFreeSource it is freed afterwards (also on
    // failure). flags::kBpmMult2 doubles a half-time reading. Any thread but the mixing thread;
    // it decodes the range (about 0.1 s for 30 s of MP3). 0 with Handle, Decode (a played
    // channel), IllegalParam (an empty or reversed range) or Ended (no steady beat found).
    float bpmDecodeGet(Handle channel, double startSeconds, double endSeconds, std::uint32_t bpmFlags);

    // --- sound fonts and MIDI streams -------------------------------------------------------
    // A MIDI stream plays a Standard MIDI File (format 0 or 1; KAR files are format 1) through
    // FluidSynth with its sound font, as a channel like any other: played through the mixer or
    // decoded (kDecode), with volume, effects, DSP, syncs, FFT, level and encoders. It renders
    // where channels are pulled: a played stream on the engine's mixing thread, a little ahead
    // of the device (synthesis is CPU work with no disk and no allocation, so it needs no reader
    // thread; FluidSynth runs with one core). Other threads hold the synthesiser only for a
    // moment (an event, a tuning), except while a font is bound to a playing stream: the mixing
    // thread does not wait for that, the stream is starved meanwhile (a gap, as a file stream
    // whose reader fell behind).
    // Positions: PosMode::Byte counts the stream's output; PosMode::MidiTick the file's ticks
    // (what is heard, on a played stream). A seek (by tick or byte; a byte position lands on the
    // tick at its time) silences the notes sounding and restores the programs, controllers and
    // pitch bends in force at the target, so the song sounds there as if played from the start.
    // The byte length is the song's length at the current tempo factor.

    // Loads a SoundFont 2 file. Returns the font handle, 0 with FileOpen (missing) or FileForm
    // (not a sound font). fontFlags: none are defined (pass 0).
    Handle midiFontInit(const std::string& path, std::uint32_t fontFlags = 0);
    // The handle becomes invalid; streams bound to the font keep playing it, and it stops being
    // the default for new streams.
    bool midiFontFree(Handle font);
    // The font's output level, 0..10 (IllegalParam outside), applied by every stream bound to
    // it within one rendered block; 1 is the font's own level. New fonts start at 1.
    bool midiFontSetVolume(Handle font, float volume);
    float midiFontGetVolume(Handle font) const; // -1 on error
    // Binds `font` to a MIDI stream (FluidSynth loads it for the stream; the programs and
    // controllers in force are restored). stream 0: the font new MIDI streams start with
    // (font 0 clears it). IllegalType when `stream` is not a MIDI stream. Not on the mixing thread.
    bool midiStreamSetFont(Handle stream, Handle font);

    // A MIDI stream of the file at `path`, rendered at `freq` Hz stereo (float with kFloat).
    // Flags: kDecode, kFloat, kLoop, kAutoFree (kUnicode accepted). It starts with the default
    // font, or none (silent, yet positions and syncs run). Needs init() unless kDecode.
    // 0 with FileOpen (unreadable), FileForm (empty, not a MIDI file, bad header, no readable
    // track, too large) or Freq. A file damaged inside a track plays up to the damage.
    Handle midiStreamCreateFile(const std::string& path, std::uint32_t streamFlags,
                                std::uint32_t freq = 44100);
    // Sends an event to MIDI channel `channel` (0..15) of a stream; any thread, heard within
    // one mixing block. FineTune and Volume act on that channel. Transpose moves every channel
    // but the drum channel 9 together (sent to 9 it changes nothing). Tempo sets the tempo in
    // force from here to `param` microseconds per quarter note by scaling every tempo of the
    // song by param / (the song's own tempo here): the scale survives the song's later tempo
    // changes and seeks (channel ignored). IllegalParam for a bad channel or value, IllegalType
    // for a channel that is not a MIDI stream.
    bool midiStreamEvent(Handle stream, int channel, MidiEventType event, std::uint32_t param);
    // Reads an event's current value back: FineTune, Volume and Transpose as sent; Tempo gives
    // the song's own tempo at the rendered position (before the scale). -1 on error.
    std::int64_t midiStreamGetEvent(Handle stream, int channel, MidiEventType event) const;
    // The lyric or text events of a stream's file in time order (empty when it has none).
    std::vector<MidiMark> midiStreamGetMarks(Handle stream, MidiMarkType type) const;

    // --- encoders ------------------------------------------------------------------------
    // Attaches an external encoder (Debian's `lame`, started from launch.argv, never through a
    // shell) to `channel`: every frame the channel hands on from now, pulled from a decoding
    // channel or mixed from a played one, reaches the encoder's standard input as a WAV
    // header and 16-bit PCM at the channel's rate and channel count. A writer thread of the
    // encoder's own feeds it through a bounded queue (about 1.5 s): a decoding channel's
    // puller waits when the queue is full; a played channel never waits, and an encoder
    // that falls that far behind is marked failed. Flag kAutoFree: the encoder goes with the
    // channel (channelFree closes its input and waits for the process; a channel freed on
    // the mixing thread, by kAutoFree at its end or by an End sync, only closes it). Returns the encoder
    // handle, 0 with Handle (bad channel), Create (the encoder could not start: encodeLastMessage says why).
    EncoderHandle encodeStart(Handle channel, const EncoderLaunch& launch, std::uint32_t encodeFlags);
    // The same with a 16-bit WAV file at `path` as the encoder (the recorder's tracks).
    EncoderHandle encodeStartWavFile(Handle channel, const std::string& path, std::uint32_t encodeFlags);
    // Ends the encoder's input (if its channel has not), waits for it and returns how it
    // ended; the handle is then invalid. Also collects an encoder its channel already freed.
    // Any thread but the mixing thread. Bad handle: ok false with ErrorCode::Handle.
    EncodeStatus encodeStop(EncoderHandle encoder);
    // True while the encoder takes data (started, input not closed, not failed).
    bool encodeIsActive(EncoderHandle encoder) const;
    // Why the calling thread's last encodeStart/encodeStartWavFile failed.
    std::string encodeLastMessage() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace sonavel::engine

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sonavel::testsupport {

// Small generated audio fixtures for tests and benchmarks: tuned chords, sines, signals from a
// formula, silence, raw bytes, sound files written with libsndfile and MP3 files encoded by
// the system's lame. Files go wherever the caller says, usually into a TempDir. Nothing here
// is shared between threads.

enum class WavSamples { Pcm16, Float32 };
// Mp3 uses libsndfile's own MPEG writer, which not every libsndfile build has.
enum class SoundFileKind { Flac, Ogg, Mp3 };

// Interleaved samples of `channels` channels at `rate` Hz.
struct Signal {
    int rate = 44100;
    int channels = 1;
    std::vector<float> samples;

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// Semitone offsets from A4 of the notes of a chord.
using Chord = std::vector<int>;

// A rich A-major chord spread over four octaves (A2 ... E6), enough to pin a tuning.
const Chord& aMajorChord();

// `seconds` of `chord` tuned so that A4 = `referenceHz`: each note a sine with three
// harmonics, every channel the same, peak below full scale.
Signal tunedChord(double referenceHz, const Chord& chord, double seconds, int rate = 44100, int channels = 1,
                  float gain = 0.5f);
Signal silence(double seconds, int rate = 44100, int channels = 1);

// `seconds` of a sine of `hz` at peak `amplitude`, every channel the same.
Signal sine(double hz, double seconds, int rate = 44100, int channels = 1, float amplitude = 0.5f);

// A metronome at `bpm`: a 40 ms decaying 1.5 kHz click on every beat over a quiet 220 Hz
// drone (never digital silence between clicks), stereo.
Signal clickTrack(double bpm, double seconds, int rate = 44100);

// `frames` frames whose sample at (frame, channel) is `sample(frame, channel)`.
Signal generated(int rate, int channels, std::int64_t frames,
                 const std::function<float(std::int64_t, int)>& sample);

// Appends `tail` to `head` (same rate and channel count).
void append(Signal& head, const Signal& tail);

// Writes a WAV file; false (with nothing promised about the file) when libsndfile refuses.
bool writeWav(const std::string& path, const Signal& signal, WavSamples format = WavSamples::Pcm16);

// Writes a FLAC, Ogg Vorbis or MP3 file through libsndfile; false when it refuses (for MP3,
// also when this libsndfile cannot write MPEG).
bool writeSoundFile(const std::string& path, const Signal& signal, SoundFileKind kind);

// Writes raw bytes, e.g. a zero-length file or random noise.
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> randomBytes(std::size_t count, std::uint32_t seed);

// The first `keep` bytes of `source` written to `target`.
bool truncateCopy(const std::string& source, const std::string& target, std::size_t keep);

// Path of the lame encoder, or empty when it is not installed.
std::string lamePath();

// Encodes a WAV file to MP3 with lame (constant 128 kbit/s, quiet). False when lame is missing
// or fails.
bool encodeMp3(const std::string& wavPath, const std::string& mp3Path);

// Frequency of the strongest peak of `samples` (mono) within 10 Hz of `guessHz`: Hann-windowed
// DFT one bin apart, refined by parabolic interpolation of the log magnitudes.
double measurePeakHz(const std::vector<float>& samples, double rate, double guessHz);

// Frequency of a clean tone in channel `chan` of interleaved samples over frames [from, to),
// from its first and last upward zero crossings placed between samples by linear
// interpolation: far finer than a cent for a sine. 0 with fewer than two crossings.
double zeroCrossingHz(const std::vector<float>& interleaved, std::size_t from, std::size_t to, double rate,
                      std::size_t chans = 2, std::size_t chan = 0);

// The interval from `reference` to `hz` in cents.
double centsFrom(double hz, double reference);

// The largest step between neighbouring samples of the left channel of interleaved stereo,
// over frames [from, to) (from >= 1): a click shows as a step far above a clean signal's.
float largestLeftStep(const std::vector<float>& stereo, std::size_t from, std::size_t to);

} // namespace sonavel::testsupport

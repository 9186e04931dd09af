#pragma once
// Small generated audio files for the engine tests: written with libsndfile into a fresh
// temporary folder that is removed with the object.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sonavel::engine::test {

class AudioFixtures {
public:
    AudioFixtures();
    ~AudioFixtures();
    AudioFixtures(const AudioFixtures&) = delete;
    AudioFixtures& operator=(const AudioFixtures&) = delete;

    // A WAV file of `frames` frames whose sample (frame, channel) is `sample(frame, channel)`.
    // `subtype` is a libsndfile subtype (SF_FORMAT_PCM_16, SF_FORMAT_FLOAT...).
    std::string writeWav(const std::string& name, int rate, int chans, std::int64_t frames, int subtype,
                         const std::function<float(std::int64_t, int)>& sample);
    // A sine of `hz` at `amplitude` on every channel.
    std::string writeSine(const std::string& name, double hz, double seconds, int chans = 2,
                          float amplitude = 0.5f, int subtype = 0x0002 /* SF_FORMAT_PCM_16 */);
    // An MP3 (libsndfile's LAME writer) of a sine; empty if this libsndfile cannot write MP3.
    std::string writeMp3Sine(const std::string& name, double hz, double seconds);
    std::string writeBytes(const std::string& name, const std::vector<unsigned char>& bytes);
    std::filesystem::path dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

// Frequency of the strongest peak of `samples` (mono) within 10 Hz of `guessHz`: Hann-windowed
// DFT one bin apart, refined by parabolic interpolation of the log magnitudes.
double measurePeakHz(const std::vector<float>& samples, double rate, double guessHz);

} // namespace sonavel::engine::test

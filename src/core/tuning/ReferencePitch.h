#pragma once

#include <cstdint>
#include <string>

namespace sonavel::engine {
class Engine;
}

namespace sonavel::core {

class AnalysisSource;

// Error numbers of a failed measurement, as the window and the command-line tool report them.
inline constexpr std::int32_t kPitchErrorFileNotFound = 53;
inline constexpr std::int32_t kPitchErrorStreamCreate = -2147221502; // 0x80040002
inline constexpr std::int32_t kPitchErrorChannelInfo = -2147221501;  // 0x80040003

// Outcome of one reference-pitch measurement: either the best reference (with the whole-hertz
// caption the window shows) or an error number with the message the user sees.
// A plain value; any thread may hold and read it.
class PitchResult {
public:
    static PitchResult success(float bestReference, int blocksRead);
    static PitchResult failure(std::int32_t errorNumber, std::string message);

    bool ok() const { return m_ok; }
    float bestReference() const { return m_bestReference; }
    // The best reference rounded down to whole hertz, e.g. "439" for 439.90097.
    std::string caption() const;
    int blocksRead() const { return m_blocksRead; }
    std::int32_t errorNumber() const { return m_errorNumber; }
    const std::string& message() const { return m_message; }

private:
    bool m_ok = false;
    float m_bestReference = 0.0f;
    int m_blocksRead = 0;
    std::int32_t m_errorNumber = 0;
    std::string m_message;
};

// Whole-hertz caption of a reference: floor, as a plain integer without sign padding.
std::string pitchCaption(float bestReference);

// Measures the reference tuning (A4, 424..448 Hz) of the audio file at `path` from the summed
// spectrum of its first 100 seconds. Decodes through `engine` (no output device needed) on the
// calling thread and blocks until done. Never throws for bad files: a missing file (or a path
// that is not a regular file), a stream the engine cannot open and a failed channel query come
// back as failures; a file that yields no audio at all measures 440.
PitchResult GetPitch(engine::Engine& engine, const std::string& path);

// The same measurement over any analysis source (the engine, or a scripted one in tests).
PitchResult GetPitch(AnalysisSource& source, const std::string& path);

} // namespace sonavel::core

/*
 * Measures a song's reference pitch by summing the spectra of its opening part and searching the
 * sum for the best candidate. The path check, the opening of the stream and the channel query can
 * each end the run with a failure result that carries a number and a message. The engine overload
 * wraps the engine in a source and passes control to the general one.
 */
#include "core/tuning/ReferencePitch.h"

#include "core/tuning/AnalysisSource.h"
#include "core/tuning/CandidateSearch.h"
#include "core/tuning/SpectrumAccumulator.h"
#include "engine/Engine.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace sonavel::core {

namespace {

constexpr double kAnalysedSeconds = 100.0;

bool isPlainFile(const std::string& path) {
    // With an error_code the check does not throw on a filesystem error; an unreachable path
    // simply counts as no file.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Frees the analysis stream on every path once it exists.
class StreamOwner {
public:
    StreamOwner(AnalysisSource& source, engine::Handle stream) : m_source(source), m_stream(stream) {}
    ~StreamOwner() { m_source.freeStream(m_stream); }
    // A copy would free the same stream a second time.
    StreamOwner(const StreamOwner&) = delete;
    StreamOwner& operator=(const StreamOwner&) = delete;

private:
    AnalysisSource& m_source;
    engine::Handle m_stream;
};

} // namespace

PitchResult PitchResult::success(float bestReference, int blocksRead) {
    PitchResult result;
    result.m_ok = true;
    result.m_bestReference = bestReference;
    result.m_blocksRead = blocksRead;
    return result;
}

PitchResult PitchResult::failure(std::int32_t errorNumber, std::string message) {
    // The defaults stay in place: m_ok is false, so caption() is empty and the reference reads 0.
    PitchResult result;
    result.m_errorNumber = errorNumber;
    result.m_message = std::move(message);
    return result;
}

std::string PitchResult::caption() const {
    return m_ok ? pitchCaption(m_bestReference) : std::string();
}

std::string pitchCaption(float bestReference) {
    const double whole = std::floor(static_cast<double>(bestReference));
    // NaN and infinity have no integer value to convert to, so the default reference is shown
    // instead.
    if (!std::isfinite(whole)) {
        return pitchCaption(kDefaultReference);
    }
    return std::to_string(static_cast<long long>(whole));
}

PitchResult GetPitch(engine::Engine& engine, const std::string& path) {
    EngineAnalysisSource source(engine);
    return GetPitch(source, path);
}

PitchResult GetPitch(AnalysisSource& source, const std::string& path) {
    if (!isPlainFile(path)) {
        return PitchResult::failure(kPitchErrorFileNotFound, "Source audio file was not found. " + path);
    }
    const engine::Handle stream = source.openStream(path);
    if (stream == 0) {
        return PitchResult::failure(kPitchErrorStreamCreate, "BASS_StreamCreateFile bass.dll error " +
                                                                 std::to_string(source.lastError()));
    }
    // Created only after the zero check, so a failed open frees nothing. On a failed query below,
    // lastError() is read while the return value is built, before this destructor runs and calls
    // the source again.
    StreamOwner owner(source, stream);

    engine::ChannelInfo info;
    if (!source.channelInfo(stream, info)) {
        return PitchResult::failure(kPitchErrorChannelInfo, "BASS_ChannelGetInfo bass.dll error " +
                                                                std::to_string(source.lastError()));
    }
    const float delta = binWidth(static_cast<float>(info.freq));
    // The time limit is turned into bytes because the accumulator counts the bytes each block
    // reports.
    const std::int64_t byteLimit = source.secondsToBytes(stream, kAnalysedSeconds);

    const SummedSpectrum spectrum = accumulateSpectrum(
        [&](float* magnitudes) { return source.nextBlockSpectrum(stream, magnitudes); }, byteLimit);
    // A song without audio arrives here with an all-zero sum and still ends as a success; a
    // blocksRead() of 0 tells it apart.
    const CandidateResult best = searchCandidates(spectrum.summed, delta);
    return PitchResult::success(best.bestReference, spectrum.blocksRead);
}

} // namespace sonavel::core

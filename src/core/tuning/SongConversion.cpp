#include "core/tuning/SongConversion.h"

#include "core/audio/SongKind.h"
#include "core/tuning/ConversionLimiter.h"
#include "core/tuning/ConvertedFile.h"
#include "core/tuning/MidiConversionSource.h"
#include "core/tuning/PitchShift.h"
#include "engine/encoder/EncoderLaunch.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace sonavel::core {

namespace {

namespace fs = std::filesystem;
using engine::Handle;

constexpr std::uint32_t kRequestBytes = 20000;

// Deletes the encoder's output whatever way the conversion ends.
struct EncoderOutputGuard {
    fs::path path;
    ~EncoderOutputGuard() {
        std::error_code ec;
        fs::remove(path, ec);
    }
};

ConversionResult failed(std::string message) {
    return {ConversionOutcome::Failed, std::move(message)};
}

std::string encoderStartMessage(engine::Engine& engine, const ConversionRequest& request) {
    const std::string why = engine.encodeLastMessage();
    if (engine.errorGetCode() == engine::ErrorCode::Create && why.find("not found") != std::string::npos)
        return "The MP3 encoder lame was not found (looked in " +
               (request.programFolder.empty() ? request.encoderFolder : request.programFolder) +
               " and on PATH); install Debian's lame package to convert songs.";
    // It may have started and gone away before taking its input: that is a failure of lame
    // itself, not of starting it, and the message says so either way.
    return "The MP3 encoder lame failed at start: " + why;
}

// Why lame did not finish, cause first, lame's own words after. A write error or the file
// size limit (SIGXFSZ) means the disk holding its output is full or the file too large.
std::string encoderFailureMessage(const engine::EncodeStatus& status, const ConversionRequest& request) {
    const int signal = status.exitStatus > 128 ? status.exitStatus - 128 : 0;
    if (signal == SIGXFSZ || status.message.find("rror writing") != std::string::npos)
        return "The MP3 encoder lame could not write its output in " + request.encoderFolder +
               ": the disk is full or the file size limit was reached (" + status.message + ").";
    if (signal > 0 && status.message.find("signal") != std::string::npos) {
        const char* name = sigabbrev_np(signal);
        return "The MP3 encoder lame was ended by signal " + std::to_string(signal) +
               (name ? std::string(" (SIG") + name + ")" : std::string()) + " before it finished.";
    }
    return "The MP3 encoder lame failed: " + status.message;
}

// Frees the sound font of a MIDI conversion once its stream is gone.
struct FontGuard {
    engine::Engine& engine;
    Handle handle = 0;
    ~FontGuard() {
        if (handle != 0)
            engine.midiFontFree(handle);
    }
};

// A song whose decoding stops well short of the length its header states (an MP3 cut off
// in a download) is damaged: converting it would pass off half a song as the whole. Small
// differences are the decoder's estimates (an MP3 without a length header) and pass.
bool endsEarly(std::int64_t pulled, std::int64_t stated, const engine::ChannelInfo& info) {
    const std::int64_t second = std::int64_t{info.freq} * info.chans * 2;
    return stated > 0 && pulled < stated - std::max(second, stated / 50);
}

} // namespace

ConversionResult convertSong(engine::Engine& engine, const ConversionRequest& request,
                             ConversionProgress& progress) {
    progress.bytePosition = 0;
    progress.byteLength = 0;
    const fs::path encoderOutput = fs::path(request.encoderFolder) / request.encoderOutput;
    EncoderOutputGuard guard{encoderOutput};
    {
        std::error_code ec;
        fs::remove(encoderOutput, ec); // a stale output must never pass for this song's
    }
    if (!fs::is_directory(request.encoderFolder))
        return failed("The encoder's working folder " + request.encoderFolder + " does not exist.");
    const fs::path resultFolder = fs::path(request.resultPath).parent_path();
    if (!resultFolder.empty() && !fs::is_directory(resultFolder))
        return failed("The folder " + resultFolder.string() + " does not exist.");

    // Source (16-bit, decoding) with the pitch shift; the processed stream passes it through.
    // A MIDI song is rendered at the target's tuning and needs no shift.
    Handle processed = 0;
    FontGuard font{engine};
    if (songKindOf(request.sourcePath) == SongKind::Midi) {
        MidiConversionSource midi =
            openMidiConversionSource(engine, request.sourcePath, request.soundFontPath, request.semitones);
        font.handle = midi.font;
        if (midi.stream == 0)
            return failed(midi.message);
        processed = midi.stream;
    } else {
        const Handle source =
            engine.streamCreateFile(request.sourcePath, engine::flags::kDecode | engine::flags::kUnicode);
        if (source == 0)
            return failed("The song " + request.sourcePath + " could not be read as audio.");
        processed = engine.tempoCreate(source, engine::flags::kDecode | engine::flags::kFreeSource);
        if (processed == 0) {
            engine.channelFree(source);
            return failed("The song " + request.sourcePath + " could not be prepared for conversion.");
        }
        setPitchShift(engine, source, request.semitones);
    }
    // The shifter may push a loud master past full scale: limit gently before the 16-bit
    // encoder input instead of clipping.
    engine::ChannelInfo info;
    engine.channelGetInfo(processed, info);
    auto limiter = std::make_shared<ConversionLimiter>(info.freq);
    engine.channelSetDSP(
        processed,
        [limiter](float* samples, std::uint32_t frames, std::uint32_t chans) {
            limiter->process(samples, frames, chans);
        },
        0);
    progress.byteLength = std::max<std::int64_t>(0, engine.channelGetLength(processed));

    engine::EncoderLaunch launch;
    launch.argv = {"lame", "-b", "192", "-", request.encoderOutput};
    launch.workingFolder = request.encoderFolder;
    launch.programFolder = request.programFolder.empty() ? request.encoderFolder : request.programFolder;
    const engine::EncoderHandle encoder = engine.encodeStart(processed, launch, engine::flags::kAutoFree);
    if (!encoder) {
        ConversionResult result = failed(encoderStartMessage(engine, request));
        engine.channelFree(processed);
        return result;
    }

    // Every request drives the chain: decode, shift, pass through, and on to the encoder.
    // The loop runs until the processed stream ends, so the last shifted frames still held
    // after the source has ended reach the encoder too.
    std::vector<unsigned char> buffer(kRequestBytes);
    bool cancelled = false;
    bool readError = false;
    std::int64_t pulled = 0;
    for (;;) {
        if (progress.cancelRequested.load()) {
            cancelled = true;
            break;
        }
        const std::int64_t got = engine.channelGetData(processed, buffer.data(), kRequestBytes);
        if (got < 0)
            readError = engine.errorGetCode() != engine::ErrorCode::Ended;
        if (got <= 0)
            break;
        pulled += got;
        const std::int64_t pos = engine.channelGetPosition(processed);
        if (pos >= 0)
            progress.bytePosition = pos;
    }
    if (!cancelled)
        progress.bytePosition =
            std::max<std::int64_t>(progress.bytePosition.load(), progress.byteLength.load());

    engine.channelFree(processed); // frees the source and ends the encoder's input
    const engine::EncodeStatus status = engine.encodeStop(encoder);
    if (cancelled)
        return {ConversionOutcome::Cancelled, {}};
    if (readError)
        return failed("The song " + request.sourcePath + " could not be read to its end.");
    if (endsEarly(pulled, progress.byteLength.load(), info))
        return failed("The song " + request.sourcePath +
                      " ends before its stated length: the file is truncated or damaged.");
    if (!status.ok)
        return failed(encoderFailureMessage(status, request));
    std::error_code ec;
    if (!fs::is_regular_file(encoderOutput, ec) || fs::file_size(encoderOutput, ec) == 0)
        return failed("The MP3 encoder lame left no " + request.encoderOutput + ".");

    std::string message;
    if (!ConvertedFile::assemble(encoderOutput.string(), request.sourcePath, request.resultPath,
                                 request.targetTag, message))
        return failed(message);
    return {ConversionOutcome::Done, {}};
}

} // namespace sonavel::core

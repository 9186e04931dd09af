#pragma once
// Retuning a whole song into an MP3: decode, pitch-shift by a fixed offset (a MIDI or KAR song
// is rendered in tune instead), encode with the external encoder, and put the result into
// place only once it is complete. Used by the
// window's CONVERT command (on a worker thread) and by `sonavel-cli convert` (one job per
// worker). convertSong blocks; progress and cancellation travel through ConversionProgress,
// which the caller may read and write from any thread.

#include "engine/Engine.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace sonavel::core {

struct ConversionRequest {
    std::string sourcePath;                   // the song to convert
    double semitones = 0.0;                   // the target's offset
    std::string resultPath;                   // where the finished MP3 goes (replaced if present)
    std::string encoderFolder;                // the encoder's working folder; a `lame` here wins over PATH
    std::string encoderOutput = "output.mp3"; // the encoder's output name inside encoderFolder
    std::string targetTag;                    // written into the result's ID3v1 comment, e.g. "432"
    std::string programFolder;                // searched for `lame` before PATH; empty = encoderFolder
    std::string soundFontPath;                // MIDI and KAR songs are rendered with this font
};

struct ConversionProgress {
    std::atomic<std::int64_t> bytePosition{0}; // processed stream's position, 16-bit bytes
    std::atomic<std::int64_t> byteLength{0};   // its length, once known
    std::atomic<bool> cancelRequested{false};  // set by the caller; honoured within one block
};

enum class ConversionOutcome { Done, Cancelled, Failed };

struct ConversionResult {
    ConversionOutcome outcome = ConversionOutcome::Failed;
    std::string message; // a plain sentence for the user when Failed
};

// Converts request.sourcePath. Neither a cancelled nor a failed conversion leaves a file at
// resultPath or the encoder's output behind. `engine` needs no open device.
ConversionResult convertSong(engine::Engine& engine, const ConversionRequest& request,
                             ConversionProgress& progress);

} // namespace sonavel::core

#pragma once
// Runs a batch of song conversions on worker threads: each worker has its own decoding
// engine and a private encoder folder, so parallel jobs never share a stream or an output
// file. The calling thread draws the progress bar and turns SIGINT/SIGTERM into a prompt
// cancellation of every job. One batch at a time per process; main thread only.

#include "core/tuning/ReferencePitch.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace sonavel::cli {

struct ConvertJob {
    std::string sourcePath;
    std::string resultPath;
    std::string label; // how messages name the song; empty: sourcePath (an archive's mix is a temporary file)
    const std::string& name() const { return label.empty() ? sourcePath : label; }
};

struct ConvertBatchOptions {
    double semitones = 0.0;
    std::string targetTag;     // ID3v1 comment of the results
    std::string programFolder; // searched for lame before PATH
    std::string soundFontPath; // renders MIDI and KAR songs
    bool measure = true;       // refuse songs not tuned to 439-441 Hz
    unsigned jobs = 1;
    bool progressBar = false; // draw a bar on `err`
};

struct ConvertBatchSummary {
    int converted = 0;
    int failed = 0; // failed or refused
    bool interrupted = false;
};

class ConvertBatch {
public:
    // Lines: each result path on `out` once written; "sonavel-cli: FILE: message" on `err`.
    static ConvertBatchSummary run(const std::vector<ConvertJob>& jobs, const ConvertBatchOptions& options,
                                   std::ostream& out, std::ostream& err);
};

} // namespace sonavel::cli

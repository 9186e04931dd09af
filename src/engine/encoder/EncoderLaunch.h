#pragma once
// How an external encoder is started: what encodeStart() takes. Plain data, any thread.

#include <string>
#include <vector>

namespace sonavel::engine {

struct EncoderLaunch {
    // argv[0] names the program. A name without '/' is looked up in programFolder first and
    // then on PATH; the child sees the name as given.
    std::vector<std::string> argv;
    std::string workingFolder;  // the child's current folder; empty = ours
    std::string programFolder;  // searched before PATH (the application folder); empty = PATH only
    bool writeWavHeader = true; // start the stream with a header of unknown length
};

} // namespace sonavel::engine

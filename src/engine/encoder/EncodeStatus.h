#pragma once
// What an attached encoder ended with. Plain value; any thread.

#include <string>

namespace sonavel::engine {

struct EncodeStatus {
    bool ok = false;     // every frame reached the encoder and it finished cleanly
    int exitStatus = -1; // the encoder process's exit status (0 for a WAV file; -1 never ran)
    std::string message; // a sentence for the user when not ok
};

} // namespace sonavel::engine

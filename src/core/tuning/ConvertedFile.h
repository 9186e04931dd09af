#pragma once
// Puts a converted song into place: the source's ID3v2 tag (verbatim), the encoder's MP3
// data (with its gapless header first), and an ID3v1 tag naming the target, written under a
// temporary name beside the result and renamed over it only once complete and on disk.
// Used by convertSong; any thread.

#include <string>

namespace sonavel::core {

class ConvertedFile {
public:
    // False with a sentence in `message`; nothing is then left at resultPath or beside it.
    static bool assemble(const std::string& encodedPath, const std::string& sourcePath,
                         const std::string& resultPath, const std::string& targetTag, std::string& message);
};

} // namespace sonavel::core

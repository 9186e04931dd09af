// Writes the two healing tones, 432.wav and 528.wav, into the folder given as argument.
// Run by the build; exits non-zero with a message on any failure.

#include "core/healing/HealingTone.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: make_healing_tones <output-folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "make_healing_tones: %s is not a folder\n", folder.c_str());
        return 1;
    }
    struct Tone {
        const char* name;
        double hz;
    };
    for (const Tone& tone : {Tone{"432.wav", 432.0}, Tone{"528.wav", 528.0}}) {
        const std::string path = (folder / tone.name).string();
        if (!sonavel::core::writeHealingTone(path, tone.hz)) {
            std::fprintf(stderr, "make_healing_tones: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

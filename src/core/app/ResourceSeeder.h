#pragma once
// Seeds the application folder with what the program expects to find there: the healing
// tones 432.wav and 528.wav and the chorium.SF2 link to the system's General MIDI font.
// Runs once at start-up on the UI thread; only adds what is missing and never overwrites a
// user's file.

#include <filesystem>
#include <vector>

namespace sonavel::core {

struct SeedSources {
    std::filesystem::path resourceDir;             // where the healing tones were installed or built
    std::vector<std::filesystem::path> soundFonts; // candidates for chorium.SF2, first existing wins
};

inline constexpr const char* kSoundFontName = "chorium.SF2";

// The read-only resources of an installed program: <prefix>/share/sonavel beside
// <prefix>/bin/<program>.
std::filesystem::path installedResourceDir(const std::filesystem::path& executable);

// The installed resources when the running program has them beside it, else the build
// folder's (a program started from its build folder, or a test).
SeedSources defaultSeedSources();

// Copies (or, when the resource is missing too, generates) 432.wav and 528.wav, and links
// chorium.SF2 to the first sound font candidate that exists. A chorium.SF2 link made earlier
// moves to a better candidate installed since (or off a font that has gone); a user's own
// chorium.SF2 is never touched. Every failure is silent: the program starts without them.
void seedApplicationFolder(const std::filesystem::path& appFolder, const SeedSources& sources);

} // namespace sonavel::core

/*
 * Fills the application folder with two tone files and a sound font link, working from a
 * SeedSources value that names a resource folder and an ordered font list. defaultSeedSources
 * builds that value from the running program's location, and seedApplicationFolder acts on it.
 * Errors land in error codes that are not passed on, so a failed step leaves its item absent.
 */
#include "core/app/ResourceSeeder.h"

#include <algorithm>
#include <string>
#include <system_error>

#if __has_include("core/healing/HealingTone.h")
#include "core/healing/HealingTone.h"
#define SONAVEL_HAS_HEALING_TONE 1
#endif

namespace fs = std::filesystem;

namespace sonavel::core {

namespace {
// symlink_status does not follow links, so a link whose target has gone still counts as present.
bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

void seedTone(const fs::path& appFolder, const fs::path& resourceDir, const char* name, double hz) {
    const fs::path target = appFolder / name;
    if (present(target))
        return;
    std::error_code ec;
    if (!resourceDir.empty() && fs::is_regular_file(resourceDir / name, ec)) {
        fs::copy_file(resourceDir / name, target, ec);
        return;
    }
#ifdef SONAVEL_HAS_HEALING_TONE
    writeHealingTone(target.string(), hz);
#else
    (void)hz;
#endif
}
} // namespace

fs::path installedResourceDir(const fs::path& executable) {
    return (executable.parent_path() / SONAVEL_RESOURCES_FROM_BIN).lexically_normal();
}

SeedSources defaultSeedSources() {
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    fs::path resources = fs::path(SONAVEL_RESOURCE_DIR);
    if (!ec) {
        const fs::path installed = installedResourceDir(executable);
        // Both the link to the executable and the folder beside it must resolve; otherwise the
        // compiled-in path stays.
        if (fs::is_directory(installed, ec))
            resources = installed;
    }
    return {resources,
            {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
             "/usr/share/sounds/sf2/default-GM.sf2"}};
}

void seedApplicationFolder(const fs::path& appFolder, const SeedSources& sources) {
    seedTone(appFolder, sources.resourceDir, "432.wav", 432.0);
    seedTone(appFolder, sources.resourceDir, "528.wav", 528.0);
    const fs::path font = appFolder / kSoundFontName;
    fs::path best;
    // List order is preference: with the first path missing and the other two present, the second
    // is taken.
    for (const auto& candidate : sources.soundFonts) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) {
            best = candidate;
            break;
        }
    }
    if (present(font)) {
        // Only a link this seeding made is replaced: by a better font installed since, or when
        // its font has gone. A font the user put there stays.
        std::error_code ec;
        // With no candidate installed there is nothing to link to, so the existing entry stays, as
        // does a font that is a real file.
        if (best.empty() || !fs::is_symlink(font, ec))
            return;
        const fs::path target = fs::read_symlink(font, ec);
        if (ec || target == best)
            return;
        const bool ours = std::find(sources.soundFonts.begin(), sources.soundFonts.end(), target) !=
                          sources.soundFonts.end();
        if (!ours && fs::exists(target, ec))
            return;
        fs::remove(font, ec);
    }
    if (!best.empty()) {
        std::error_code ec;
        fs::create_symlink(best, font, ec);
    }
}

} // namespace sonavel::core

#include "core/app/ResourceSeeder.h"

#include <string>
#include <system_error>

#if __has_include("core/healing/HealingTone.h")
#include "core/healing/HealingTone.h"
#define SONAVEL_HAS_HEALING_TONE 1
#endif

namespace fs = std::filesystem;

namespace sonavel::core {

namespace {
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
        if (fs::is_directory(installed, ec))
            resources = installed;
    }
    return {resources, {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"}};
}

void seedApplicationFolder(const fs::path& appFolder, const SeedSources& sources) {
    seedTone(appFolder, sources.resourceDir, "432.wav", 432.0);
    seedTone(appFolder, sources.resourceDir, "528.wav", 528.0);
    const fs::path font = appFolder / kSoundFontName;
    if (present(font))
        return;
    for (const auto& candidate : sources.soundFonts) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) {
            fs::create_symlink(candidate, font, ec);
            return;
        }
    }
}

} // namespace sonavel::core

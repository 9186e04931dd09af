/*
 * Picks the application folder from the environment, creates it with its working folders, and
 * clears temporary files. The functions share no state, so callers pass the folder along, and
 * ensureApplicationFolder has to come before MakeDir, which creates a single level only.
 * Filesystem errors go into error codes that are mostly dropped.
 */
#include "core/app/AppFolder.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace sonavel::core {

namespace {
const char* envValue(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to "" counts as unset, so the search moves on to the next one.
    return (value != nullptr && *value != '\0') ? value : nullptr;
}

void removeFilesIn(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return;
        std::error_code ignored;
        if (!it->is_directory(ignored))
            fs::remove(it->path(), ignored);
    }
}
} // namespace

fs::path applicationFolder() {
    if (const char* home = envValue("SONAVEL_HOME"))
        return fs::path(home);
    if (const char* data = envValue("XDG_DATA_HOME"))
        return fs::path(data) / "sonavel";
    if (const char* home = envValue("HOME"))
        return fs::path(home) / ".local" / "share" / "sonavel";
    std::error_code ec;
    return fs::current_path(ec) / ".sonavel";
}

bool ensureApplicationFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The result rests on this test because create_directories also returns false for a folder
    // that already exists.
    return fs::is_directory(folder, ec);
}

void MakeDir(const fs::path& appFolder) {
    for (std::string_view name : kWorkingFolders) {
        std::error_code ignored;
        fs::create_directory(appFolder / std::string(name), ignored);
    }
}

void KillTemp(const fs::path& appFolder) {
    for (const char* name : {"LiveTrack.wav", "BackingTrack.wav", "syncro.LRC"}) {
        std::error_code ignored;
        // fs::remove would also delete an empty folder of this name.
        if (!fs::is_directory(appFolder / name, ignored))
            fs::remove(appFolder / name, ignored);
    }
    removeFilesIn(appFolder / std::string(kTracksFolder));
    removeFilesIn(appFolder / std::string(kArchiveFolder));
}

} // namespace sonavel::core

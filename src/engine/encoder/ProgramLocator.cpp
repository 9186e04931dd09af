/*
 * Turns a program name into the path of an executable file. A name containing a slash is tested as
 * it stands; others are tried in the preferred folder and then in each PATH entry, and the first
 * match wins.
 */
#include "engine/encoder/ProgramLocator.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace sonavel::engine {

namespace {

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(path, ec);
    // If the current folder cannot be determined, the path is returned unchanged.
    return ec ? path : abs.lexically_normal().string();
}

std::string joinPath(std::string_view folder, const std::string& name) {
    if (folder.empty()) {
        folder = "."; // an empty PATH entry means the current folder
    }
    std::string joined(folder);
    if (joined.back() != '/') {
        joined += '/';
    }
    return joined + name;
}

} // namespace

bool ProgramLocator::isExecutableFile(const std::string& path) {
    struct stat st {};
    // The regular-file test matters because directories usually pass the X_OK check too.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> ProgramLocator::find(const std::string& name, const std::string& preferredFolder) {
    if (name.empty()) {
        return std::nullopt;
    }
    if (name.find('/') != std::string::npos) {
        if (isExecutableFile(name)) {
            return absolutePath(name);
        }
        return std::nullopt;
    }
    if (!preferredFolder.empty()) {
        const std::string candidate = joinPath(preferredFolder, name);
        if (isExecutableFile(candidate)) {
            return absolutePath(candidate);
        }
    }
    const char* pathEnv = std::getenv("PATH");
    const std::string_view path = pathEnv != nullptr ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
    std::size_t begin = 0;
    // The "<=" keeps an empty last entry. For "/bin:" begin becomes 5, equal to the size, so the
    // current folder is tried before begin reaches 6 and the loop ends.
    while (begin <= path.size()) {
        std::size_t end = path.find(':', begin);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string candidate = joinPath(path.substr(begin, end - begin), name);
        if (isExecutableFile(candidate)) {
            return absolutePath(candidate);
        }
        begin = end + 1;
    }
    return std::nullopt;
}

} // namespace sonavel::engine

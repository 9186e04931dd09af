/*
 * Adjusts path text and asks the file system about files. The two text helpers never touch the
 * disk; the two checks use the error-code overloads, so a failed query becomes false.
 */
#include "core/app/PathHelpers.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace sonavel::core {

std::string RPP(std::string_view path) {
    std::string out(path);
    // An empty path becomes "/", the root folder.
    if (out.empty() || out.back() != '/')
        out += '/';
    return out;
}

std::string GetFileName(std::string_view path) {
    const auto slash = path.find_last_of('/');
    // A path ending in "/" gives an empty name.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool FileExists(std::string_view name) {
    if (name.empty())
        return false;
    const fs::path p{std::string(name)};
    const std::string base = p.filename().string();
    // Refuses "dir/" and hidden names before the disk is asked.
    if (base.empty() || base.front() == '.')
        return false;
    std::error_code ec;
    return fs::is_regular_file(p, ec) && !ec;
}

bool EsisteFile(std::string_view name) {
    if (name.empty())
        return false;
    std::error_code ec;
    const fs::file_status st = fs::status(fs::path{std::string(name)}, ec);
    if (ec || !fs::exists(st))
        return false;
    return !fs::is_directory(st);
}

} // namespace sonavel::core

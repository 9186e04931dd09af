/*
 * Decides which files of a folder become tracks and in what order. listFolderFiles sorts the names
 * with listsBefore, and archiveTrackNames filters that listing, so the sort order settles which
 * track gets which place.
 */
#include "core/archive/ArchiveTracks.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace sonavel::core {
namespace {

// Folds ASCII letters only, so the order does not depend on the locale.
char foldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool endsWith(const std::string& name, const char* tail) {
    const std::string_view end(tail);
    return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

} // namespace

bool listsBefore(const std::string& a, const std::string& b) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII.
    const auto byFoldedByte = [](char x, char y) {
        return static_cast<unsigned char>(foldCase(x)) < static_cast<unsigned char>(foldCase(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), byFoldedByte))
        return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), byFoldedByte))
        return false;
    // Reached only when the folded names are equal: "A.mp3" goes before "a.mp3", whatever order
    // the directory gave.
    return a < b;
}

std::vector<std::string> listFolderFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // The error-code forms do not throw for filesystem errors; a read error ends the loop with the
    // names found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        if (it->is_regular_file(kindError))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end(), listsBefore);
    return names;
}

std::vector<std::string> archiveTrackNames(const std::vector<std::string>& listing) {
    std::vector<std::string> tracks;
    for (const std::string& name : listing) {
        if (endsWith(name, "txt") || endsWith(name, "LRC"))
            continue;
        if (static_cast<int>(tracks.size()) == kMaxArchiveTracks)
            break;
        tracks.push_back(name);
    }
    return tracks;
}

std::string kzbInfoMemberName(const std::string& archiveFileName) {
    // "song.kzb" becomes "song.txt"; a name shorter than four characters becomes just ".txt".
    const std::size_t keep = archiveFileName.size() >= 4 ? archiveFileName.size() - 4 : 0;
    return archiveFileName.substr(0, keep) + ".txt";
}

} // namespace sonavel::core

#pragma once
// Writes small zip archives for the archive tests (and the fuzzer's seeds) with libzip.

#include <cstdint>
#include <string>
#include <vector>

namespace sonavel::testsupport {

struct ZipMember {
    std::string name;
    std::vector<std::uint8_t> data;
    bool symlink = false; // stored as a Unix symbolic link whose target is `data`
};

// Writes `members` in order into a new archive at `path`; false when libzip fails.
bool writeZip(const std::string& path, const std::vector<ZipMember>& members);

} // namespace sonavel::testsupport

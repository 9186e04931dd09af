#pragma once
// Which unpacked members of a multitrack archive become its tracks: the folder is listed in
// one fixed order (names compared without regard to letter case, as the archive's home
// platform lists a folder), names whose last three characters are "txt" or "LRC" are not
// tracks, and the first three of the rest are. Pure; any thread.

#include <string>
#include <vector>

namespace sonavel::core {

constexpr int kMaxArchiveTracks = 3;

// The regular files of `folder` (hidden names included), in listing order; empty when the
// folder cannot be read.
std::vector<std::string> listFolderFiles(const std::string& folder);

// The listing order: case-insensitive by byte, ties broken by the exact bytes.
bool listsBefore(const std::string& a, const std::string& b);

// The member names that become tracks 0, 1 and 2, from a listing in listing order.
std::vector<std::string> archiveTrackNames(const std::vector<std::string>& listing);

// The information member's name: the archive's file name less its last four characters, ".txt".
std::string kzbInfoMemberName(const std::string& archiveFileName);

} // namespace sonavel::core

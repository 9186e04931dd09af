#pragma once
// Unpacks the members at the root of a multitrack song archive (a standard zip file) into a
// folder, treating the archive as a file from a stranger: no member is ever written outside
// the folder, the work is bounded, and a failed unpacking leaves the folder as it was.
// Pure file work over libzip; any thread, one call at a time per destination folder.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sonavel::core {

// Bounds against zip bombs and hostile listings; the defaults suit real song archives.
struct UnpackLimits {
    std::uint64_t maxTotalBytes = 2'000'000'000ULL; // declared uncompressed total
    std::size_t maxMembers = 200;                   // entries in the central directory
    std::uint64_t maxRatio = 1000;                  // uncompressed ÷ compressed, per member
};

enum class UnpackError {
    None,
    CannotOpen,     // missing, unreadable or not a zip archive
    TooManyMembers, // more entries than maxMembers
    TooLarge,       // declared total above maxTotalBytes
    Bomb,           // a member expands more than maxRatio, or past its declared size
    Encrypted,      // a member needs a password
    Unsupported,    // a compression method libzip cannot read
    Damaged,        // CRC error or inconsistent data while reading
    NoSpace,        // the destination's file system has too little room
    WriteFailed,    // the destination could not be written
};

struct UnpackResult {
    UnpackError error = UnpackError::None;
    std::string detail;               // a short sentence naming the cause, empty on success
    std::vector<std::string> written; // member names written, in the archive's order
    std::vector<std::string> skipped; // members refused by name or kind (never written)
    bool ok() const { return error == UnpackError::None; }
};

// Extracts every regular member at the archive's root into `destFolder` (created when
// missing). Members in sub-folders, symbolic links, names with "..", absolute paths, drive
// letters or backslashes, and names that repeat an earlier one up to letter case are skipped.
// On any error nothing new is left in `destFolder`.
UnpackResult unpackArchive(const std::string& archivePath, const std::string& destFolder,
                           const UnpackLimits& limits = {});

// The same, reading the archive from memory.
UnpackResult unpackArchiveBytes(std::span<const std::uint8_t> archive, const std::string& destFolder,
                                const UnpackLimits& limits = {});

// True for a member name that may be written as a file of the destination folder itself.
bool isSafeMemberName(const std::string& name);

} // namespace sonavel::core

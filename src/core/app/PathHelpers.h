#pragma once
// Small path and file-existence helpers used wherever a song, a settings file or a working
// file is looked up. Pure functions; any thread. Failures answer false, never throw.

#include <string>
#include <string_view>

namespace sonavel::core {

// `path` with a trailing "/" (unchanged when it already ends in one).
std::string RPP(std::string_view path);

// The part of `path` after its last "/"; all of `path` when it has none.
std::string GetFileName(std::string_view path);

// True for a plain regular file: not a folder, not hidden (name starting with "."), not a
// device or socket. Symbolic links count by what they point at. Errors give false.
bool FileExists(std::string_view name);

// True when `name` exists and is not a folder; hidden files count. Errors give false.
bool EsisteFile(std::string_view name);

} // namespace sonavel::core

#pragma once

namespace sonavel::cli {

// Exit status of sonavel-cli and its commands.
inline constexpr int kExitOk = 0;     // every file was handled
inline constexpr int kExitFailed = 1; // at least one file failed; the others were still handled
inline constexpr int kExitUsage = 2;  // wrong usage: unknown command or option, missing argument

} // namespace sonavel::cli

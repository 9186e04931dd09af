#pragma once
// Whether the program starts with the full console: a choice of the user's kept in the
// application folder's own settings file "sonavel.ini" (never in the Parts' settings files).
// A missing or unreadable file means the fixed window. UI thread only.

#include <QString>

#include <filesystem>

namespace sonavel::ui::ConsoleChoice {

// The settings file in `appFolder`.
QString settingsFile(const std::filesystem::path& appFolder);
// The stored choice; false when nothing is stored.
bool stored(const std::filesystem::path& appFolder);
// Stores the choice; false when the file could not be written.
bool store(const std::filesystem::path& appFolder, bool console);

} // namespace sonavel::ui::ConsoleChoice

#pragma once
// Finds the executable an external tool is started from: a program of that name in a
// preferred folder (the application folder) wins over one found on PATH. Pure lookup, no
// side effects; any thread.

#include <optional>
#include <string>

namespace sonavel::engine {

class ProgramLocator {
public:
    // `name` containing a '/' is taken as a path (made absolute) and only checked. Otherwise
    // `preferredFolder` (when not empty) and then each PATH entry are searched for a regular,
    // executable file of that name. Returns the absolute path, or nullopt when none exists.
    static std::optional<std::string> find(const std::string& name, const std::string& preferredFolder);

private:
    static bool isExecutableFile(const std::string& path);
};

} // namespace sonavel::engine

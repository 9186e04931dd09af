#pragma once

#include <filesystem>
#include <string>

namespace sonavel::testsupport {

// A fresh folder under the system temporary folder, removed with everything in it when the
// object goes. One per test; not shared between threads.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Full path of `name` inside the folder (the file is not created).
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace sonavel::testsupport

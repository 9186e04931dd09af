#pragma once
// For readers that take a path: holds the fuzz input as an in-memory file (memfd) that a
// reader opens by path like any other, and a scratch folder in memory for readers that take
// a folder. Made on first use and kept for the fuzz process; the fuzz thread only.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace sonavel::fuzz {

// Replaces the in-memory file's content with `data` and answers its path.
inline const std::string& fileHolding(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("fuzz-input", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0)
        std::abort();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
    return path;
}

// A folder of this process's own under /dev/shm (the system temporary folder when there is
// none), removed at exit.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec))
            base = std::filesystem::temp_directory_path();
        auto made = base / ("sonavel-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(made, ec);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return made;
    }();
    return folder;
}

// Writes `data` to `name` inside the scratch folder (replacing it).
inline void writeScratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen((scratchFolder() / name).c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

} // namespace sonavel::fuzz

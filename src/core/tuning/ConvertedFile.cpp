/*
 * Builds the finished song from three parts: the source's ID3v2 bytes, the audio between the
 * encoder output's own tags, and an ID3v1 block. assemble first narrows the encoded file to the
 * range from begin to end, then streams everything into a TempFile, which remembers its first
 * write error so that later steps turn into no-ops. The order write, finish, commitAs matters: the
 * result's name is touched only by the last step, and leaving earlier lets the destructor delete
 * the partial file.
 */
#include "core/tuning/ConvertedFile.h"

#include "core/tags/Id3v1Block.h"
#include "core/tags/Id3v2Span.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace sonavel::core {

namespace {

namespace fs = std::filesystem;

std::string reason(int err) {
    return std::strerror(err);
}

// An output file that reports every failure and removes itself unless committed.
class TempFile {
public:
    // A failed open leaves its errno in m_err, so ok() is false from the start and write does
    // nothing.
    explicit TempFile(std::string path) : m_path(std::move(path)) {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_fd < 0)
            m_err = errno;
    }
    ~TempFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed)
            ::unlink(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool ok() const { return m_err == 0; }
    int error() const { return m_err; }
    bool write(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        // One call may take only part of the data, so the loop advances by what was accepted and
        // repeats a call interrupted by a signal.
        while (ok() && size > 0) {
            const ssize_t n = ::write(m_fd, p, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write of 0 bytes sets no errno; ENOSPC stands in so that the loop ends and
                // error() has something to report.
                m_err = n < 0 ? errno : ENOSPC;
                break;
            }
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return ok();
    }
    // Syncs before the rename, so that a crash cannot leave the final name on data that never
    // reached the disk. The descriptor is closed even when the sync failed, but the earlier error
    // is kept; m_fd = -1 stops the destructor from closing it twice.
    bool finish() {
        if (ok() && ::fsync(m_fd) != 0)
            m_err = errno;
        if (::close(m_fd) != 0 && ok())
            m_err = errno;
        m_fd = -1;
        return ok();
    }
    bool commitAs(const std::string& target) {
        if (::rename(m_path.c_str(), target.c_str()) != 0) {
            m_err = errno;
            return false;
        }
        m_committed = true;
        return true;
    }

private:
    std::string m_path;
    int m_fd = -1;
    int m_err = 0;
    bool m_committed = false;
};

std::string tempNameBeside(const fs::path& result) {
    static std::atomic<unsigned> counter{0};
    const std::string name = "." + result.filename().string() + ".part-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1));
    return (result.parent_path() / name).string();
}

} // namespace

bool ConvertedFile::assemble(const std::string& encodedPath, const std::string& sourcePath,
                             const std::string& resultPath, const std::string& targetTag,
                             std::string& message) {
    std::ifstream in(encodedPath, std::ios::binary | std::ios::ate);
    // A file that could not be opened counts as size 0 and is reported further down.
    const auto size =
        static_cast<std::uint64_t>(std::max<std::streamoff>(0, in ? std::streamoff(in.tellg()) : 0));
    // Only the encoder's MP3 frames are kept: any tag it wrote itself is replaced by ours.
    std::uint64_t begin = 0;
    std::uint64_t end = size;
    std::uint8_t head[Id3v2Span::kHeaderSize] = {};
    std::uint8_t tail[Id3v1Block::kSize] = {};
    in.seekg(0);
    if (size >= sizeof head && in.read(reinterpret_cast<char*>(head), sizeof head))
        if (auto own = Id3v2Span::tagSize(head, sizeof head); own && *own <= size)
            begin = *own;
    // A failed or short read leaves error flags set, which would make the next seek fail.
    in.clear();
    if (end - begin >= sizeof tail && in.seekg(static_cast<std::streamoff>(end - sizeof tail)) &&
        in.read(reinterpret_cast<char*>(tail), sizeof tail) && Id3v1Block::parse(tail))
        end -= sizeof tail;
    in.clear();
    // Also catches an output made of tags alone. With 1,000,000 bytes, a 2,000-byte leading tag
    // and a 128-byte ID3v1 tag, begin is 2,000 and end 999,872, so 997,872 bytes are copied.
    if (!in.is_open() || end <= begin) {
        message = "lame produced no MP3 data.";
        return false;
    }

    const std::vector<std::uint8_t> id3v2 = Id3v2Span::read(sourcePath);
    // A source without an ID3v1 tag starts from a default block; otherwise its fields are kept and
    // only the comment is replaced.
    Id3v1Block id3v1 = Id3v1Block::read(sourcePath).value_or(Id3v1Block{});
    id3v1.comment = targetTag;

    TempFile out(tempNameBeside(fs::path(resultPath)));
    if (out.ok() && !id3v2.empty())
        out.write(id3v2.data(), id3v2.size());
    // The MP3 data in blocks: memory stays the same whatever the song's length.
    std::vector<char> block(1 << 20);
    in.seekg(static_cast<std::streamoff>(begin));
    // A write error ends the loop and is reported at the bottom, while a read error returns at
    // once with its own message.
    for (std::uint64_t left = end - begin; out.ok() && left > 0;) {
        const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(left, block.size()));
        if (!in.read(block.data(), want)) {
            message = "The encoder's output " + encodedPath + " could not be read.";
            return false;
        }
        out.write(block.data(), static_cast<std::size_t>(want));
        left -= static_cast<std::uint64_t>(want);
    }
    const auto v1 = id3v1.bytes();
    // write returns false if any earlier write failed, so an incomplete file is neither finished
    // nor renamed.
    if (out.write(v1.data(), v1.size()) && out.finish() && out.commitAs(resultPath))
        return true;
    const fs::path folder = fs::path(resultPath).parent_path();
    std::error_code ec;
    // ENOENT can come from the open or the rename. An empty folder means a bare file name in the
    // current directory, so it is left to the general message; the error_code overload keeps
    // is_directory from throwing.
    if (out.error() == ENOENT && !folder.empty() && !fs::is_directory(folder, ec))
        message =
            "The folder " + folder.string() + " disappeared during the conversion; nothing was written.";
    else
        message =
            "The converted song could not be written to " + resultPath + ": " + reason(out.error()) + ".";
    return false;
}

} // namespace sonavel::core

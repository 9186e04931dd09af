/*
 * Unpacks a zip archive, from a file or from bytes in memory, into one flat folder. Both entry
 * points wrap their way of opening it in an opener and pass that to unpackOpened, which checks the
 * whole listing against the name rules and limits before it writes anything. copyMembers then
 * writes the accepted members to a staging folder, with helper threads when it can, and renames
 * move them into the destination. An early return carries an error and a sentence, and the staging
 * folder's destructor clears what was written there.
 */
#include "core/archive/ArchiveUnpacker.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sonavel::core {
namespace {

namespace fs = std::filesystem;

// Members this small cannot be bombs; the ratio test would only refuse harmless silence.
constexpr std::uint64_t kRatioExemptBytes = 1 << 20;
constexpr std::size_t kChunk = 64 * 1024;

struct ZipCloser {
    // zip_discard closes without writing changes back, which suits archives that are only read.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

UnpackResult failure(UnpackError error, std::string detail) {
    UnpackResult result;
    result.error = error;
    result.detail = std::move(detail);
    return result;
}

std::string upper(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// For entries made on Unix the upper 16 bits of the attributes hold the file mode: 0xA1FF0000
// gives 0xA1FF, a symbolic link. Other entries carry no such mode, so they are not judged here.
bool isLinkOrFolder(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    if (opsys != ZIP_OPSYS_UNIX)
        return false;
    const mode_t mode = attributes >> 16;
    return S_ISLNK(mode) || S_ISDIR(mode);
}

// A member that passed the name rules and the limits, waiting to be written.
struct Member {
    zip_uint64_t index = 0;
    std::string name;
    // The size the listing declares; copyMember holds the real data to it.
    std::uint64_t size = 0;
};

// A folder beside the destination that receives the members first; removed on every exit.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& dest) {
        // For a destination "a/TMPK" this is "a/.TMPK.unpacking-" plus six characters. Being
        // beside the destination normally puts it on the same filesystem, which the final renames
        // need.
        std::string pattern =
            (dest.parent_path() / ("." + dest.filename().string() + ".unpacking-XXXXXX")).string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~StagingFolder() {
        if (!m_path.empty()) {
            std::error_code ignored;
            fs::remove_all(m_path, ignored);
        }
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    bool valid() const { return !m_path.empty(); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Returns None only when exactly member.size bytes were written and the close succeeded. After a
// failure the partial file is left where it is, for the staging folder to remove.
UnpackError copyMember(zip_t* archive, const Member& member, const fs::path& target, std::string& detail) {
    ZipFilePtr file(zip_fopen_index(archive, member.index, 0));
    if (!file) {
        detail = "the member " + member.name + " cannot be read";
        return UnpackError::Damaged;
    }
    // O_EXCL makes an existing entry of that name an error, so nothing is overwritten or written
    // through a link.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        detail = "cannot create " + member.name;
        return errno == ENOSPC ? UnpackError::NoSpace : UnpackError::WriteFailed;
    }
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    std::uint64_t total = 0;
    UnpackError error = UnpackError::None;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.get(), kChunk);
        if (got < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(file.get()));
            detail = "the member " + member.name + " is damaged";
            error = code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD ? UnpackError::Encrypted
                                                                          : UnpackError::Damaged;
            break;
        }
        if (got == 0)
            break;
        total += static_cast<std::uint64_t>(got);
        // Checked before the chunk is written, so no more than the declared size reaches the disk.
        // For a member declaring 100000 bytes, a second full chunk brings the total to 131072 and
        // is dropped, leaving 65536 written.
        if (total > member.size) {
            detail = "the member " + member.name + " holds more than it declares";
            error = UnpackError::Bomb;
            break;
        }
        // write may take only part of the buffer, or be interrupted by a signal before taking
        // anything; the loop carries on from done.
        for (zip_int64_t done = 0; done < got;) {
            const ssize_t written = ::write(fd, buffer.get() + done, static_cast<std::size_t>(got - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                detail = "cannot write " + member.name;
                error = errno == ENOSPC || errno == EFBIG ? UnpackError::NoSpace : UnpackError::WriteFailed;
                break;
            }
            done += written;
        }
        // The break above leaves only the write loop; this one ends the reading.
        if (error != UnpackError::None)
            break;
    }
    // close can report a write error that was held back until then. An earlier error is kept,
    // since it is the first cause.
    if (::close(fd) != 0 && error == UnpackError::None) {
        detail = "cannot write " + member.name;
        error = UnpackError::WriteFailed;
    }
    if (error == UnpackError::None && total != member.size) {
        detail = "the member " + member.name + " is shorter than it declares";
        error = UnpackError::Damaged;
    }
    return error;
}

// Opens the archive again: each thread that unpacks reads through an archive of its own (an
// open archive is not to be shared between threads).
using ArchiveOpener = std::function<ZipPtr()>;

// Writes the members into `folder`, several at once on a machine with several cores. The
// first failure in the archive's order is the one reported; the others stop at their next
// member.
UnpackResult copyMembers(const ArchiveOpener& open, zip_t* first, const std::vector<Member>& members,
                         const fs::path& folder) {
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                        std::min<std::size_t>(members.size(), 4));
    // The counter gives each index to one thread only, so the threads write to separate elements
    // of errors and details. Both vectors have their full size from the start and are not
    // reallocated while threads run.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<UnpackError> errors(members.size(), UnpackError::None);
    std::vector<std::string> details(members.size());
    const auto work = [&](zip_t* archive) {
        for (std::size_t i = next++; i < members.size() && !failed; i = next++) {
            errors[i] = copyMember(archive, members[i], folder / members[i].name, details[i]);
            if (errors[i] != UnpackError::None)
                failed = true;
        }
    };
    std::vector<ZipPtr> own;
    std::vector<std::thread> threads;
    for (std::size_t w = 1; w < workers; ++w) {
        ZipPtr archive = open();
        if (!archive)
            break; // fewer helpers: the calling thread does the rest
        // The thread gets the raw pointer, which stays valid when own grows because only the
        // unique_ptr moves. The archives must outlive the threads, so the joins below come before
        // own is destroyed.
        own.push_back(std::move(archive));
        threads.emplace_back(work, own.back().get());
    }
    // The calling thread takes members as well, so the work gets done even when no helper could
    // start.
    work(first);
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < members.size(); ++i)
        if (errors[i] != UnpackError::None)
            return failure(errors[i], details[i]);
    return {};
}

UnpackResult unpackOpened(const ArchiveOpener& open, zip_t* archive, const std::string& destFolder,
                          const UnpackLimits& limits) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        return failure(UnpackError::CannotOpen, "the archive cannot be read");
    if (static_cast<std::uint64_t>(count) > limits.maxMembers)
        return failure(UnpackError::TooManyMembers, "the archive has too many members");

    UnpackResult result;
    std::vector<Member> members;
    // Holds upper-cased names, so after "Song.mp3" a later "SONG.MP3" is skipped as a duplicate.
    std::set<std::string> seen;
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return failure(UnpackError::Damaged, "the archive's listing is damaged");
        const std::string name = st.name;
        // The insertion comes last, so a name refused by the earlier tests does not block a later
        // member. Skipped members are only reported: they count towards no size limit, and being
        // encrypted does not fail the archive.
        if (!isSafeMemberName(name) || isLinkOrFolder(archive, i) || !seen.insert(upper(name)).second) {
            result.skipped.push_back(name);
            continue;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return failure(UnpackError::Encrypted, "the member " + name + " is protected by a password");
        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
            return failure(UnpackError::Unsupported,
                           "the member " + name + " uses an unsupported compression");
        // libzip marks in valid which fields it filled in; the limits below cannot be judged
        // without both sizes.
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
            return failure(UnpackError::Damaged, "the archive's listing is damaged");
        total += st.size;
        if (total > limits.maxTotalBytes)
            return failure(UnpackError::TooLarge, "the archive unpacks to more than its limit");
        // Dividing avoids the overflow that multiplying comp_size could cause. With a maxRatio of
        // 100, a member of 209715200 bytes packed into 1048576 is refused, since 2097152 is more
        // than 1048576.
        if (st.size > kRatioExemptBytes && st.size / limits.maxRatio > st.comp_size)
            return failure(UnpackError::Bomb, "the member " + name + " expands beyond any real song");
        members.push_back({i, name, st.size});
    }

    fs::path dest(destFolder);
    // "out/" has an empty file name; its parent path is "out", which gives the staging folder a
    // name to build on.
    if (!dest.has_filename())
        dest = dest.parent_path();
    std::error_code ec;
    fs::create_directories(dest, ec);
    // The folder's existence decides, whatever create_directories reported.
    if (!fs::is_directory(dest, ec))
        return failure(UnpackError::WriteFailed, "the folder " + destFolder + " cannot be created");
    struct statvfs room;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. If statvfs fails
    // the check is passed over, and a full disk shows up as a write error instead.
    if (statvfs(dest.c_str(), &room) == 0 &&
        static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize < total)
        return failure(UnpackError::NoSpace, "there is not enough free disk space to unpack the archive");

    StagingFolder staging(dest);
    if (!staging.valid())
        return failure(UnpackError::WriteFailed, "the folder " + destFolder + " cannot be written");
    if (UnpackResult copied = copyMembers(open, archive, members, staging.path()); !copied.ok())
        return copied;
    // Everything unpacked: move it into place, undoing the moves if one fails.
    std::vector<fs::path> moved;
    for (const Member& member : members) {
        // Uses the unchanged member name, which holds no separator, so the files land directly in
        // dest.
        fs::rename(staging.path() / member.name, dest / member.name, ec);
        if (ec) {
            for (const fs::path& done : moved)
                fs::remove(done, ec);
            return failure(UnpackError::WriteFailed, "cannot move " + member.name + " into " + destFolder);
        }
        moved.push_back(dest / member.name);
        result.written.push_back(member.name);
    }
    return result;
}

} // namespace

// Refusing separators keeps a member from naming a place outside the destination, and also drops
// folder entries, which end in a slash. The loop variable is unsigned so that bytes from 0x80 up,
// as in UTF-8 names, pass; as negative chars they would fall below 0x20.
bool isSafeMemberName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20)
            return false;
    return true;
}

UnpackResult unpackArchive(const std::string& archivePath, const std::string& destFolder,
                           const UnpackLimits& limits) {
    // Captures the path by reference, which works because the opener is used only during this
    // call. A failed open gives a null pointer.
    const ArchiveOpener open = [&archivePath] {
        int code = 0;
        return ZipPtr(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    };
    ZipPtr archive = open();
    if (!archive)
        return failure(UnpackError::CannotOpen, "the file is not a readable zip archive");
    return unpackOpened(open, archive.get(), destFolder, limits);
}

UnpackResult unpackArchiveBytes(std::span<const std::uint8_t> bytes, const std::string& destFolder,
                                const UnpackLimits& limits) {
    // The span is copied but its bytes are not, so the caller's buffer must stay in place until
    // the call returns; the 0 passed below tells libzip not to free it.
    const ArchiveOpener open = [bytes] {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        zip_error_fini(&error);
        if (!source)
            return ZipPtr();
        zip_error_init(&error);
        ZipPtr archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
        zip_error_fini(&error);
        // zip_open_from_source takes over the source only on success, so after a failure it must
        // be freed here.
        if (!archive)
            zip_source_free(source);
        return archive;
    };
    ZipPtr archive = open();
    if (!archive)
        return failure(UnpackError::CannotOpen, "the data is not a readable zip archive");
    return unpackOpened(open, archive.get(), destFolder, limits);
}

} // namespace sonavel::core

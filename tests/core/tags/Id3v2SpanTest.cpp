/*
 * Checks how many bytes of a file's start are taken as its ID3v2 tag, and that a false size claim
 * costs no memory. Headers are built by hand, written to a temporary file and read back through
 * the function under test, which returns an empty result when there is no complete tag. The memory
 * test runs in a child process, as the limit it sets could not be undone in the test program
 * itself.
 */
#include "core/tags/Id3v2Span.h"

#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sonavel::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The size is stored as four bytes of seven bits each, highest first, so no size byte has its top
// bit set. A body of 300 becomes 0, 0, 2, 44, since 2 * 128 + 44 = 300.
Bytes header(std::uint8_t version, std::uint8_t flags, std::uint32_t body) {
    Bytes b{'I', 'D', '3', version, 0, flags};
    for (int shift = 21; shift >= 0; shift -= 7)
        b.push_back(static_cast<std::uint8_t>((body >> shift) & 0x7F));
    return b;
}

// The bytes count upwards, so a tag cut from the wrong place in the file would not compare equal.
Bytes withBody(Bytes head, std::size_t bodyBytes) {
    for (std::size_t i = 0; i < bodyBytes; ++i)
        head.push_back(static_cast<std::uint8_t>(i));
    return head;
}

TEST(Id3v2Span, ReadsExactlyTheTagItsHeaderClaims) {
    // The header's own 10 bytes aren't part of the size it states, so a claim of 20 gives 30. A
    // version 4 footer adds 10 more: 10 + 10 + 10. A claim that passes the end of the file gives
    // nothing, not a shortened tag.
    const struct {
        const char* name;
        Bytes file;
        std::size_t expected; // 0: no tag
    } cases[] = {
        {"v3 tag before audio", withBody(header(3, 0, 20), 50), 30},
        {"v4 with footer", withBody(header(4, 0x10, 10), 40), 30},
        {"footer flag ignored before v4", withBody(header(3, 0x10, 10), 40), 20},
        {"file shorter than the tag", withBody(header(3, 0, 100), 20), 0},
        {"size byte not sync-safe", Bytes{'I', 'D', '3', 3, 0, 0, 0x80, 0, 0, 1, 0, 0}, 0},
        {"no tag", Bytes(64, 0xFF), 0},
        {"shorter than a header", Bytes{'I', 'D', '3'}, 0},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("song.mp3");
        testsupport::writeBytes(path, c.file);
        const Bytes tag = Id3v2Span::read(path);
        EXPECT_EQ(tag.size(), c.expected) << c.name;
        if (!tag.empty()) {
            EXPECT_TRUE(std::equal(tag.begin(), tag.end(), c.file.begin())) << c.name;
        }
    }
}

// Found by the id3v2_span fuzz target (at 60 runs a second): a header claiming the largest
// size made read() allocate and clear 256 MiB before finding the file far shorter. Run in a
// child whose address space is too small for that.
TEST(Id3v2Span, AHugeClaimOnASmallFileAllocatesNothingLarge) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
    testsupport::TempDir dir;
    const std::string path = dir.file("claim.mp3");
    testsupport::writeBytes(path, withBody(header(4, 0x10, 0x0FFFFFFF), 10));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // What is mapped already plus 64 MiB: room for the reading, none for 256 MiB.
        unsigned long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            // The first number in statm is the total mapped size in pages.
            if (std::fscanf(statm, "%lu", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t room = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
        const rlimit limit{room, room};
        ::setrlimit(RLIMIT_AS, &limit);
        // The child must leave through _exit on each path. A normal return would run the remaining
        // tests a second time and remove the temporary directory the parent still uses.
        try {
            ::_exit(Id3v2Span::read(path).empty() ? 0 : 2);
        } catch (...) {
            ::_exit(3);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this comes before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the allocation failed; 2: a tag was returned";
#endif
}

} // namespace
} // namespace sonavel::core

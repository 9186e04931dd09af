/*
 * Checks the unpacking of zip archives into a folder, from a file or from bytes in memory. The
 * fixture tests write an archive, unpack it and compare the reported result with what is really on
 * disk. An unsuitable member is skipped while the others arrive, whereas an archive that breaks a
 * limit or is damaged fails as a whole and adds no files.
 */
#include "core/archive/ArchiveUnpacker.h"
#include "support/TagFixtures.h"
#include "support/TempDir.h"
#include "support/ZipFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace sonavel;
using testsupport::bytesOf;
using testsupport::ZipMember;
namespace fs = std::filesystem;

namespace {

// Lists folders as well as files, relative to root, which must exist or the iterator throws.
// Directory order is not fixed, so the names are sorted, by byte value, which puts capitals before
// small letters.
std::vector<std::string> filesUnder(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names.push_back(fs::relative(entry.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// tmpk lies one level down inside dir, so a member that climbs out with ".." would still land
// where a listing of dir shows it.
struct ArchiveUnpacker : ::testing::Test {
    testsupport::TempDir dir;
    std::string archive = dir.file("song.KZB");
    std::string tmpk = dir.file("app/TMPK");
};

TEST_F(ArchiveUnpacker, WritesEveryRootMemberWithItsBytes) {
    ASSERT_TRUE(testsupport::writeZip(archive, {{"b.wav", bytesOf("RIFF-b")},
                                                {"ZZZZ.MP3", bytesOf("ID3-song")},
                                                {"LIRICA.LRC", bytesOf("[00:01.00]la")},
                                                {"song.txt", bytesOf("Title\r\n")}}));
    const auto result = core::unpackArchive(archive, tmpk);
    ASSERT_TRUE(result.ok()) << result.detail;
    // The written list keeps the order of the archive, unlike the sorted listing from disk below.
    EXPECT_EQ(result.written, (std::vector<std::string>{"b.wav", "ZZZZ.MP3", "LIRICA.LRC", "song.txt"}));
    EXPECT_EQ(readAll(tmpk + "/ZZZZ.MP3"), bytesOf("ID3-song"));
    EXPECT_EQ(filesUnder(dir.path() / "app"),
              (std::vector<std::string>{"TMPK", "TMPK/LIRICA.LRC", "TMPK/ZZZZ.MP3", "TMPK/b.wav",
                                        "TMPK/song.txt"}));
}

// Members are unpacked several at once: each must still land whole under its own name, from
// a file and from memory alike.
TEST_F(ArchiveUnpacker, ManyLargeMembersEachArriveWhole) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> members;
    for (int m = 0; m < 6; ++m) {
        // Each member gets its own length and its own starting state, so data that is cut short or
        // lands under another member's name cannot compare equal.
        std::vector<std::uint8_t> bytes(300000 + 1000 * m);
        std::uint32_t state = 12345u + static_cast<std::uint32_t>(m);
        for (auto& b : bytes) {
            // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. Its high bits
            // vary best, so the top byte is used, and such data hardly compresses, which keeps the
            // members large inside the archive.
            state = state * 1664525u + 1013904223u;
            b = static_cast<std::uint8_t>(state >> 24);
        }
        members.emplace_back("track" + std::to_string(m) + ".wav", std::move(bytes));
    }
    std::vector<testsupport::ZipMember> listing;
    for (const auto& [name, bytes] : members)
        listing.push_back({name, bytes});
    ASSERT_TRUE(testsupport::writeZip(archive, listing));
    // A folder of its own keeps the second unpacking from passing on files left by the first.
    const std::string fromBytes = dir.file("app/TMPK2");
    for (const auto& [folder, result] :
         {std::pair{tmpk, core::unpackArchive(archive, tmpk)},
          std::pair{fromBytes, core::unpackArchiveBytes(readAll(archive), fromBytes)}}) {
        ASSERT_TRUE(result.ok()) << result.detail;
        ASSERT_EQ(result.written.size(), members.size());
        for (const auto& [name, bytes] : members)
            EXPECT_EQ(readAll(folder + "/" + name), bytes) << folder << " " << name;
    }
}

// Hostile names and kinds never leave the extraction folder and never follow links; the
// good members of the same archive still arrive.
TEST_F(ArchiveUnpacker, RefusesNamesAndKindsThatCouldEscape) {
    ASSERT_TRUE(testsupport::writeZip(archive, {{"../escape.wav", bytesOf("x")},
                                                {"/tmp/absolute.wav", bytesOf("x")},
                                                {"..\\back.wav", bytesOf("x")},
                                                {"C:evil.wav", bytesOf("x")},
                                                {"nested/inner.wav", bytesOf("x")},
                                                {"folder/", {}},
                                                {"link.wav", bytesOf("/etc/passwd"), true},
                                                {"good.wav", bytesOf("fine")},
                                                {"GOOD.WAV", bytesOf("twin")}}));
    const auto result = core::unpackArchive(archive, tmpk);
    ASSERT_TRUE(result.ok()) << result.detail;
    // Of nine members only one arrives. GOOD.WAV differs from good.wav in case alone and counts as
    // a duplicate, so the first one wins and keeps its bytes, "fine".
    EXPECT_EQ(result.written, std::vector<std::string>{"good.wav"});
    EXPECT_EQ(result.skipped.size(), 8u);
    // The listing starts at dir, not at tmpk, so that a file written beside the extraction folder
    // would show up.
    EXPECT_EQ(filesUnder(dir.path()),
              (std::vector<std::string>{"app", "app/TMPK", "app/TMPK/good.wav", "song.KZB"}));
    EXPECT_EQ(readAll(tmpk + "/good.wav"), bytesOf("fine"));
    EXPECT_FALSE(fs::is_symlink(tmpk + "/link.wav"));
}

// Bombs and oversize archives are refused before anything is written, and a refused or
// broken archive leaves the folder exactly as it was.
TEST_F(ArchiveUnpacker, RefusesBombsAndBrokenArchivesWritingNothing) {
    const std::vector<std::uint8_t> zeros(8 << 20, 0); // deflates beyond 1000:1
    ASSERT_TRUE(testsupport::writeZip(archive, {{"a.wav", bytesOf("first")}, {"bomb.wav", zeros}}));
    fs::create_directories(tmpk);
    // This earlier file proves that a refusal neither clears the folder nor adds to it.
    std::ofstream(tmpk + "/old.wav") << "kept";

    struct Case {
        const char* what;
        std::function<core::UnpackResult()> run;
        core::UnpackError expected;
    };
    // Both tightened limits meet the same archive, with two members against 1 and 8 MiB against 1
    // MiB. It would also fail on its ratio, so the expected errors show that these two limits take
    // precedence.
    core::UnpackLimits fewMembers;
    fewMembers.maxMembers = 1;
    core::UnpackLimits smallTotal;
    smallTotal.maxTotalBytes = 1 << 20;
    const std::string notZip = dir.file("fake.KZB");
    std::ofstream(notZip) << "ID3 this is an mp3, not a zip";
    const std::vector<Case> cases = {
        {"ratio", [&] { return core::unpackArchive(archive, tmpk); }, core::UnpackError::Bomb},
        {"members", [&] { return core::unpackArchive(archive, tmpk, fewMembers); },
         core::UnpackError::TooManyMembers},
        {"total", [&] { return core::unpackArchive(archive, tmpk, smallTotal); },
         core::UnpackError::TooLarge},
        {"missing", [&] { return core::unpackArchive(dir.file("none.KZB"), tmpk); },
         core::UnpackError::CannotOpen},
        {"not a zip", [&] { return core::unpackArchive(notZip, tmpk); }, core::UnpackError::CannotOpen},
    };
    for (const Case& c : cases) {
        const auto result = c.run();
        EXPECT_EQ(result.error, c.expected) << c.what;
        EXPECT_FALSE(result.detail.empty()) << c.what;
        EXPECT_EQ(filesUnder(tmpk), std::vector<std::string>{"old.wav"}) << c.what;
    }
    EXPECT_EQ(filesUnder(dir.path() / "app"), (std::vector<std::string>{"TMPK", "TMPK/old.wav"}));
}

TEST_F(ArchiveUnpacker, DamagedMemberDataLeavesNothingBehind) {
    std::vector<std::uint8_t> song(200000);
    for (std::size_t i = 0; i < song.size(); ++i)
        song[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    ASSERT_TRUE(testsupport::writeZip(archive, {{"first.wav", bytesOf("ok")}, {"song.wav", song}}));
    // Only this copy in memory is damaged; the archive on disk stays whole and appears in the last
    // listing.
    std::vector<std::uint8_t> bytes = readAll(archive);
    // Flip bytes inside the second member's compressed data (past both local headers).
    for (std::size_t i = 200; i < 260; ++i)
        bytes[i] ^= 0x5A;
    const auto result = core::unpackArchiveBytes(bytes, tmpk);
    EXPECT_FALSE(result.ok());
    // Either error will do, as the test is about what remains on disk.
    EXPECT_TRUE(result.error == core::UnpackError::Damaged || result.error == core::UnpackError::CannotOpen);
    // first.wav is intact in the archive, yet it must not remain either: one damaged member undoes
    // the whole unpacking, and only the empty folder stays.
    EXPECT_TRUE(filesUnder(tmpk).empty());
    EXPECT_EQ(filesUnder(dir.path()), (std::vector<std::string>{"app", "app/TMPK", "song.KZB"}));
}

TEST(ArchiveMemberName, AcceptsPlainNamesOnly) {
    // Dots are fine inside or at the start of a name, as in a..b.wav and .hidden. Only the whole
    // names "." and ".." are refused for their dots; the others fail for being empty or for a
    // slash, backslash, colon or tab.
    for (const char* good : {"a.wav", "ZZZZ.MP3", "LIRICA.LRC", "two words.mp3", "a..b.wav", ".hidden"})
        EXPECT_TRUE(core::isSafeMemberName(good)) << good;
    for (const char* bad : {"", ".", "..", "../a", "a/b", "a\\b", "C:a", "tab\tname"})
        EXPECT_FALSE(core::isSafeMemberName(bad)) << bad;
}

} // namespace

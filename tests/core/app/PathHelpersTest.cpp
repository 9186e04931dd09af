/*
 * Checks the path string helpers and the two file-existence checks. The string cases need no disk,
 * while the existence cases build real entries in a TempFolder and run both checks over one table.
 */
#include "core/app/PathHelpers.h"
#include "core/app/TempFolder.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

TEST(PathHelpers, RppAppendsOneSlash) {
    EXPECT_EQ(RPP("/home/me/songs"), "/home/me/songs/");
    EXPECT_EQ(RPP("/home/me/songs/"), "/home/me/songs/");
    // An empty path still gains the slash, so the result names the root folder.
    EXPECT_EQ(RPP(""), "/");
}

TEST(PathHelpers, GetFileNameTakesTheLastComponent) {
    EXPECT_EQ(GetFileName("/home/me/songs/Ave Maria.mp3"), "Ave Maria.mp3");
    EXPECT_EQ(GetFileName("Ave Maria.mp3"), "Ave Maria.mp3");
    EXPECT_EQ(GetFileName("/home/me/"), "");
    EXPECT_EQ(GetFileName(""), "");
}

TEST(PathHelpers, FileExistsAndEsisteFileCases) {
    shelltest::TempFolder tmp;
    const auto plain = tmp.write("song.wav", "x").string();
    const auto hidden = tmp.write(".hidden.wav", "x").string();
    std::filesystem::create_directory(tmp.path() / "folder");
    const auto folder = (tmp.path() / "folder").string();
    const auto missing = (tmp.path() / "missing.wav").string();
    std::filesystem::create_symlink(plain, tmp.path() / "link.wav");
    const auto link = (tmp.path() / "link.wav").string();

    struct Case {
        std::string path;
        bool fileExists;
        bool esisteFile;
    };
    // The two checks part ways only on the hidden file. A link counts like its target, and the
    // explicit length of 8 keeps the embedded null in the last path, which a plain literal would
    // end at "/no".
    const Case cases[] = {
        {plain, true, true},     {hidden, false, true},
        {folder, false, false},  {folder + "/", false, false},
        {missing, false, false}, {link, true, true},
        {"", false, false},      {std::string("/no\0where", 8), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.fileExists) << c.path;
        EXPECT_EQ(EsisteFile(c.path), c.esisteFile) << c.path;
    }
}

} // namespace
} // namespace sonavel::core

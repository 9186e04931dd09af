/*
 * Checks how the application folder is filled from a resource folder: tones are copied where
 * missing, and the sound font becomes a link to the first candidate that exists. The tests seed
 * the same folder several times to show what a later start may change and what it must leave to
 * the user.
 */
#include "core/app/ResourceSeeder.h"
#include "core/app/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace sonavel::core {
namespace {

// Reads through a link to its target. A file that cannot be opened gives an empty string, the same
// as an empty file.
std::string content(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ResourceSeeder, CopiesTonesAndLinksTheFontOnlyWhenMissing) {
    shelltest::TempFolder res;
    shelltest::TempFolder app;
    res.write("432.wav", "tone432");
    res.write("528.wav", "tone528");
    const auto font = res.write("gm.sf2", "font");
    app.write("528.wav", "user's own");

    seedApplicationFolder(app.path(), {res.path(), {res.path() / "absent.sf2", font}});
    EXPECT_EQ(content(app.path() / "432.wav"), "tone432");
    EXPECT_EQ(content(app.path() / "528.wav"), "user's own");
    ASSERT_TRUE(fs::is_symlink(app.path() / kSoundFontName));
    EXPECT_EQ(fs::read_symlink(app.path() / kSoundFontName), font);

    // A second start changes nothing, even when the sources have changed.
    res.write("432.wav", "newer");
    // The candidate list is empty this time, yet the existing link must stay.
    seedApplicationFolder(app.path(), {res.path(), {}});
    EXPECT_EQ(content(app.path() / "432.wav"), "tone432");
    EXPECT_TRUE(fs::is_symlink(app.path() / kSoundFontName));
}

TEST(ResourceSeeder, TheFontLinkMovesToABetterFontInstalledLaterButNeverOverAUsersFont) {
    shelltest::TempFolder res;
    shelltest::TempFolder app;
    const auto small = res.write("TimGM6mb.sf2", "small");
    const auto best = res.path() / "FluidR3_GM.sf2";
    seedApplicationFolder(app.path(), {res.path(), {best, small}});
    EXPECT_EQ(fs::read_symlink(app.path() / kSoundFontName), small);

    res.write("FluidR3_GM.sf2", "large");
    // The link points at small, itself a listed candidate, so it may move to best, which now
    // exists and comes earlier in the list.
    seedApplicationFolder(app.path(), {res.path(), {best, small}});
    EXPECT_EQ(fs::read_symlink(app.path() / kSoundFontName), best);

    // A link to a font of the user's choosing stays, and so does a real file.
    fs::remove(app.path() / kSoundFontName);
    // This font is not among the candidates, which is what sets its link apart from the one that
    // was moved above.
    const auto own = res.write("own.sf2", "mine");
    fs::create_symlink(own, app.path() / kSoundFontName);
    seedApplicationFolder(app.path(), {res.path(), {best, small}});
    EXPECT_EQ(fs::read_symlink(app.path() / kSoundFontName), own);
    // The link has to go first, because writing through it would overwrite own.sf2 and not create
    // a real file.
    fs::remove(app.path() / kSoundFontName);
    app.write(kSoundFontName, "user's font");
    seedApplicationFolder(app.path(), {res.path(), {best, small}});
    EXPECT_EQ(content(app.path() / kSoundFontName), "user's font");
}

TEST(ResourceSeeder, NoFontAnywhereIsSilent) {
    shelltest::TempFolder app;
    seedApplicationFolder(app.path(), {app.path() / "nowhere", {app.path() / "no.sf2"}});
    // symlink_status looks at the link itself, so even a dangling link would count as existing and
    // fail the test.
    EXPECT_FALSE(fs::exists(fs::symlink_status(app.path() / kSoundFontName)));
}

TEST(ResourceSeeder, InstalledResourcesLieInTheSharedDataFolderOfTheProgramsPrefix) {
    EXPECT_EQ(installedResourceDir("/usr/bin/sonavel"), fs::path("/usr/share/sonavel"));
    EXPECT_EQ(installedResourceDir("/opt/x/bin/sonavel-cli"), fs::path("/opt/x/share/sonavel"));
}

} // namespace
} // namespace sonavel::core

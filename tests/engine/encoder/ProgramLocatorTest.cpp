/*
 * Resolving a program name is checked against a scratch application folder that holds one runnable
 * script and two decoys: a plain file without execute permission and a folder. The script must win
 * over the system's program, while each decoy must be passed over in favour of the search path.
 * Names containing a path skip the search, and a miss gives an empty optional.
 */
#include "engine/encoder/ProgramLocator.h"

#include "engine/encoder/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sonavel::engine {
namespace {

using test::ScratchFolder;

TEST(ProgramLocator, applicationFolderFirstThenPath) {
    ScratchFolder app;
    const std::string own = app.script("sh", "exit 0");
    std::ofstream(app.file("cat")) << "not a program\n"; // present but not executable
    std::filesystem::create_directory(app.file("true")); // a folder of that name

    EXPECT_EQ(ProgramLocator::find("sh", app.path()), own);
    // The decoy must not end the search, so the machine running this needs its own cat and true on
    // the search path.
    const auto cat = ProgramLocator::find("cat", app.path());
    ASSERT_TRUE(cat);
    EXPECT_NE(*cat, app.file("cat"));
    EXPECT_EQ(std::filesystem::path(*cat).filename(), "cat");
    const auto truth = ProgramLocator::find("true", app.path());
    ASSERT_TRUE(truth);
    EXPECT_NE(*truth, app.file("true"));

    EXPECT_EQ(ProgramLocator::find(own, ""), own); // a path is only checked
    EXPECT_EQ(ProgramLocator::find(app.file("cat"), ""), std::nullopt);
    EXPECT_EQ(ProgramLocator::find("sonavel-no-such-program", app.path()), std::nullopt);
    EXPECT_EQ(ProgramLocator::find("", app.path()), std::nullopt);
}

} // namespace
} // namespace sonavel::engine

/*
 * Tests how the program's data folder is chosen, filled with subfolders and cleared of temporary
 * files. The choice depends on environment variables, which belong to the whole process, so each
 * change is tied to a scope and undone at its end. The file tests work in a temporary folder and
 * check what must survive as well as what must go.
 */
#include "core/app/AppFolder.h"
#include "core/app/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace fs = std::filesystem;

namespace sonavel::core {
namespace {

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    // The old value is copied before setenv, because the pointer from getenv may become invalid
    // then. A null value removes the variable, while an empty string sets it to empty.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    // Empty when the variable was not set, which lets the destructor unset it again instead of
    // leaving it empty.
    std::optional<std::string> m_old;
};

TEST(AppFolder, ResolvesFromTheEnvironmentInOrder) {
    {
        ScopedEnv a("SONAVEL_HOME", "/tmp/sv-home");
        ScopedEnv b("XDG_DATA_HOME", "/tmp/xdg");
        EXPECT_EQ(applicationFolder(), fs::path("/tmp/sv-home"));
    }
    {
        // An empty SONAVEL_HOME counts as not set, so XDG_DATA_HOME decides.
        ScopedEnv a("SONAVEL_HOME", "");
        ScopedEnv b("XDG_DATA_HOME", "/tmp/xdg");
        EXPECT_EQ(applicationFolder(), fs::path("/tmp/xdg/sonavel"));
    }
    {
        ScopedEnv a("SONAVEL_HOME", nullptr);
        ScopedEnv b("XDG_DATA_HOME", nullptr);
        ScopedEnv c("HOME", "/home/someone");
        EXPECT_EQ(applicationFolder(), fs::path("/home/someone/.local/share/sonavel"));
    }
}

TEST(AppFolder, MakeDirCreatesTheFiveFoldersAndToleratesExistingOnes) {
    shelltest::TempFolder tmp;
    fs::create_directory(tmp.path() / "TKKK");
    tmp.write("TKKK/keep.txt", "k");
    // A file already holds this folder name; MakeDir must leave it alone and still create the
    // others.
    tmp.write("CONVERT", "a file where a folder should be");
    MakeDir(tmp.path());
    for (const char* name : {"PLAY", "TKKK", "TMPK", "SONGCUSTOM"})
        EXPECT_TRUE(fs::is_directory(tmp.path() / name)) << name;
    EXPECT_TRUE(fs::is_regular_file(tmp.path() / "CONVERT"));
    EXPECT_TRUE(fs::exists(tmp.path() / "TKKK/keep.txt"));
    MakeDir(tmp.path() / "does/not/exist"); // silent
}

TEST(AppFolder, KillTempDeletesOnlyTheTemporaryFiles) {
    shelltest::TempFolder tmp;
    MakeDir(tmp.path());
    // In TMPK even a hidden file goes, but a file in a subfolder stays.
    for (const char* f : {"LiveTrack.wav", "BackingTrack.wav", "syncro.LRC", "config.dqv", "432.wav",
                          "TKKK/BackingTrack.WAV", "TKKK/vocaltrack.wav", "TMPK/LIRICA.LRC", "TMPK/.hidden",
                          "CONVERT/432 Hz song.mp3", "SONGCUSTOM/song.mp3.txt", "TMPK/sub/inner.wav"})
        tmp.write(f, "x");
    KillTemp(tmp.path());
    for (const char* gone : {"LiveTrack.wav", "BackingTrack.wav", "syncro.LRC", "TKKK/BackingTrack.WAV",
                             "TKKK/vocaltrack.wav", "TMPK/LIRICA.LRC", "TMPK/.hidden"})
        EXPECT_FALSE(fs::exists(tmp.path() / gone)) << gone;
    for (const char* kept : {"config.dqv", "432.wav", "CONVERT/432 Hz song.mp3", "SONGCUSTOM/song.mp3.txt",
                             "TKKK", "TMPK", "TMPK/sub/inner.wav"})
        EXPECT_TRUE(fs::exists(tmp.path() / kept)) << kept;
    KillTemp(tmp.path() / "missing"); // silent
}

} // namespace
} // namespace sonavel::core

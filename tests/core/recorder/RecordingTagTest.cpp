// The saved recording's ID3v1 tag and the save itself: the comment names the tuning, an
// existing tag is overwritten in place, a fresh file grows by 128 bytes, and a failed save
// leaves the chosen file as it was.
#include "core/recorder/RecordingTag.h"
#include "core/recorder/RecordingSave.h"
#include "core/tags/Id3v1Block.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sonavel::core {
namespace {

namespace fs = std::filesystem;

TEST(RecordingTag, FineTuneNamesTheTuning) {
    struct Case {
        std::int32_t fineTune;
        const char* expected;
    };
    for (const Case c : {Case{5632, "432"}, Case{8192, "440"}, Case{9472, "528"}, Case{7000, "keep"}})
        EXPECT_EQ(tuningTextForFineTune(c.fineTune, "keep"), c.expected);
}

TEST(RecordingTag, FieldsArePaddedWithSpacesOrCut) {
    const auto f = recordingTagFields(std::string(40, 'x'), "432");
    EXPECT_EQ(std::string(f.begin(), f.begin() + 30), std::string(30, 'x'));
    EXPECT_EQ(std::string(f.begin() + 30, f.begin() + 94), std::string(64, ' '));
    EXPECT_EQ(std::string(f.begin() + 94, f.end()), "432" + std::string(27, ' '));
}

TEST(RecordingTag, AppendsATagOrOverwritesTheOneThere) {
    testsupport::TempDir dir;
    const std::string path = dir.file("take.mp3");
    testsupport::writeBytes(path, std::vector<std::uint8_t>(1000, 0x55));
    std::string message;
    ASSERT_TRUE(writeRecordingTag(path, "My Song", "432", message)) << message;
    EXPECT_EQ(fs::file_size(path), 1128u);
    auto tag = Id3v1Block::read(path);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->comment.substr(0, 3), "432");
    EXPECT_EQ(tag->title.substr(0, 7), "My Song");
    EXPECT_EQ(tag->genre, 255);

    // Saving again over a tagged file keeps its length and its genre byte.
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-1, std::ios::end);
        f.put(char(17));
    }
    ASSERT_TRUE(writeRecordingTag(path, "Other", "528", message));
    EXPECT_EQ(fs::file_size(path), 1128u);
    tag = Id3v1Block::read(path);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->comment.substr(0, 3), "528");
    EXPECT_EQ(tag->title.substr(0, 5), "Other");
    EXPECT_EQ(tag->genre, 17);

    // A file shorter than a tag gets one appended.
    const std::string tiny = dir.file("tiny.mp3");
    testsupport::writeBytes(tiny, {1, 2, 3});
    ASSERT_TRUE(writeRecordingTag(tiny, "", "440", message));
    EXPECT_EQ(fs::file_size(tiny), 131u);
    EXPECT_FALSE(writeRecordingTag(dir.file("absent.mp3"), "", "440", message));
    EXPECT_FALSE(message.empty());
}

TEST(RecordingSave, SavesATaggedCopyAndLeavesNothingBesideIt) {
    testsupport::TempDir dir;
    const std::string encoded = dir.file("output.mp3");
    testsupport::writeBytes(encoded, std::vector<std::uint8_t>(500, 0x11));
    const std::string chosen = dir.file("mine.mp3");
    testsupport::writeBytes(chosen, {9, 9, 9}); // an older file the user saves over
    std::string message;
    ASSERT_TRUE(saveRecording(encoded, chosen, "Song", "432", message)) << message;
    EXPECT_EQ(fs::file_size(chosen), 628u);
    EXPECT_EQ(Id3v1Block::read(chosen)->comment.substr(0, 3), "432");
    EXPECT_EQ(fs::file_size(encoded), 500u); // the encoder's file is untouched (deleted later)
    EXPECT_FALSE(fs::exists(chosen + ".part"));

    // A save that fails (the encoder's file is gone) leaves the chosen file as it was.
    fs::remove(encoded);
    EXPECT_FALSE(saveRecording(encoded, chosen, "Song", "440", message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(fs::file_size(chosen), 628u);
    EXPECT_FALSE(fs::exists(chosen + ".part"));
}

} // namespace
} // namespace sonavel::core

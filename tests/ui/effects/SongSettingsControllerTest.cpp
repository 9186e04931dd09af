// SAVE MODIFY and the restore on Play, on a real window.
#include "ui/audio/PlayerFixture.h"

#include "core/effects/SongSettings.h"

#include <QAbstractSlider>

#include <fstream>
#include <sstream>

namespace sonavel::uitest {
namespace {

class SongSettingsControllerTest : public PlayerFixture {
protected:
    // The base set-up runs first because startShell() builds on it. A fatal assertion in SetUp
    // makes GoogleTest skip the test body, so no test goes on without a window.
    void SetUp() override {
        PlayerFixture::SetUp();
        ASSERT_TRUE(startShell());
    }
    QAbstractSlider& slider(const char* name) { return *window().control<QAbstractSlider>(name); }
    std::filesystem::path settingsOf(const std::string& song) {
        return core::songSettingsPath(shell().appFolder(), song);
    }
    // Splits on CR LF pairs, with the file opened in binary so that the pairs arrive untranslated.
    // A closing CR LF adds no empty entry: "a\r\nb\r\n" gives two lines. A last piece without an
    // ending is kept, since substr cuts the oversized count at the end of the text. A file that
    // cannot be opened gives no lines.
    static std::vector<std::string> linesOf(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> lines;
        std::string all = text.str(), line;
        for (std::size_t at = 0; at < all.size();) {
            const std::size_t end = all.find("\r\n", at);
            lines.push_back(all.substr(at, end - at));
            at = end == std::string::npos ? all.size() : end + 2;
        }
        return lines;
    }
};

TEST_F(SongSettingsControllerTest, SaveModifyWritesTheAudioLayoutAndSaysDone) {
    const std::string song = sineSong("a.mp3.wav", 440.0, 3.0);
    load(song);
    ASSERT_TRUE(press("CmdPlw"));
    slider("SldMp3(1)").setValue(12);
    slider("SldEq(3)").setValue(-4);
    // Cleared after Play, so that the count of one below belongs to the save alone.
    dialogs.messages.clear();
    ASSERT_TRUE(press("CmdMidi"));
    const auto lines = linesOf(settingsOf(song));
    ASSERT_EQ(lines.size(), 18u);
    // A positive number has a blank where the minus sign would stand, and a blank follows either:
    // 12 is " 12 ", -4 is "-4 ".
    EXPECT_EQ(lines[4], " 12 ");
    EXPECT_EQ(lines[11], "-4 ");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Done!");
}

TEST_F(SongSettingsControllerTest, PlayRestoresTheSavedFieldsWithOneVocalRemover) {
    const std::string song = sineSong("b.wav", 440.0, 3.0);
    core::AudioSongSettings saved;
    saved.vocalRemover = 1;
    saved.tempo = -7;
    saved.volume = 30;
    saved.eq = {1, 2, 3, 4, 5, 6, 7};
    // Written before the song is loaded, so the file is already there when Play looks for it.
    ASSERT_TRUE(core::writeSongSettings(settingsOf(song), core::formatAudioSettings(saved)));
    load(song);
    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_TRUE(window().control<QAbstractButton>("Chkrem")->isChecked());
    EXPECT_TRUE(songRecord().VocalRemoverHandle) << "Play attached the remover the file asked for";
    EXPECT_EQ(slider("SldMp3(1)").value(), -7);
    float tempo = 0.0f;
    // The slider alone could be right while the sound is not, so the tempo is also read back from
    // the playing stream.
    ASSERT_TRUE(shell().engine().channelGetAttribute(songRecord().PlaybackHandle,
                                                     engine::Attribute::TempoPercent, tempo));
    EXPECT_FLOAT_EQ(tempo, -7.0f);
    EXPECT_EQ(slider("SldVolume").value(), 30);
    EXPECT_EQ(slider("SldEq(6)").value(), 7);

    // Unticking removes the one remover: nothing else is left processing the stream.
    ASSERT_TRUE(press("Chkrem"));
    EXPECT_FALSE(songRecord().VocalRemoverHandle);
}

TEST_F(SongSettingsControllerTest, ABrokenFileKeepsWhatItCannotGive) {
    const std::string song = sineSong("c.wav", 440.0, 3.0);
    // An empty file, bytes without any line ending, and numbers parted by a lone CR instead of CR
    // LF.
    for (const std::string& broken :
         {std::string(), std::string("\x01\x02\xff garbage"), std::string(" 1 \r 0 \r")}) {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before load(). Opening it again on the next pass empties the file first.
        std::ofstream(settingsOf(song), std::ios::binary) << broken;
        load(song);
        ASSERT_TRUE(press("CmdPlw"));
        EXPECT_EQ(slider("SldMp3(1)").value(), 0);
        EXPECT_EQ(slider("SldEq(2)").value(), 0);
        ASSERT_TRUE(press("CmdStw"));
    }
}

TEST_F(SongSettingsControllerTest, SavingAMidiSongWritesItsLayoutWithoutAMessage) {
    // Just the path is set: nothing is loaded, so the save has to work from the song record and
    // the sliders.
    songRecord().CurrentSongPath = songs.file("song.kar");
    slider("SldTempo").setValue(4);
    dialogs.messages.clear();
    ASSERT_TRUE(press("CmdMidi"));
    const auto lines = linesOf(settingsOf(songRecord().CurrentSongPath));
    ASSERT_EQ(lines.size(), 18u);
    // Same place and number format as the audio tempo above, but the value comes from SldTempo.
    EXPECT_EQ(lines[4], " 4 ");
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace sonavel::uitest

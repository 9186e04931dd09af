// Print Lyrics on a real window: the print dialog is scripted to print into a PDF file,
// whose text (read back with poppler's pdftotext) is the song's name and then its lines in
// capitals; every refusal and abort says why.
#include "support/MidiFixtures.h"
#include "support/ProcessRunner.h"
#include "ui/audio/PlayerFixture.h"
#include "ui/midi/LyricsController.h"

#include <QStringList>

#include <algorithm>

namespace sonavel::uitest {
namespace {

using ui::MessageAnswer;

class LyricsPrintControllerTest : public PlayerFixture {
protected:
    // The file name matters to the caller: without its extension it becomes the heading of the
    // print.
    std::string midiSong(const std::string& name) {
        const std::string path = songs.file(name);
        testsupport::lyricSong(1).save(path);
        return path;
    }
    // The non-empty lines of a PDF's text.
    static QStringList pdfLines(const std::string& pdf) {
        const std::string tool = testsupport::findOnPath("pdftotext");
        // Without the tool the caller gets this one line, so its comparison fails with the reason
        // in plain sight.
        if (tool.empty())
            return {QStringLiteral("pdftotext is missing (poppler-utils)")};
        const testsupport::ProcessOutput result = testsupport::runProgram({tool, pdf, "-"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        QStringList lines;
        // Blank lines are dropped and the rest trimmed. Trimming also takes off the form feed that
        // pdftotext puts between pages, which would otherwise stick to the first line of the next
        // page.
        for (const QString& line : QString::fromStdString(result.out).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        }
        return lines;
    }
};

TEST_F(LyricsPrintControllerTest, AMidiSongPrintsItsNameThenItsLinesInCapitals) {
    load(midiSong("Little Star.kar"));
    const std::string pdf = songs.file("lyrics.pdf");
    // Both replies are queued before the press, because the question and the print dialog come up
    // while press() is still running.
    dialogs.answers.push_back(MessageAnswer::Yes);
    dialogs.printFiles.push_back(QString::fromStdString(pdf));
    ASSERT_TRUE(press("CmdPrint"));

    ASSERT_EQ(dialogs.messages.size(), 1u) << "a finished print run needs no message";
    EXPECT_EQ(dialogs.messages[0].text, "Print ?");
    EXPECT_EQ(dialogs.messages[0].buttons, ui::MessageButtons::YesNo);
    EXPECT_EQ(dialogs.messages[0].icon, ui::MessageIcon::Information);
    const auto& tables = window().controller<ui::LyricsController>()->tables();
    QStringList expected{QStringLiteral("Little Star")};
    // Blank lyric lines are left out and the others trimmed, just as pdfLines() does, so the two
    // lists can be compared directly.
    for (const std::string& line : tables.LyricLines) {
        if (!QString::fromStdString(line).trimmed().isEmpty())
            expected << QString::fromStdString(line).trimmed();
    }
    // Checked before expected[1] is read, and it makes sure that the song gave at least two lines
    // besides its name.
    ASSERT_GE(expected.size(), 3);
    EXPECT_TRUE(expected[1].startsWith("TWINKLE")) << expected[1].toStdString();
    EXPECT_EQ(pdfLines(pdf), expected);
    EXPECT_EQ(tables.DisplayLines, tables.LyricLines);
}

TEST_F(LyricsPrintControllerTest, LyricsLongerThanAPageGoOnOverTheNextPages) {
    testsupport::SmfWriter writer(1, 96);
    writer.addTrack().tempo(0, 500000);
    auto& words = writer.addTrack();
    constexpr int kLines = 150;
    for (int line = 0; line < kLines; ++line)
        words.lyric(static_cast<std::uint32_t>(96 * (line + 1)), "/line " + std::to_string(line));
    const std::string song = songs.file("long.mid");
    writer.save(song);
    load(song);
    const std::string pdf = songs.file("long.pdf");
    dialogs.answers.push_back(MessageAnswer::Yes);
    dialogs.printFiles.push_back(QString::fromStdString(pdf));
    ASSERT_TRUE(press("CmdPrint"));

    const QStringList lines = pdfLines(pdf);
    // 150 lyric lines and the name: 151 lines. None may be lost or printed twice where a page
    // ends.
    ASSERT_EQ(lines.size(), kLines + 1);
    EXPECT_EQ(lines.front(), "long");
    EXPECT_EQ(lines[1], "LINE 0");
    EXPECT_EQ(lines.back(), QString("LINE %1").arg(kLines - 1));
    // pdftotext ends each page with a form feed.
    const testsupport::ProcessOutput text =
        testsupport::runProgram({testsupport::findOnPath("pdftotext"), pdf, "-"});
    // Three form feeds mean at least three pages, so the text did go over more than one page
    // break.
    EXPECT_GE(std::count(text.out.begin(), text.out.end(), '\f'), 3);
}

TEST_F(LyricsPrintControllerTest, EachRefusalAndAbortSaysWhy) {
    enum class Song { Archive, AudioWithoutLyrics, Midi };
    struct Case {
        Song song;
        // Empty when the print is refused before the question is asked. No answer is queued then,
        // as it would be left over and answer the question of a later case.
        std::optional<MessageAnswer> answer; // to "Print ?"
        const char* last;                    // the last message shown
        const char* title;
        ui::MessageIcon icon;
    };
    using I = ui::MessageIcon;
    // The first two cases stop at the song itself, the third at the question and the last at the
    // print dialog, so each gets one step further than those before it.
    const Case cases[] = {
        {Song::Archive, std::nullopt, "ONLY Mid/Kar and Mp3 ", "Printer", I::Question},
        {Song::AudioWithoutLyrics, std::nullopt, "No Lyrics ", "Printer", I::Question},
        {Song::Midi, MessageAnswer::No, "Print ?", "", I::Information},
        // The print dialog is cancelled (the script has no file for it).
        {Song::Midi, MessageAnswer::Yes, "Abort Print Job", "", I::Question},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        dialogs.messages.clear();
        switch (c.song) {
        case Song::Archive:
            // The path alone is enough here: the song is refused for its kind, and no such file is
            // created or loaded.
            songRecord().CurrentSongPath = songs.file("tracks.KZB");
            break;
        case Song::AudioWithoutLyrics:
            load(sineSong("plain.wav", 440, 0.5));
            break;
        case Song::Midi:
            load(midiSong("star.mid"));
            break;
        }
        if (c.answer)
            dialogs.answers.push_back(*c.answer);
        // The counter runs on through all cases, so its value before the press is kept and the
        // difference is checked. Just the case answered with Yes may open the print dialog.
        const int printDialogs = dialogs.printDialogs;
        ASSERT_TRUE(press("CmdPrint"));
        ASSERT_FALSE(dialogs.messages.empty());
        // The last message is the one that counts, since in the cancelled case "Print ?" comes
        // before it.
        EXPECT_EQ(dialogs.messages.back().text, c.last);
        EXPECT_EQ(dialogs.messages.back().title, c.title);
        EXPECT_EQ(dialogs.messages.back().icon, c.icon);
        EXPECT_EQ(dialogs.printDialogs - printDialogs, c.answer == MessageAnswer::Yes ? 1 : 0);
        pressKey(Qt::Key_S); // stops whatever was loaded: LOAD FILE is back for the next case
        // Leaves no song behind, so the next case starts from its own path and not from this one.
        songRecord().CurrentSongPath.clear();
    }
}

} // namespace
} // namespace sonavel::uitest

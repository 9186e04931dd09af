// The full console: the same window with its grown client area, the heritage controls on
// screen and working by mouse, the karaoke screen over the lyrics display, and the start
// choice kept in the application folder's own settings file.
#include "ui/audio/PlayerFixture.h"

#include "core/app/ConsoleLayout.h"
#include "core/midi/KaraokeText.h"
#include "support/MidiFixtures.h"
#include "ui/app/ConsoleChoice.h"
#include "ui/app/ConsoleController.h"
#include "ui/effects/EffectsController.h"
#include "ui/midi/KaraokeScreen.h"
#include "ui/midi/LyricsController.h"
#include "ui/widgets/PictureBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>

#include <atomic>
#include <memory>
#include <set>

namespace sonavel::uitest {
namespace {

// Strict limits, so only nearly pure highlight ink counts and the blended pixels of antialiased
// edges mostly do not.
bool isRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}

// A left click at the centre of whatever the mouse finds there in the client area.
QWidget* clickAt(QWidget* client, QPoint at) {
    // childAt returns the topmost visible child, so a covered control does not get the click. The
    // widget that did is returned for the test to compare; null means that nothing was there and
    // nothing was sent.
    QWidget* hit = client->childAt(at);
    if (!hit)
        return nullptr;
    const QPointF local = hit->mapFrom(client, at);
    QMouseEvent down(QEvent::MouseButtonPress, local, hit->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(hit, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, local, hit->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(hit, &up);
    return hit;
}

// Adds mouse and picture helpers to the player fixture. They reach into the window, so a test must
// first start it with startConsole() or startShell().
class ConsoleTest : public PlayerFixture {
protected:
    QWidget* client() { return window().clientArea(); }
    // The centre is taken from geometry(), which is relative to the control's parent, and used as
    // a point of the client area. It therefore suits controls that sit directly in that area.
    QWidget* clickCentreOf(const char* name) {
        return clickAt(client(), window().control(name)->geometry().center());
    }
    ui::LyricsController& lyrics() { return *window().controller<ui::LyricsController>(); }
    // Null as long as no karaoke screen has been made, which the fixed-window test relies on.
    ui::KaraokeScreen* karaokeScreen() { return window().findChild<ui::KaraokeScreen*>(); }
    int visibleTopLevels() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() ? 1 : 0;
        return n;
    }
    // Rightmost column of highlight ink in `image`, -1 for none.
    static int highlightEnd(const QImage& image) {
        // Looks at every second row and scans each from the right, stopping at the best column so
        // far, since nothing further left could raise the result.
        int end = -1;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = image.width() - 1; x > end; --x)
                if (isRed(image.pixel(x, y))) {
                    end = x;
                    break;
                }
        return end;
    }
};

TEST_F(ConsoleTest, TheClientAreaGrowsAndHoldsEveryConsoleControlWhole) {
    ASSERT_TRUE(startConsole());
    QApplication::processEvents();
    EXPECT_EQ(client()->size(), QSize(core::kConsoleClientWidthPx, core::kConsoleClientHeightPx));
    int shown = 0;
    for (const auto& c : core::consoleWindowControls()) {
        QWidget* w = window().control(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        // Controls laid out beyond the console must not show even in part, so any overlap with the
        // client area fails.
        if (core::isBeyondConsole(c)) {
            EXPECT_FALSE(client()->rect().intersects(w->geometry())) << c.name << " stays out of sight";
            continue;
        }
        ++shown;
        EXPECT_TRUE(client()->rect().contains(w->geometry())) << c.name;
    }
    // Keeps the loop from passing with few or no controls on show.
    EXPECT_GT(shown, 130);
}

TEST_F(ConsoleTest, EveryShownControlOfTheGrownAreaTakesTheMouseAtItsCentre) {
    ASSERT_TRUE(startConsole());
    QApplication::processEvents();
    for (const auto& p : core::consolePlaces()) {
        QWidget* w = window().control(p.name);
        // Hidden controls cannot take the mouse, and very narrow ones are left out.
        if (w->isHidden() || w->width() < 4)
            continue;
        QWidget* hit = client()->childAt(w->geometry().center());
        // A composite control may answer with one of its inner widgets, so a descendant counts as
        // a hit as well.
        EXPECT_TRUE(hit == w || w->isAncestorOf(hit)) << p.name << " is covered";
    }
}

TEST_F(ConsoleTest, TabReachesTheGrownAreaButNothingOutOfSight) {
    ASSERT_TRUE(startConsole());
    QApplication::processEvents();
    std::set<QString> reached;
    // The focus chain is a ring: the walk starts after the window and ends when it comes round to
    // it again.
    QWidget* w = &window();
    do {
        w = w->nextInFocusChain();
        // isVisibleTo asks whether the widget would show if the window did, so the result does not
        // depend on the window being on screen.
        const bool takesTab =
            (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&window());
        if (!takesTab || !client()->isAncestorOf(w))
            continue;
        reached.insert(w->objectName());
        // Focus widgets may be nested, so their position is mapped to the client area instead of
        // being read from geometry().
        const QRect place(w->mapTo(client(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(client()->rect().contains(place)) << w->objectName().toStdString();
    } while (w != &window());
    // Without these names the test would also pass if Tab reached nothing at all.
    for (const char* name :
         {"ChkRev", "CmdKara", "cmdKaraokeWindowShow", "Chkequalizer", "SldEq(3)", "Title"})
        EXPECT_TRUE(reached.contains(QString::fromLatin1(name))) << name;
}

TEST_F(ConsoleTest, ClickingTheReverbBoxAttachesTheReverb) {
    ASSERT_TRUE(startConsole());
    auto* effects = window().controller<ui::EffectsController>();
    ASSERT_NE(effects, nullptr);
    // A decoding stream stands in for a loaded song: its handle is stored by hand as track 1, and
    // nothing has to be played.
    const engine::Handle voice =
        shell().engine().streamCreateFile(sineSong("voice.wav", 440.0, 1.0), engine::flags::kDecode);
    ASSERT_NE(voice, 0u);
    songRecord().TrackHandles[1] = voice;

    EXPECT_EQ(clickCentreOf("ChkRev"), window().control("ChkRev"));
    ASSERT_TRUE(effects->reverbFx()) << "the reverb is on the voice track";
    engine::ReverbParams read;
    // Reading the parameters back shows that the handle belongs to an effect the engine knows, not
    // just to a number the controller kept.
    EXPECT_TRUE(shell().engine().fxGetParameters(effects->reverbFx(), read));
    EXPECT_EQ(text("LblRev"), "On");
    EXPECT_TRUE(window().control("Sldrev")->isEnabled());

    clickCentreOf("ChkRev");
    EXPECT_FALSE(effects->reverbFx());
    EXPECT_EQ(text("LblRev"), "Off");
}

TEST_F(ConsoleTest, KaraokeScreenFollowsAMidiSongsSyllablesAndClosesOnEsc) {
    ASSERT_TRUE(startConsole());
    ASSERT_TRUE(core::KaraokeText::prepareWordsForDisplay(testsupport::karaokeSong().bytes(), 1.0,
                                                          lyrics().tables()));
    lyrics().tables().copyDisplayLines();
    const auto& table = lyrics().tables().SyllableTable;
    // A syllable that follows another on its line: the sweep runs from the end of the one
    // before to its own end.
    std::size_t k = 2;
    // Starts at 2 and moves on until syllables k - 1 and k both have text and share a line other
    // than 0. The assertion after the loop catches a song without such a pair, before table[k] is
    // used.
    while (k < table.size() && (table[k - 1].Line != table[k].Line || table[k - 1].Text.empty() ||
                                table[k].Text.empty() || table[k - 1].Line == 0))
        ++k;
    ASSERT_LT(k, table.size());
    songRecord().MidiPlaying = true;
    // With one millisecond per tick, as in the preparation above, a syllable's StartMs can be
    // stored directly as the tick that was heard.
    lyrics().lyricTime().MsPerTick = 1.0;
    // The tick the MIDI player's lyric syncs store, here set by the test.
    auto heardTick = std::make_shared<std::atomic<std::int32_t>>(0);
    lyrics().followMidiLyricTick(heardTick);

    EXPECT_EQ(clickCentreOf("CmdKara"), window().control("CmdKara"));
    ui::KaraokeScreen* screen = karaokeScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->isFullScreen());
    QApplication::processEvents();
    EXPECT_EQ(screen->size(), screen->screen()->geometry().size());
    // The screen reads this variable through the lambda, so the test moves the sweep by changing
    // it and never waits for real time.
    qint64 clockMs = 1000;
    screen->setClock([&] { return clockMs; });

    // The MIDI clock reaches syllable k (its lyric event is heard).
    heardTick->store(static_cast<std::int32_t>(table[k].StartMs));
    // Each timer tick may advance the index. The limit of 64 turns a stuck index into a failed
    // assertion instead of an endless loop.
    for (int i = 0; i < 64 && songRecord().SylIndex <= std::int32_t(k); ++i)
        lyrics().timer1Tick();
    // SylIndex is one past the syllable being sung, hence k + 1.
    ASSERT_EQ(songRecord().SylIndex, std::int32_t(k) + 1);
    const QImage atStart = screen->grab().toImage();
    clockMs += 40;
    // Between two syllables only the swept strip is repainted, from pictures made at the
    // screen's own size: the same pixels as a whole repaint.
    const QRect strip = screen->sweepRect();
    ASSERT_FALSE(strip.isEmpty());
    const QImage stripOnly = screen->grab(strip).toImage();
    const QImage during = screen->grab().toImage();
    // Both go to one pixel format first, as images in different formats could differ without a
    // visible difference. The copy takes the strip's widget coordinates as image pixels, which
    // needs a device pixel ratio of 1.
    EXPECT_EQ(stripOnly.convertToFormat(QImage::Format_RGB32),
              during.copy(strip).convertToFormat(QImage::Format_RGB32));
    // Far past the syllable's end, so the sweep has finished.
    clockMs += 5000;
    const QImage sung = screen->grab().toImage();
    // The column numbers below are comparable only if the image has the screen's own size.
    ASSERT_EQ(atStart.size(), screen->size());
    const int endAtStart = highlightEnd(atStart);
    const int endDuring = highlightEnd(during);
    const int endSung = highlightEnd(sung);
    EXPECT_GT(endAtStart, 0) << "the syllable before is sung";
    // The margin of two columns keeps a small shift at a glyph's edge from passing as a sweep.
    EXPECT_GT(endDuring, endAtStart + 2) << "the highlight sweeps on";
    EXPECT_GT(endSung, endDuring + 2) << "and reaches the syllable's end";
    EXPECT_NE(atStart, sung);

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(screen, &esc);
    EXPECT_FALSE(screen->isVisible());

    // The other button opens it too, and a click closes it.
    clickCentreOf("cmdKaraokeWindowShow");
    EXPECT_TRUE(screen->isVisible());
    // The press alone has to close the screen; no release is sent.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(screen->rect().center()),
                      screen->mapToGlobal(QPointF(screen->rect().center())), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(screen, &click);
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(ConsoleTest, KaraokeScreenIsBlankWhileTheLyricsPictureIsErased) {
    ASSERT_TRUE(startConsole());
    // The second line starts at nine seconds, so the first is the one on display here.
    ASSERT_TRUE(lyrics().Show_Lyrics("[00:00]Sung now\r\n[00:09]Later\r\n"));
    lyrics().timer1Tick();
    lyrics().timer1Tick();
    ASSERT_TRUE(lyrics().lastFrame());
    clickCentreOf("CmdKara");
    ui::KaraokeScreen* screen = karaokeScreen();
    ASSERT_NE(screen, nullptr);
    qint64 clockMs = 0;
    screen->setClock([&] { return clockMs; });
    // Painted once with the clock at 0, so that the next grab finds ten seconds gone by.
    screen->grab();
    clockMs = 10000; // the whole line swept
    // Shows that there was ink before the erasing; otherwise the blank check below would prove
    // nothing.
    EXPECT_GT(highlightEnd(screen->grab().toImage()), 0);
    window().control<ui::PictureBox>("Picture3")->clear(); // as Stop and the song's end do
    const QImage blank = screen->grab().toImage();
    EXPECT_EQ(highlightEnd(blank), -1);
    // An erased screen shows the background colour of Picture3, not just an absence of red.
    EXPECT_EQ(blank.pixel(blank.width() / 2, blank.height() / 2),
              window().control<ui::PictureBox>("Picture3")->backColour().rgb());
    screen->close();
}

// Paints straight into an image with a frame made by hand, so neither the window nor a screen of
// this size is needed.
TEST(KaraokeScreen, TextIsDrawnLargeOnAFullHdScreen) {
    core::LyricTables tables;
    ASSERT_TRUE(core::KaraokeText::prepareWordsForDisplay(testsupport::karaokeSong().bytes(), 1.0, tables));
    tables.copyDisplayLines();
    const core::LyricsFrame frame = core::LyricsLayout::forRecord(tables, 3);
    ui::KaraokeScreen screen(ui::KaraokeSource{});
    // A new QImage has undefined pixels, so the scans below rely on paintDisplay covering the
    // whole picture.
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    screen.paintDisplay(painter, image.size(), &frame, ui::LyricsInks{});
    painter.end();
    // The start values are crossed on purpose: without any red pixel, `bottom` stays below `top`
    // and the assertion after the scan stops the test.
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); x += 3)
            if (isRed(image.pixel(x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, top);
    // The sung row is 32 pixels high in Picture3; here it is scaled with the screen.
    EXPECT_GT(bottom - top, 60);
    // Vector text: the glyph edges are antialiased at the large size, many shades of red.
    std::set<QRgb> shades;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > qGreen(image.pixel(x, y)) + 40)
                shades.insert(image.pixel(x, y));
    EXPECT_GT(shades.size(), 8u);
}

TEST_F(ConsoleTest, InTheFixedWindowTheKaraokeButtonsDoNothing) {
    ASSERT_TRUE(startShell());
    QApplication::processEvents();
    EXPECT_EQ(client()->size(), QSize(core::kClientWidthPx, core::kClientHeightPx));
    EXPECT_EQ(window().controller<ui::ConsoleController>(), nullptr);
    // Counting all visible windows also catches one that is not a KaraokeScreen.
    const int before = visibleTopLevels();
    for (const char* name : {"CmdKara", "cmdKaraokeWindowShow"}) {
        auto* button = window().control<QAbstractButton>(name);
        ASSERT_NE(button, nullptr);
        // click() works the button directly, so it need not lie in the client area as it must for
        // clickAt.
        button->click();
        QApplication::processEvents();
    }
    EXPECT_EQ(karaokeScreen(), nullptr);
    EXPECT_EQ(visibleTopLevels(), before);
}

TEST_F(ConsoleTest, TheStartChoiceIsKeptInTheApplicationFoldersOwnSettingsFile) {
    ASSERT_TRUE(startConsole());
    auto* box = window().control<QCheckBox>(core::kConsoleStartBox);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(ui::ConsoleChoice::stored(home()));
    // Goes through std::string because clickCentreOf needs a terminated C string; the temporary
    // lasts until the call returns.
    clickCentreOf(std::string(core::kConsoleStartBox).c_str());
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(ui::ConsoleChoice::stored(home()));
    EXPECT_TRUE(std::filesystem::exists(home() / "sonavel.ini"));
    // The second click must store "off" again, not merely leave the earlier value in the file.
    clickCentreOf(std::string(core::kConsoleStartBox).c_str());
    EXPECT_FALSE(ui::ConsoleChoice::stored(home()));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ConsoleTest, AChoiceThatCannotBeWrittenIsReportedAndNotShownAsKept) {
    ASSERT_TRUE(startConsole());
    // Makes the write fail without touching permissions, which would not stop a privileged user.
    std::filesystem::create_directory(home() / "sonavel.ini"); // a folder where the file should be
    auto* box = window().control<QCheckBox>(core::kConsoleStartBox);
    clickCentreOf(std::string(core::kConsoleStartBox).c_str());
    // The box must fall back to unchecked, since a tick would claim a choice that was not kept.
    EXPECT_FALSE(box->isChecked());
    ASSERT_EQ(dialogs.messages.size(), 1u);
}

TEST(ConsoleChoice, AMissingOrDamagedSettingsFileMeansTheFixedWindow) {
    // The folder is empty, so this is the case of a missing file.
    EXPECT_FALSE(ui::ConsoleChoice::stored(shelltest::TempFolder().path()));
    // Only `console=true` inside [window] turns the console on; another value, another section,
    // stray bytes or an empty file all read as false.
    const std::pair<const char*, bool> cases[] = {
        {"[window]\nconsole=true\n", true},   {"[window]\nconsole=false\n", false},
        {"[window]\nconsole=maybe\n", false}, {"console=true\n", false}, // not in the window section
        {"\xff\xfe\x01\x02\x03", false},      {"", false},
    };
    for (const auto& [text, console] : cases) {
        shelltest::TempFolder folder; // a new file each time: Qt keeps what it read of a file
        folder.write("sonavel.ini", text);
        EXPECT_EQ(ui::ConsoleChoice::stored(folder.path()), console) << text;
    }
}

// The program itself: --console and the stored choice give the grown window, nothing gives
// the fixed one.
TEST_F(ConsoleTest, TheProgramStartsWithTheConsoleWhenAskedOrChosen) {
    // Runs the program in its own process and measures the picture it saves. -1 stands for a
    // failed start, a timeout or an error exit, and matches neither expected width.
    auto screenshotWidth = [&](const QStringList& args) {
        const QString shot = QString::fromStdString((home() / "shot.png").string());
        // Otherwise a picture left by the run before could pass for this one's.
        QFile::remove(shot);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the program at the test's own folder, so it reads the choice stored below and not
        // the user's settings.
        env.insert(QStringLiteral("SONAVEL_HOME"), QString::fromStdString(home().string()));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(SONAVEL_APP_PATH),
                      args + QStringList{QStringLiteral("--screenshot"), shot});
        if (!program.waitForFinished(60000) || program.exitCode() != 0)
            return -1;
        return QImage(shot).width();
    };
    EXPECT_EQ(screenshotWidth({}), core::kClientWidthPx);
    EXPECT_EQ(screenshotWidth({QStringLiteral("--console")}), core::kConsoleClientWidthPx);
    // Comes after the first two runs, which need a folder with no stored choice.
    ASSERT_TRUE(ui::ConsoleChoice::store(home(), true));
    EXPECT_EQ(screenshotWidth({}), core::kConsoleClientWidthPx);
}

} // namespace
} // namespace sonavel::uitest

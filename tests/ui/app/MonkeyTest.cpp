// Random use of the real window: clicks, slider moves, list choices, menu picks and keys
// drawn from a fixed seed, with dialogs that pick real, broken and missing files, answer at
// random or cancel. Every hundred events the window's invariants are checked.
// SONAVEL_MONKEY_EVENTS and SONAVEL_MONKEY_SEED override the count and the seed; the seed
// is printed, so a failure replays (SONAVEL_MONKEY_TRACE=1 prints every event on the way).
#include "ui/support/WindowTest.h"

#include "core/app/AppFolder.h"
#include "core/audio/SongKind.h"
#include "support/ArchiveFixtures.h"
#include "support/AudioFixtures.h"
#include "support/MidiFixtures.h"
#include "support/ZipFixtures.h"
#include "ui/app/MenuController.h"
#include "ui/healing/HealingController.h"
#include "ui/tuning/ConvertController.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>

namespace sonavel::uitest {
namespace {

namespace fs = std::filesystem;
namespace ts = testsupport;

constexpr qint64 kLongestEventMs = 2000;
constexpr int kCheckEvery = 100;

unsigned long envNumber(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoul(text, nullptr, 10) : fallback;
}

class MonkeyTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Real (short) healing tones, so the healing buttons play something.
        ASSERT_TRUE(ts::writeWav((home() / "432.wav").string(), ts::sine(432.0, 0.5, 44100, 2)));
        ASSERT_TRUE(ts::writeWav((home() / "528.wav").string(), ts::sine(528.0, 0.5, 44100, 2)));
        writeSongs();
    }

    // Opens the fixed window or the full console, whose grown area puts the karaoke half's
    // controls (effects, MIDI, mixer, recorder, lyrics) within the monkey's reach.
    void open(bool console) {
        ASSERT_TRUE(console ? startConsole() : startShell());
        // Links and mixer buttons would start programs of the desktop: record nothing, start nothing.
        auto* menus = window().controller<ui::MenuController>();
        ASSERT_NE(menus, nullptr);
        menus->setUrlOpener([](const QUrl&) { return true; });
        menus->setProgramStarter([](const QString&, const QStringList&) { return true; });
    }

    // A few songs of every kind the open dialog offers, good and bad, and one that is missing.
    void writeSongs() {
        const fs::path folder = home() / "songs";
        fs::create_directories(folder);
        const auto at = [&](const char* name) { return (folder / name).string(); };
        ASSERT_TRUE(ts::writeWav(at("tone.wav"), ts::tunedChord(440.0, ts::aMajorChord(), 2.0, 44100, 2)));
        ASSERT_TRUE(ts::encodeMp3(at("tone.wav"), at("tone.mp3")));
        ASSERT_TRUE(ts::truncateCopy(at("tone.mp3"), at("cut.mp3"), 3000));
        ts::writeBytes(at("noise.mp3"), ts::randomBytes(5000, 7));
        ts::writeBytes(at("empty.mp3"), {});
        ts::lyricSong(1).save(at("song.kar"));
        ts::writeBytes(at("broken.mid"), {'M', 'T', 'h', 'd', 0, 0});
        ASSERT_TRUE(ts::writeZip(at("tracks.kzb"), {{"a.mp3", {'n', 'o', 't'}}, {"b.txt", {'h', 'i'}}}));
        const std::string band = ts::writeSongArchive(folder.string(), "band", 2.0);
        m_songs = {at("tone.wav"), at("tone.mp3"), at("cut.mp3"),    at("noise.mp3"),  at("empty.mp3"),
                   at("song.kar"), band,           at("broken.mid"), at("tracks.kzb"), at("missing.mp3")};
    }

    // Whatever the next dialogs ask, they get a random answer: a song, a save name, or cancel.
    void scriptDialogs(std::mt19937& random) {
        dialogs.files.clear();
        dialogs.answers.clear();
        if (random() % 4 == 0) {
            dialogs.files.push_back(std::nullopt);
        } else {
            dialogs.files.push_back(QString::fromStdString(m_songs[random() % m_songs.size()]));
        }
        using A = ui::MessageAnswer;
        const A answers[] = {A::Yes, A::No, A::Ok, A::Cancel};
        dialogs.answers.push_back(answers[random() % 4]);
        dialogs.messages.clear();
        dialogs.fileRequests.clear();
        dialogs.waits.clear();
    }

    std::vector<QWidget*> reachableControls() {
        std::vector<QWidget*> out;
        for (QWidget* w : window().findChildren<QWidget*>()) {
            if (w->isWindow() || !w->isEnabled() || !w->isVisibleTo(&window()))
                continue;
            if (qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w))
                continue;
            out.push_back(w);
        }
        return out;
    }

    std::vector<QAction*> reachableMenuItems() {
        std::vector<QAction*> out;
        const QList<QAction*> bar = window().menuBar()->actions();
        std::vector<QAction*> pending(bar.begin(), bar.end());
        while (!pending.empty()) {
            QAction* a = pending.back();
            pending.pop_back();
            if (QMenu* sub = a->menu()) {
                const QList<QAction*> items = sub->actions();
                pending.insert(pending.end(), items.begin(), items.end());
            }
            // Exit ends the program; what follows it is the shutdown test's business.
            if (a->objectName() == QLatin1String("MnuExit") || a->isSeparator() || !a->isEnabled() ||
                !a->isVisible())
                continue;
            out.push_back(a);
        }
        return out;
    }

    static void click(QWidget* w) {
        const QPointF centre(w->width() / 2.0, w->height() / 2.0);
        const QPointF global = w->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        if (w) // the press may have hidden it, never deleted it
            QApplication::sendEvent(w, &release);
    }

    // One random event; returns what it was, for the failure message.
    std::string sendOne(std::mt19937& random) {
        const unsigned kind = random() % 10;
        if (kind == 0) {
            const auto items = reachableMenuItems();
            if (!items.empty()) {
                QAction* a = items[random() % items.size()];
                a->trigger();
                return "menu " + a->objectName().toStdString();
            }
        }
        if (kind == 1) {
            const int keys[] = {Qt::Key_Space,  Qt::Key_Left,   Qt::Key_Right, Qt::Key_Up,   Qt::Key_Down,
                                Qt::Key_Return, Qt::Key_Escape, Qt::Key_P,     Qt::Key_Plus, Qt::Key_Minus};
            const int key = keys[random() % std::size(keys)];
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window();
            QApplication::sendEvent(target, &down);
            QApplication::sendEvent(target, &up);
            return "key " + std::to_string(key);
        }
        if (kind == 2) {
            // Let the clock run: timers fire, songs reach their end, conversions finish.
            QEventLoop loop;
            QTimer::singleShot(static_cast<int>(50 + random() % 400), &loop, &QEventLoop::quit);
            loop.exec();
            return "wait";
        }
        const auto controls = reachableControls();
        if (controls.empty())
            return "nothing reachable";
        QWidget* w = controls[random() % controls.size()];
        const std::string name = w->objectName().toStdString();
        if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
            const int span = slider->maximum() - slider->minimum();
            slider->setSliderDown(true);
            slider->setValue(slider->minimum() + (span > 0 ? static_cast<int>(random() % (span + 1)) : 0));
            slider->setSliderDown(false);
            return "slider " + name;
        }
        if (auto* box = qobject_cast<QComboBox*>(w)) {
            if (box->count() > 0)
                box->setCurrentIndex(static_cast<int>(random() % box->count()));
            return "list " + name;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(QString::number(random() % 200));
            return "text " + name;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->click();
            return "button " + name;
        }
        click(w);
        return "click " + name;
    }

    // What must hold whatever was done before.
    void checkInvariants(const std::string& where) {
        app::Session& session = shell().model().session;
        const app::Transport transport = session.transport();
        if (transport == app::Transport::Playing || transport == app::Transport::Paused) {
            for (const char* menu : {"MnuFile", "mnutil", "cvmenu"}) {
                QAction* a = window().menuAction(menu);
                ASSERT_NE(a, nullptr) << menu;
                EXPECT_FALSE(a->isEnabled()) << menu << " is on while a song plays, " << where;
            }
        }
        // One song (a tempo stream and its source; an archive's mixer and its three tracks, each
        // a tempo stream and its source), one healing tone and those switched off that are still
        // fading out, the converted-file player.
        const std::size_t songChannels = session.kind() == core::SongKind::Archive ? 7u : 2u;
        auto* healing = window().controller<ui::HealingController>();
        ASSERT_NE(healing, nullptr);
        EXPECT_LE(shell().engine().channelCount(), songChannels + 1u + healing->fadingStreams() + 1u)
            << "streams left behind, " << where;

        auto* convert = window().controller<ui::ConvertController>();
        ASSERT_NE(convert, nullptr);
        if (!convert->converting()) {
            const fs::path folder = shell().appFolder() / std::string(core::kConvertFolder);
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(folder, ec))
                EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos)
                    << entry.path() << " left in CONVERT, " << where;
            EXPECT_FALSE(fs::exists(shell().appFolder() / "output.mp3")) << where;
        }
    }

    // Sends the events and checks the invariants every hundred of them.
    void run() {
        const unsigned long events = envNumber("SONAVEL_MONKEY_EVENTS", 1000);
        const unsigned long seed = envNumber("SONAVEL_MONKEY_SEED", 20261215);
        std::cout << "[ monkey   ] " << events << " events, seed " << seed
                  << " (SONAVEL_MONKEY_SEED replays it)" << std::endl;
        const bool trace = envNumber("SONAVEL_MONKEY_TRACE", 0) != 0; // print every event
        std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
        std::vector<std::string> recent;
        for (unsigned long i = 1; i <= events; ++i) {
            scriptDialogs(random);
            QElapsedTimer clock;
            clock.start();
            const std::string what = sendOne(random);
            QApplication::processEvents();
            const qint64 took = clock.elapsed();
            if (trace)
                std::cout << i << " " << what << " transport "
                          << static_cast<int>(shell().model().session.transport()) << " menus "
                          << window().menuAction("MnuFile")->isEnabled() << std::endl;
            recent.push_back(what);
            if (recent.size() > 8)
                recent.erase(recent.begin());
            // Waits are asked for; anything else that long means the window's thread hung.
            if (what != "wait") {
                ASSERT_LT(took, kLongestEventMs) << "event " << i << " (" << what << ") held the window";
            }
            if (i % kCheckEvery == 0 || i == events) {
                std::ostringstream where;
                where << "after event " << i << " (seed " << seed << "; last:";
                for (const auto& r : recent)
                    where << " " << r << ";";
                where << ")";
                checkInvariants(where.str());
                if (HasFatalFailure() || HasNonfatalFailure())
                    return;
            }
        }
    }

    std::vector<std::string> m_songs;
};

TEST_F(MonkeyTest, RandomEventsKeepTheWindowWhole) {
    open(false);
    if (!HasFatalFailure())
        run();
}

TEST_F(MonkeyTest, RandomEventsKeepTheFullConsoleWhole) {
    open(true);
    if (!HasFatalFailure())
        run();
}

} // namespace
} // namespace sonavel::uitest

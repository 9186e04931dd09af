/*
 * Drives the real window's menus, about box, links and load filter, and checks what the user would
 * get. The fixture starts the shell, then replaces the menu controller's two ways out of the
 * program, opening a URL and starting a program, with recorders that fill two lists. Tests trigger
 * actions or click widgets and afterwards read those lists, the widgets' state and the scripted
 * dialogs. Both recorders report failure, so a test can also prove that no message follows.
 */
#include "ui/support/WindowTest.h"

#include "ui/app/AboutDialog.h"
#include "ui/app/MenuController.h"
#include "ui/widgets/SonaButton.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QUrlQuery>

namespace sonavel::uitest {
namespace {

class MenuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The menu controller is reached through the window, so the shell has to be up before the
        // recorders go in. A fatal failure here makes GoogleTest skip the test body.
        ASSERT_TRUE(startShell());
        menus().setUrlOpener([this](const QUrl& url) {
            urls.push_back(url);
            return false; // a failing browser stays silent
        });
        menus().setProgramStarter([this](const QString& program, const QStringList& args) {
            programs.push_back(program + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
            return false;
        });
    }
    ui::MenuController& menus() { return window().menus(); }
    // An item counts as reachable when it is enabled, shown and under an enabled menu. An action
    // with a submenu skips the parent check; any other is taken to sit under MnuFile, so pass only
    // items of that menu.
    bool reachable(std::string_view item) {
        QAction* a = window().menuAction(item);
        QAction* parent = a->menu() ? nullptr : window().menuAction("MnuFile");
        return a->isEnabled() && window().menuItemShown(item) && (!parent || parent->isEnabled());
    }
    // Sends just the release, at point (2, 2). The handler has run by the time sendEvent returns,
    // so the lists can be read at once.
    void click(QWidget* w) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }
    std::vector<QUrl> urls;
    std::vector<QString> programs;
};

TEST_F(MenuTest, DismenuMakesExitUnreachableUntilEnamenu) {
    EXPECT_TRUE(reachable("MnuExit"));
    menus().dismenu();
    EXPECT_FALSE(reachable("MnuExit"));
    for (const char* m : {"MnuFile", "mnutil", "cvmenu"})
        EXPECT_FALSE(window().menuAction(m)->isEnabled()) << m;
    EXPECT_TRUE(window().menuAction("MnuAbout")->isEnabled());

    // Switched off by hand, so that the check below proves enamenu turns it on again instead of
    // finding it on already.
    window().control("CmdCarica")->setEnabled(false);
    menus().enamenu();
    EXPECT_TRUE(reachable("MnuExit"));
    for (const char* m : {"MnuFile", "mnutil", "cvmenu", "wavp3", "MnuOpenSong"})
        EXPECT_TRUE(window().menuAction(m)->isEnabled()) << m;
    EXPECT_TRUE(window().control("CmdCarica")->isEnabled());
    EXPECT_FALSE(window().menuItemShown("MnuOpenSong")) << "enabling does not show a hidden item";

    // dmenu is narrower than dismenu: the song items and the load button go off, but MnuFile stays
    // on and Exit with it.
    menus().dmenu();
    EXPECT_FALSE(window().menuAction("MnuOpenSong")->isEnabled());
    EXPECT_FALSE(window().menuAction("mnew")->isEnabled());
    EXPECT_FALSE(window().control("CmdCarica")->isEnabled());
    EXPECT_TRUE(reachable("MnuExit"));
}

TEST_F(MenuTest, AboutBoxIsOneModelessBoxThatEscCloses) {
    window().menuAction("MnuAbout")->trigger();
    ui::AboutDialog* first = menus().aboutBox();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    // The pointer comparison catches a replaced box, the child count a second one beside the
    // first.
    window().menuAction("MnuAbout")->trigger();
    EXPECT_EQ(menus().aboutBox(), first);
    EXPECT_EQ(window().findChildren<ui::AboutDialog*>().size(), 1);
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Sonavel 1.0"));
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("lblDisclaimer"))->text(),
              QStringLiteral("    Creato da Lumereth"));
    EXPECT_EQ(first->size(), QSize(377, 260));

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(first, &esc);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(quitCalls(), 0);
    EXPECT_TRUE(dialogs.messages.empty());

    // Esc hides the box without deleting it, so the same object comes back and the pointer stays
    // good.
    window().menuAction("MnuAbout")->trigger();
    EXPECT_EQ(menus().aboutBox(), first);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(MenuTest, LinksAndMixersGoWhereTheyShould) {
    // The click order fixes the indexes used below: the about box gives urls 0 and 1, the window's
    // labels 2 and 3, CmdForum 4. Cominput comes before Comout, hence "-t 4" before "-t 3".
    auto* about = menus().showAbout();
    click(about->findChild<QLabel*>(QStringLiteral("Label6")));
    click(about->findChild<QLabel*>(QStringLiteral("lblDisclaimer")));
    click(window().control("Label6"));
    click(window().control("Label7"));
    window().control<ui::SonaButton>("CmdForum")->click();
    window().control<ui::SonaButton>("Cominput")->click();
    window().control<ui::SonaButton>("Comout")->click();

    // Fatal on purpose, as the indexing below would run past a shorter list.
    ASSERT_EQ(urls.size(), 5u);
    EXPECT_EQ(urls[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(QUrlQuery(urls[0]).queryItemValue(QStringLiteral("subject")),
              QStringLiteral("(Informazioni Sonavel)"));
    EXPECT_EQ(urls[2], urls[0]);
    for (const auto& u : {urls[1], urls[3], urls[4]})
        EXPECT_EQ(u.scheme(), QStringLiteral("https"));
    EXPECT_NE(urls[3], urls[4]);
    EXPECT_EQ(programs,
              (std::vector<QString>{QStringLiteral("pavucontrol -t 4"), QStringLiteral("pavucontrol -t 3")}));
    EXPECT_TRUE(dialogs.messages.empty()) << "failures stay silent";
}

TEST_F(MenuTest, LoadDialogListsMp3AndWavInAnyCase) {
    const auto request = ui::loadSongRequest(QStringLiteral("/"));
    EXPECT_EQ(request.filterLabel, QStringLiteral("File Audio (mp3/wav/)"));
    EXPECT_EQ(request.title, QStringLiteral("Load File"));
    // The ending decides, not the mere presence of ".mp3": "a.mp3.txt" is turned down.
    const std::pair<const char*, bool> cases[] = {{"a.mp3", true}, {"a.MP3", true},  {"a.wav", true},
                                                  {"a.WaV", true}, {"a.mid", false}, {"a.mp3.txt", false}};
    for (const auto& [name, listed] : cases)
        EXPECT_EQ(ui::matchesFilter(request, QString::fromLatin1(name)), listed) << name;
}

} // namespace
} // namespace sonavel::uitest

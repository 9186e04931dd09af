/*
 * Ties the menu items, buttons and two labels held in m_panel to their effects: asking for exit,
 * the About box, links and the mixer. Menu items and buttons arrive as Qt signals, while label
 * clicks come through eventFilter. Links end in m_openUrl and programs in m_startProgram, so
 * replacing those two redirects what is launched here. dismenu, enamenu and dmenu separately
 * switch what the user can reach.
 */
#include "ui/app/MenuController.h"

#include "core/app/DeploymentLinks.h"
#include "ui/app/AboutDialog.h"
#include "ui/app/QtText.h"
#include "ui/app/WindowParts.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QUrlQuery>

namespace sonavel::ui {

namespace {
// Searches PATH first, so a program that is absent gives false and nothing starts. A detached
// process keeps running after this one ends.
bool startIfInstalled(const QString& program, const QStringList& arguments) {
    const QString path = QStandardPaths::findExecutable(program);
    return !path.isEmpty() && QProcess::startDetached(path, arguments);
}
} // namespace

MenuController::MenuController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_ctx(context), m_panel(MenuPanel::resolve(window)),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      m_startProgram(startIfInstalled) {
    connect(&m_panel.MnuExit, &QAction::triggered, this, &MenuController::exitRequested);
    connect(&m_panel.MnuAbout, &QAction::triggered, this, [this] { showAbout(); });
    connect(&m_panel.CmdForum, &QAbstractButton::clicked, this, &MenuController::openForum);
    connect(&m_panel.Cominput, &QAbstractButton::clicked, this, &MenuController::startInputMixer);
    connect(&m_panel.Comout, &QAbstractButton::clicked, this, &MenuController::startOutputMixer);
    // The panel holds both labels as plain QWidgets, so clicks are caught by the event filter and
    // the text is set below by property name.
    for (QWidget* label : {&m_panel.Label6, &m_panel.Label7}) {
        label->installEventFilter(this);
        label->setCursor(Qt::PointingHandCursor);
    }
    m_panel.Label6.setProperty("text", qs(core::kMakerEmail));
    m_panel.Label7.setProperty("text", qs(core::kMakerWebSite));
}

// Acts on the release of whichever mouse button, then returns the base result, so the label still
// gets the event.
bool MenuController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == &m_panel.Label6)
            openMail();
        else if (watched == &m_panel.Label7)
            openWebSite();
    }
    return QObject::eventFilter(watched, event);
}

void MenuController::setMenusEnabled(bool enabled) {
    m_panel.MnuFile.setEnabled(enabled);
    m_panel.mnutil.setEnabled(enabled);
    m_panel.cvmenu.setEnabled(enabled);
}

void MenuController::dismenu() {
    setMenusEnabled(false);
}

// Enabling a top menu leaves its items' own flags alone, so MnuOpenSong and CmdCarica, which dmenu
// switches off, are set here as well.
void MenuController::enamenu() {
    setMenusEnabled(true);
    m_panel.wavp3.setEnabled(true);
    m_panel.MnuOpenSong.setEnabled(true);
    m_panel.CmdCarica.setEnabled(true);
}

void MenuController::dmenu() {
    m_panel.MnuOpenSong.setEnabled(false);
    m_panel.mnew.setEnabled(false);
    m_panel.CmdCarica.setEnabled(false);
}

// The QPointer turns null if the box is deleted, and the next call then builds a new one.
// Connecting inside the branch matters: repeated on each call, one click would open the mail
// several times.
AboutDialog* MenuController::showAbout() {
    if (!m_about) {
        m_about = new AboutDialog(m_window.windowWidget());
        connect(m_about, &AboutDialog::mailRequested, this, &MenuController::openMail);
        connect(m_about, &AboutDialog::socialPageRequested, this, &MenuController::openSocialPage);
    }
    m_about->showCentred();
    return m_about;
}

QUrl MenuController::mailUrl() {
    QUrl url(QStringLiteral("mailto:") + qs(core::kMakerEmail));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), qs(core::kMakerMailSubject));
    url.setQuery(query);
    return url;
}

void MenuController::openMail() {
    m_openUrl(mailUrl());
}
void MenuController::openWebSite() {
    m_openUrl(QUrl(qs(core::kMakerWebSite)));
}
void MenuController::openForum() {
    m_openUrl(QUrl(qs(core::kMakerForum)));
}
void MenuController::openSocialPage() {
    m_openUrl(QUrl(qs(core::kMakerSocialPage)));
}

void MenuController::startInputMixer() {
    m_startProgram(qs(core::kMixerProgram), {QStringLiteral("-t"), qs(core::kMixerInputTab)});
}

void MenuController::startOutputMixer() {
    m_startProgram(qs(core::kMixerProgram), {QStringLiteral("-t"), qs(core::kMixerOutputTab)});
}

} // namespace sonavel::ui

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
bool startIfInstalled(const QString& program, const QStringList& arguments) {
    const QString path = QStandardPaths::findExecutable(program);
    return !path.isEmpty() && QProcess::startDetached(path, arguments);
}
} // namespace

MenuController::MenuController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_ctx(context),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      m_startProgram(startIfInstalled) {
    connect(m_window.menuAction("MnuExit"), &QAction::triggered, this, &MenuController::exitRequested);
    connect(m_window.menuAction("MnuAbout"), &QAction::triggered, this, [this] { showAbout(); });
    if (auto* forum = m_window.control<QAbstractButton>("CmdForum"))
        connect(forum, &QAbstractButton::clicked, this, &MenuController::openForum);
    if (auto* in = m_window.control<QAbstractButton>("Cominput"))
        connect(in, &QAbstractButton::clicked, this, &MenuController::startInputMixer);
    if (auto* out = m_window.control<QAbstractButton>("Comout"))
        connect(out, &QAbstractButton::clicked, this, &MenuController::startOutputMixer);
    for (const char* name : {"Label6", "Label7"}) {
        if (QWidget* label = m_window.control(name)) {
            label->installEventFilter(this);
            label->setCursor(Qt::PointingHandCursor);
        }
    }
    if (QWidget* mail = m_window.control("Label6"))
        mail->setProperty("text", qs(core::kMakerEmail));
    if (QWidget* site = m_window.control("Label7"))
        site->setProperty("text", qs(core::kMakerWebSite));
}

bool MenuController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_window.control("Label6"))
            openMail();
        else if (watched == m_window.control("Label7"))
            openWebSite();
    }
    return QObject::eventFilter(watched, event);
}

void MenuController::setEnabled(std::string_view name, bool enabled) {
    if (QAction* a = m_window.menuAction(name))
        a->setEnabled(enabled);
}

void MenuController::setMenusEnabled(bool enabled) {
    setEnabled("MnuFile", enabled);
    setEnabled("mnutil", enabled);
    setEnabled("cvmenu", enabled);
}

void MenuController::dismenu() {
    setMenusEnabled(false);
}

void MenuController::enamenu() {
    setMenusEnabled(true);
    setEnabled("wavp3", true);
    setEnabled("MnuOpenSong", true);
    if (QWidget* load = m_window.control("CmdCarica"))
        load->setEnabled(true);
}

void MenuController::dmenu() {
    setEnabled("MnuOpenSong", false);
    setEnabled("mnew", false);
    if (QWidget* load = m_window.control("CmdCarica"))
        load->setEnabled(false);
}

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

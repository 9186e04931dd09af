#pragma once
// Menu state (dismenu, enamenu, dmenu), the About box, the maker's links and the two mixer
// buttons. Created by the main window; UI thread only. Opening a link and starting the
// mixer go through replaceable functions so tests never launch anything.

#include "ui/app/AboutDialog.h"
#include "ui/app/MenuPanel.h"
#include "ui/app/ShellContext.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace sonavel::ui {

class WindowParts;

class MenuController : public QObject {
    Q_OBJECT
public:
    MenuController(WindowParts& window, ShellContext& context);

    void dismenu();
    void enamenu();
    void dmenu();

    // Shows the one About box (modeless); a second call brings the same box forward.
    AboutDialog* showAbout();
    AboutDialog* aboutBox() const { return m_about; }

    void openMail();
    void openWebSite();
    void openForum();
    void openSocialPage();
    void startInputMixer();
    void startOutputMixer();

    using UrlOpener = std::function<bool(const QUrl&)>;
    using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    void setProgramStarter(ProgramStarter starter) { m_startProgram = std::move(starter); }

    static QUrl mailUrl();

signals:
    void exitRequested(); // "E&xit"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMenusEnabled(bool enabled);

    WindowParts& m_window;
    ShellContext& m_ctx;
    MenuPanel m_panel;
    QPointer<AboutDialog> m_about;
    UrlOpener m_openUrl;
    ProgramStarter m_startProgram;
};

} // namespace sonavel::ui

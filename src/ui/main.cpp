// sonavel: the desktop program. Options for headless use:
//   --screenshot FILE   build the window, save it as a PNG and exit
//   --quit-when-idle    exit as soon as the window is idle (start-up timing)

#include "ui/app/MainWindow.h"
#include "ui/app/QtDialogs.h"
#include "ui/app/Shell.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonavel"));
    QApplication::setApplicationVersion(QStringLiteral(SONAVEL_VERSION));

    QString screenshot;
    bool quitWhenIdle = false;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size()) {
            screenshot = args[++i];
        } else if (args[i] == QLatin1String("--quit-when-idle")) {
            quitWhenIdle = true;
        } else {
            std::fprintf(
                stderr, "sonavel: unknown option %s\nusage: sonavel [--screenshot FILE] [--quit-when-idle]\n",
                args[i].toLocal8Bit().constData());
            return 2;
        }
    }

    sonavel::ui::QtDialogs dialogs;
    sonavel::ui::Shell shell(dialogs);
    if (!shell.start())
        return 1;

    if (!screenshot.isEmpty()) {
        QApplication::processEvents();
        const QPixmap shot = shell.window()->grab();
        if (!shot.save(screenshot, "PNG")) {
            std::fprintf(stderr, "sonavel: cannot write %s\n", screenshot.toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }
    if (quitWhenIdle)
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}

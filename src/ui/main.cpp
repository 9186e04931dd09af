// sonavel: the desktop program. `sonavel SONG` loads the song as LOAD FILE would (the file
// manager's "Open with"). `--console` opens the full console for this run (the console's
// own check box makes it the window of every start). Options for headless use:
//   --screenshot FILE   build the window, save it as a PNG and exit
//   --quit-when-idle    exit as soon as the window is idle (start-up timing)

#include "ui/app/ConsoleChoice.h"
#include "ui/app/MainWindow.h"
#include "ui/app/OpenWithDialogs.h"
#include "ui/app/QtDialogs.h"
#include "ui/app/QuitSignals.h"
#include "ui/app/Shell.h"
#include "ui/app/ShellController.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // A file size limit makes a write fail (EFBIG) instead of killing the program half-way
    // through a file; the encoder inherits this and reports the failed write itself.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonavel"));
    QApplication::setApplicationVersion(QStringLiteral(SONAVEL_VERSION));

    const char* const usage = "usage: sonavel [--console] [--screenshot FILE] [--quit-when-idle] [SONG]\n";
    QString screenshot;
    QString song;
    bool quitWhenIdle = false;
    bool console = false;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size()) {
            screenshot = args[++i];
        } else if (args[i] == QLatin1String("--console")) {
            console = true;
        } else if (args[i] == QLatin1String("--quit-when-idle")) {
            quitWhenIdle = true;
        } else if (!args[i].startsWith(QLatin1Char('-')) && song.isEmpty()) {
            song = args[i];
        } else {
            std::fprintf(stderr, "sonavel: unexpected argument %s\n%s", args[i].toLocal8Bit().constData(),
                         usage);
            return 2;
        }
    }
    // Start-up changes the current folder: keep full paths.
    if (!screenshot.isEmpty())
        screenshot = QFileInfo(screenshot).absoluteFilePath();
    if (!song.isEmpty()) {
        const QFileInfo file(song);
        if (!file.isFile()) {
            std::fprintf(stderr, "sonavel: %s: no such file\n", song.toLocal8Bit().constData());
            return 2;
        }
        song = file.absoluteFilePath();
    }

    sonavel::ui::QtDialogs qtDialogs;
    sonavel::ui::OpenWithDialogs dialogs(qtDialogs);
    sonavel::ui::Shell shell(dialogs);

    // SIGTERM/SIGINT end the program as Exit does; the exit status then says which signal.
    // One arriving while the window is still being built ends the program once it is.
    int quitSignal = 0;
    sonavel::ui::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &sonavel::ui::QuitSignals::received, [&](int signalNumber) {
        quitSignal = signalNumber;
        if (shell.window())
            shell.window()->shell().exitOnSignal();
        else
            QCoreApplication::exit(0); // ends any start-up message; start() then falls through
    });
    if (!quitSignals.install())
        std::fprintf(stderr, "sonavel: cannot watch for SIGTERM and SIGINT\n");

    shell.setConsole(console || sonavel::ui::ConsoleChoice::stored(shell.appFolder()));
    if (!shell.start())
        return quitSignal ? 128 + quitSignal : 1;
    if (quitSignal)
        return 128 + quitSignal;
    if (!song.isEmpty() && !dialogs.loadSong(*shell.window(), song))
        std::fprintf(stderr, "sonavel: cannot load %s now\n", song.toLocal8Bit().constData());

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
    const int status = QApplication::exec();
    return quitSignal ? 128 + quitSignal : status;
}

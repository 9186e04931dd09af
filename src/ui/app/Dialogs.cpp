/*
 * Holds the parts of the dialog interface that need no dialog: the song file request, the waits
 * that keep the event loop turning, and the file name filter.
 */
#include "ui/app/Dialogs.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

namespace sonavel::ui {

FileRequest loadSongRequest(const QString& initialFolder) {
    FileRequest r;
    r.title = QStringLiteral("Load File");
    r.initialFolder = initialFolder;
    r.filterLabel = QStringLiteral("File Audio (mp3/wav/)");
    r.patterns = {QStringLiteral("*.mp3"), QStringLiteral("*.wav")};
    return r;
}

void Dialogs::waitPainting(int ms) {
    QEventLoop loop;
    // A negative time counts as 0. Even then the timer fires only inside exec(), so the quit is
    // not lost.
    QTimer::singleShot(std::max(0, ms), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void Dialogs::yieldPainting() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool matchesFilter(const FileRequest& request, const QString& fileName) {
    for (const QString& pattern : request.patterns) {
        // The converted pattern is anchored at both ends: "*.mp3" takes "Song.MP3" but not
        // "song.mp3.txt".
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}

} // namespace sonavel::ui

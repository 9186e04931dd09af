#include "ui/app/Dialogs.h"

#include <QRegularExpression>

namespace sonavel::ui {

FileRequest loadSongRequest(const QString& initialFolder) {
    FileRequest r;
    r.title = QStringLiteral("Load File");
    r.initialFolder = initialFolder;
    r.filterLabel = QStringLiteral("File Audio (mp3/wav/)");
    r.patterns = {QStringLiteral("*.mp3"), QStringLiteral("*.wav")};
    return r;
}

bool matchesFilter(const FileRequest& request, const QString& fileName) {
    for (const QString& pattern : request.patterns) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}

} // namespace sonavel::ui

/*
 * Keeps one boolean under one key of an INI file; both functions open the path that settingsFile()
 * builds and judge success by the QSettings status.
 */
#include "ui/app/ConsoleChoice.h"

#include <QSettings>

namespace sonavel::ui::ConsoleChoice {

namespace {
const QString kKey = QStringLiteral("window/console");
}

QString settingsFile(const std::filesystem::path& appFolder) {
    return QString::fromStdString((appFolder / "sonavel.ini").string());
}

bool stored(const std::filesystem::path& appFolder) {
    const QSettings settings(settingsFile(appFolder), QSettings::IniFormat);
    // Only the value store() writes counts: anything else in a damaged file means no.
    return settings.status() == QSettings::NoError &&
           settings.value(kKey).toString() == QLatin1String("true");
}

bool store(const std::filesystem::path& appFolder, bool console) {
    QSettings settings(settingsFile(appFolder), QSettings::IniFormat);
    settings.setValue(kKey, console);
    // Writes the file now, so that status() can report a failed write; otherwise the result would
    // be read too early.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace sonavel::ui::ConsoleChoice

#pragma once
// Every modal interaction of the program goes through this one interface: message boxes,
// yes/no questions, the open, save and print dialogs and blocking waits. The window's controllers
// hold a reference; the program installs QtDialogs, tests a scripted implementation.
// UI thread only.

#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;

namespace sonavel::ui {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
// Fixed numbers (the common message-box answer codes), so an answer can be kept as a number.
enum class MessageAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct FileRequest {
    QString title;
    QString initialFolder;
    QString filterLabel;   // e.g. "File Audio (mp3/wav/)"
    QStringList patterns;  // wildcard patterns, matched without regard to case
    QString defaultSuffix; // save dialogs only
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MessageAnswer message(const QString& text, const QString& title, MessageIcon icon,
                                  MessageButtons buttons) = 0;
    // The chosen path, or nullopt when the user cancels.
    virtual std::optional<QString> openFile(const FileRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileRequest& request) = 0;
    // Blocks the window for `ms` milliseconds (the scripted version only records it).
    virtual void wait(int ms) = 0;
    // Waits `ms` milliseconds with the event loop running: the window keeps painting and its
    // timers tick, while user input waits until the end (the recorder's count-in and
    // progress steps). The scripted version only records it.
    virtual void waitPainting(int ms);
    // Lets the event loop run once the same way (paint, timers; no user input).
    virtual void yieldPainting();
    // The print dialog: sets `printer` up for the printer the user picks. False when the
    // user cancels (nothing is to be printed).
    virtual bool choosePrinter(QPrinter& printer) = 0;
};

// The song dialog of LOAD FILE: MP3 and WAV files in any case.
FileRequest loadSongRequest(const QString& initialFolder);

// True when `fileName` matches one of the request's patterns, ignoring case.
bool matchesFilter(const FileRequest& request, const QString& fileName);

} // namespace sonavel::ui

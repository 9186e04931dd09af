#pragma once
// What the full console adds to the main window's behaviour: the karaoke buttons CmdKara and
// cmdKaraokeWindowShow open the karaoke screen over the lyrics display, and the console's
// start-choice box keeps the user's choice in the application folder. Created by the main
// window in console mode only (in the fixed window the karaoke buttons do nothing); UI thread
// only.

#include "ui/app/ShellContext.h"

#include <QObject>

class QCheckBox;

namespace sonavel::ui {

class KaraokeScreen;
class LyricsController;
class PictureBox;
class WindowParts;

class ConsoleController : public QObject {
    Q_OBJECT
public:
    ConsoleController(WindowParts& window, ShellContext& context, LyricsController& lyrics);

    void openKaraoke();
    KaraokeScreen& karaokeScreen() const { return *m_screen; }

private:
    void startChoiceClicked(bool console);

    ShellContext& m_ctx;
    LyricsController& m_lyrics;
    PictureBox& m_picture3;
    QCheckBox& m_startBox;
    KaraokeScreen* m_screen = nullptr;
};

} // namespace sonavel::ui

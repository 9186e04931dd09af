#pragma once
// The menu items and link controls the menu controller switches and listens to, as typed
// parts resolved from the layout once when it starts; a missing name stops the program at
// start-up with its name. UI thread only.

#include "ui/app/WindowParts.h"

class QAbstractButton;

namespace sonavel::ui {

struct MenuPanel {
    QAction& MnuExit;
    QAction& MnuAbout;
    QAction& MnuFile;
    QAction& mnutil;
    QAction& cvmenu;
    QAction& wavp3;
    QAction& MnuOpenSong;
    QAction& mnew;
    QAbstractButton& CmdForum;
    QAbstractButton& Cominput;
    QAbstractButton& Comout;
    QWidget& Label6; // the maker's mail address
    QWidget& Label7; // the maker's web site
    QWidget& CmdCarica;

    static MenuPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui

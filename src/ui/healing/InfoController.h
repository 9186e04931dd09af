#pragma once
// The "Info Solfeggio Frequency" menu: its items dlsbank(1..10) show a
// frequency's text in LblInfo, and the small Cndexit button clears it again.
// Created by the main window; UI thread only.

#include "ui/app/ShellContext.h"
#include "ui/healing/InfoPanel.h"

#include <QObject>

namespace sonavel::ui {

class WindowParts;

class InfoController : public QObject {
    Q_OBJECT
public:
    InfoController(WindowParts& window, ShellContext& context);

    // Menu item dlsbank(index), index 1..10; other indices do nothing.
    void showInfo(int index);
    // Cndexit: clears the text and hides the button itself.
    void cndexit();

private:
    InfoPanel m_panel;
};

} // namespace sonavel::ui

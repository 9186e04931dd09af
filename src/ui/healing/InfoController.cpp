/*
 * Shows a chosen frequency text in one shared label and reveals the button that clears it. Menu
 * items and the button feed two small handlers, and the only state is what the widgets themselves
 * hold, including the label's font.
 */
#include "ui/healing/InfoController.h"

#include "core/healing/InfoTexts.h"
#include "ui/app/WindowParts.h"
#include "ui/widgets/Look.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>

namespace sonavel::ui {

namespace {
// The 639 Hz item sets this size, and it stays for every later text until the
// program ends.
constexpr double k639PointSize = 11.0;
// Menu indices start at 1, so this is the item stored at dlsbank[6].
constexpr int k639Index = 7;
} // namespace

InfoController::InfoController(WindowParts& window, ShellContext& /*context*/)
    : QObject(window.windowWidget()), m_panel(InfoPanel::resolve(window)) {
    for (int i = 1; i <= core::kInfoTextCount; ++i)
        connect(m_panel.dlsbank[static_cast<std::size_t>(i - 1)], &QAction::triggered, this,
                [this, i] { showInfo(i); });
    connect(&m_panel.Cndexit, &QAbstractButton::clicked, this, &InfoController::cndexit);
    m_panel.LblInfo.setWordWrap(true);
    m_panel.LblInfo.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text is shown literally; Qt would otherwise guess whether it is rich text and could read
    // angle brackets as tags.
    m_panel.LblInfo.setTextFormat(Qt::PlainText);
}

void InfoController::showInfo(int index) {
    if (index < 1 || index > core::kInfoTextCount)
        return;
    m_panel.Cndexit.setVisible(true);
    QLabel& label = m_panel.LblInfo;
    if (index == k639Index) {
        const QFont current = label.font();
        // Face and size are replaced, but boldness is carried over from the label's present font.
        QFont f = lookFont(core::FontFace::Serif, k639PointSize, current.bold());
        label.setFont(f);
    }
    label.setText(QString::fromStdString(core::infoText(index)));
}

void InfoController::cndexit() {
    // Only the text is cleared; the font stays as the last showInfo left it.
    m_panel.LblInfo.setText(QString());
    m_panel.Cndexit.setVisible(false);
}

} // namespace sonavel::ui

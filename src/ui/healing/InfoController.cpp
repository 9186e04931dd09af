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
constexpr int k639Index = 7;
} // namespace

InfoController::InfoController(WindowParts& window, ShellContext& /*context*/)
    : QObject(window.windowWidget()), m_window(window) {
    for (int i = 1; i <= core::kInfoTextCount; ++i) {
        if (QAction* a = m_window.menuAction("dlsbank(" + std::to_string(i) + ")"))
            connect(a, &QAction::triggered, this, [this, i] { showInfo(i); });
    }
    if (auto* b = m_window.control<QAbstractButton>("Cndexit"))
        connect(b, &QAbstractButton::clicked, this, &InfoController::cndexit);
    if (auto* label = m_window.control<QLabel>("LblInfo")) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
    }
}

void InfoController::showInfo(int index) {
    if (index < 1 || index > core::kInfoTextCount)
        return;
    if (QWidget* b = m_window.control("Cndexit"))
        b->setVisible(true);
    auto* label = m_window.control<QLabel>("LblInfo");
    if (label == nullptr)
        return;
    if (index == k639Index) {
        const QFont current = label->font();
        QFont f = lookFont(core::FontFace::Serif, k639PointSize, current.bold());
        label->setFont(f);
    }
    label->setText(QString::fromStdString(core::infoText(index)));
}

void InfoController::cndexit() {
    if (auto* label = m_window.control<QLabel>("LblInfo"))
        label->setText(QString());
    if (QWidget* b = m_window.control("Cndexit"))
        b->setVisible(false);
}

} // namespace sonavel::ui

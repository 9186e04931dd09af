#pragma once
// The window's option button: a painted radio button on its own back colour whose caption
// shrinks to fit the narrow places the layout gives it. Owned by its parent; UI thread only.

#include <QRadioButton>

namespace sonavel::ui {

class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    OptionButton(const QString& caption, const QColor& back, const QColor& fore, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QColor m_back;
    QColor m_fore;
};

} // namespace sonavel::ui

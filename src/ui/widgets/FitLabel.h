#pragma once
// A label that widens itself to show its whole text (never narrower than its place in the
// layout): the conversion's "Pos: " byte counter and its "Converting..." banner, whose texts
// outgrow the place the layout gives them. Owned by its parent widget; UI thread only.

#include <QLabel>

namespace sonavel::ui {

class FitLabel : public QLabel {
    Q_OBJECT
public:
    explicit FitLabel(const QString& text, QWidget* parent = nullptr);

    // The narrowest the label gets: its width in the layout.
    void setLayoutWidth(int width) { m_layoutWidth = width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fit();
    int m_layoutWidth = 0;
};

} // namespace sonavel::ui

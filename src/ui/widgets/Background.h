#pragma once
// The window's background picture, painted rather than loaded: a soft rose gradient over
// the window colour with faint circles and sound waves. It is the central widget and the
// parent of every control. UI thread only.

#include <QWidget>

namespace sonavel::ui {

class Background : public QWidget {
    Q_OBJECT
public:
    explicit Background(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace sonavel::ui

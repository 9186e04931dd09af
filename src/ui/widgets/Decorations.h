#pragma once
// Passive painted controls: the rounded frames (Shape1, Shape2, Shape5, Shape6), small
// symbol images (note, microphone) and the panel that hosts the converted-files player.
// They take no input of their own. Owned by their parent widget; UI thread only.

#include <QColor>
#include <QWidget>

namespace sonavel::ui {

class RoundedFrame : public QWidget {
    Q_OBJECT
public:
    RoundedFrame(const QColor& border, bool filled, QWidget* parent = nullptr);
    QColor borderColour() const { return m_border; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_border;
    bool m_filled;
};

// A symbol drawn to fit the control, or, for a symbol that is a picture of its own (the
// note), that picture at its own size from the control's top-left corner.
class SymbolImage : public QWidget {
    Q_OBJECT
public:
    SymbolImage(const QString& symbol, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};

// Placeholder face of the converted-files player until a file is chosen.
class MediaPanel : public QWidget {
    Q_OBJECT
public:
    explicit MediaPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace sonavel::ui

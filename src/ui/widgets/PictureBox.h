#pragma once
// A drawing surface (waveform panels, lyrics panel): shows its background colour until a
// controller hands it an image, and goes back to the background on clear(). Owned by its
// parent widget; UI thread only.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace sonavel::ui {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setBackColour(const QColor& colour);
    QColor backColour() const { return m_back; }
    void setImage(const QImage& image); // scaled to the box
    // Shown at its own size from the box's top-left corner; what does not fit is cut off.
    void setImageUnscaled(const QImage& image);
    const QImage& image() const { return m_image; }
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_back{Qt::white};
    QImage m_image;
    bool m_scaled = true;
};

} // namespace sonavel::ui

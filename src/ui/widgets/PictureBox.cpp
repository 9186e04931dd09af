#include "ui/widgets/PictureBox.h"

#include <QPainter>

namespace sonavel::ui {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::setBackColour(const QColor& colour) {
    m_back = colour;
    update();
}

void PictureBox::setImage(const QImage& image) {
    m_image = image;
    m_scaled = true;
    update();
}

void PictureBox::setImageUnscaled(const QImage& image) {
    m_image = image;
    m_scaled = false;
    update();
}

void PictureBox::clear() {
    m_image = QImage();
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_back);
    if (!m_image.isNull() && m_scaled) {
        p.drawImage(rect(), m_image);
    } else if (!m_image.isNull()) {
        p.drawImage(QPoint(0, 0), m_image);
    } else {
        // Only the empty box gets a frame: an image is shown in its own colours, every pixel.
        p.setPen(QColor(255, 255, 255, 160));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace sonavel::ui

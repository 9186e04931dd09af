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
    update();
}

void PictureBox::clear() {
    m_image = QImage();
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_back);
    if (!m_image.isNull())
        p.drawImage(rect(), m_image);
    p.setPen(QColor(255, 255, 255, 160));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace sonavel::ui

#pragma once
// The window's slider: a painted QSlider with a rounded track, a round handle and a
// caption along the track (vertical sliders read it bottom to top). Clicking the track
// jumps to that value; a vertical slider has its minimum at the top. Owned by its parent
// widget; UI thread only.

#include <QSlider>

namespace sonavel::ui {

class CstSlider : public QSlider {
    Q_OBJECT
public:
    explicit CstSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool minimumAtStart() const; // the minimum at the top or left end
    QRectF trackRect() const;
    QRectF captionRect() const;
    int valueAt(const QPointF& pos) const;
    QString m_caption;
};

} // namespace sonavel::ui

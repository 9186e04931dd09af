#pragma once
// The window's button: a painted rounded button with its own colours for the normal, hover,
// pressed and disabled states, a caption or a drawn picture. Without a back colour it shows
// the control's default face. Owned by its parent widget; UI thread only.

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace sonavel::ui {

class SonaButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SonaButton(QWidget* parent = nullptr);

    // nullopt: the default face (used by CmdSolf(0) until the first target press).
    void setBackColour(std::optional<QColor> colour);
    std::optional<QColor> backColour() const { return m_back; }
    void setHoverColour(std::optional<QColor> colour);
    void setPressedColour(std::optional<QColor> colour);
    void setForeColour(const QColor& colour);
    QColor foreColour() const { return m_fore; }
    void setPicture(const QString& symbol);
    QString picture() const { return m_picture; }

    // The colour the face is painted with right now.
    QColor currentFace() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<QColor> m_back;
    std::optional<QColor> m_hover;
    std::optional<QColor> m_pressed;
    QColor m_fore{Qt::black};
    QString m_picture;
    bool m_hovering = false;
};

} // namespace sonavel::ui

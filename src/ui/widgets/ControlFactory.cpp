/*
 * Turns a layout row into a configured widget in two stages. First a builder chosen by control
 * kind creates the widget and applies what is specific to its class, such as caption, range or
 * colours. Then createControl applies what all kinds share: name, geometry, font, tooltip, focus
 * and state. The parent owns the result, so callers must not delete it while the parent lives.
 */
#include "ui/widgets/ControlFactory.h"

#include "ui/app/QtText.h"
#include "ui/widgets/ConvertedPlayer.h"
#include "ui/widgets/CstSlider.h"
#include "ui/widgets/Decorations.h"
#include "ui/widgets/FitLabel.h"
#include "ui/widgets/Look.h"
#include "ui/widgets/OptionButton.h"
#include "ui/widgets/PictureBox.h"
#include "ui/widgets/SonaButton.h"
#include "ui/widgets/Symbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace sonavel::ui {

namespace {
using K = core::ControlKind;

// Sets the palette for labels and check boxes. Without a colour in the row the text takes the
// window's text colour; a background is filled only if the row gives one and is not transparent,
// otherwise the parent shows through.
void setColours(QWidget* w, const core::ControlDef& s) {
    QPalette pal = w->palette();
    const QColor fore = s.foreColour ? toQColor(*s.foreColour) : toQColor(core::kWindowTextColour);
    pal.setColor(QPalette::WindowText, fore);
    pal.setColor(QPalette::ButtonText, fore);
    if (s.backColour && !s.transparent) {
        pal.setColor(QPalette::Window, toQColor(*s.backColour));
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

// The hover, pressed and back colours are set only when the row has them, leaving the button's own
// defaults in place; the text colour has a fallback here.
QWidget* makeButton(const core::ControlDef& s, QWidget* parent) {
    auto* b = new SonaButton(parent);
    b->setText(qs(s.caption));
    b->setPicture(qs(s.picture));
    // A picture button whose row names no picture still gets one.
    if (s.kind == K::PictureButton && s.picture.empty())
        b->setPicture(QStringLiteral("mix"));
    b->setForeColour(s.foreColour ? toQColor(*s.foreColour) : QColor(40, 30, 60));
    if (s.backColour)
        b->setBackColour(toQColor(*s.backColour));
    if (s.hoverColour)
        b->setHoverColour(toQColor(*s.hoverColour));
    if (s.pressedColour)
        b->setPressedColour(toQColor(*s.pressedColour));
    return b;
}

QWidget* makeLabel(const core::ControlDef& s, QWidget* parent) {
    QLabel* l = nullptr;
    if (s.fitText) {
        auto* fit = new FitLabel(qs(s.caption), parent);
        // The fitting label is told its layout width here because createControl sets the geometry
        // only later.
        fit->setLayoutWidth(twipsRect(s).width());
        l = fit;
    } else {
        l = new QLabel(qs(s.caption), parent);
    }
    l->setAlignment(s.centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
    // Heights are in twips, 20 to a point, so only labels taller than 30 points wrap; a one-line
    // caption stays on its line.
    l->setWordWrap(s.height > 600);
    // Plain text keeps Qt from reading a caption with angle brackets as rich text.
    l->setTextFormat(Qt::PlainText);
    if (s.borderColour && !s.transparent) {
        l->setFrameShape(QFrame::Box);
        l->setLineWidth(1);
    }
    setColours(l, s);
    if (s.transparent) {
        // Light captions over the light background get a soft shadow to stay readable.
        auto* shadow = new QGraphicsDropShadowEffect(l);
        shadow->setBlurRadius(4);
        shadow->setOffset(1, 1);
        shadow->setColor(QColor(60, 0, 40, 150));
        l->setGraphicsEffect(shadow);
    }
    return l;
}

QWidget* makeSlider(const core::ControlDef& s, QWidget* parent) {
    auto* sl = new CstSlider(s.kind == K::VSlider ? Qt::Vertical : Qt::Horizontal, parent);
    // Range before value, because a Qt slider clamps a new value to the range it has at that
    // moment.
    sl->setRange(s.minimum, s.maximum);
    sl->setValue(s.value);
    sl->setCaption(qs(s.caption));
    return sl;
}

// Maps each kind to its widget class. A kind without a case falls through to a plain QWidget, so
// the row still yields a named, placed widget instead of null.
QWidget* build(const core::ControlDef& s, QWidget* parent) {
    switch (s.kind) {
    case K::Button:
    case K::PictureButton:
        return makeButton(s, parent);
    case K::Label:
        return makeLabel(s, parent);
    case K::VSlider:
    case K::HSlider:
        return makeSlider(s, parent);
    case K::OptionButton: {
        return new OptionButton(qs(s.caption), s.backColour ? toQColor(*s.backColour) : QColor(128, 64, 64),
                                s.foreColour ? toQColor(*s.foreColour) : QColor(Qt::white), parent);
    }
    case K::CheckBox: {
        auto* c = new QCheckBox(qs(s.caption), parent);
        setColours(c, s);
        return c;
    }
    case K::PictureBox: {
        auto* p = new PictureBox(parent);
        if (s.backColour)
            p->setBackColour(toQColor(*s.backColour));
        return p;
    }
    case K::Image:
        return new SymbolImage(qs(s.picture), parent);
    case K::Shape:
        return new RoundedFrame(s.borderColour ? toQColor(*s.borderColour) : QColor(Qt::white), s.filled,
                                parent);
    case K::ComboBox:
        return new QComboBox(parent);
    case K::ListBox:
        return new QListWidget(parent);
    case K::TextBox:
        return new QLineEdit(qs(s.caption), parent);
    case K::MediaPlayer:
        return new ConvertedPlayer(parent);
    }
    return new QWidget(parent);
}
} // namespace

// Takes visibility from the fixed window area: a row counts as seen unless the layout calls it
// offscreen.
QWidget* createControl(const core::ControlDef& s, QWidget* parent) {
    return createControl(s, parent, !core::isOffscreen(s));
}

QWidget* createControl(const core::ControlDef& s, QWidget* parent, bool seen) {
    QWidget* w = build(s, parent);
    w->setObjectName(qs(s.name));
    w->setGeometry(twipsRect(s));
    w->setFont(lookFont(s.face, s.pointSize, s.bold));
    if (!s.tooltip.empty())
        w->setToolTip(qs(s.tooltip));
    if (!s.tooltipTitle.empty())
        w->setProperty("tooltipTitle", qs(s.tooltipTitle));
    // Must follow setGeometry: the position from the row stays and only the size is replaced.
    // Images without a size of their own keep the row's.
    if (const QSize own = symbolPictureSize(qs(s.picture)); s.kind == K::Image && !own.isEmpty())
        w->resize(own); // a picture of its own is shown at its size
    if (!seen) {
        // Never seen, so never reached with the keyboard either.
        w->setFocusPolicy(Qt::NoFocus);
        // Composite controls hold focusable children, which would still take the Tab key if only
        // the outer widget refused focus.
        for (auto* child : w->findChildren<QWidget*>())
            child->setFocusPolicy(Qt::NoFocus);
    }
    w->setEnabled(s.enabled);
    // An explicit state either way, so a visible control also appears when its parent is already
    // on screen.
    w->setHidden(!s.visible);
    return w;
}

} // namespace sonavel::ui

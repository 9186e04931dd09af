/*
 * Builds the About box from labels at fixed places over a background it paints itself, and turns
 * two clickable labels into signals. The constructor makes the dialog the event filter of those
 * labels; eventFilter() tells them apart by the object names given there and emits mailRequested
 * or socialPageRequested, leaving the action to whoever is connected. showCentred() places and
 * shows the box, and reject() closes it.
 */
#include "ui/app/AboutDialog.h"

#include "core/app/DeploymentLinks.h"
#include "ui/widgets/Look.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace sonavel::ui {

namespace {
// The box size and the dividing line are in twips and go through twipsToPx(); the labels are
// placed in pixels.
constexpr int kWidthTwips = 5655;
constexpr int kHeightTwips = 3900;
constexpr int kLineTwips = 2440;

// The parent owns the label. PlainText keeps Qt from reading markup into the text.
QLabel* addLabel(QWidget* parent, const char* name, const QString& text, QRect place, double size) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    l->setFont(lookFont(core::FontFace::Serif, size, true));
    l->setTextFormat(Qt::PlainText);
    return l;
}
} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Sonavel"));
    setModal(false);
    // Takes effect at once, so width() and height() read below are already final.
    setFixedSize(twipsToPx(kWidthTwips), twipsToPx(kHeightTwips));
    QPalette pal = palette();
    // The labels inherit the dialog's palette, so this one colour serves them all.
    pal.setColor(QPalette::WindowText, QColor(128, 128, 255));
    setPalette(pal);

    const int w = width();
    auto* version =
        addLabel(this, "lblVersion", QStringLiteral("Sonavel 1.0"), QRect(20, 24, w - 40, 30), 14.25);
    version->setAlignment(Qt::AlignCenter);
    auto* description = addLabel(this, "lblDescription",
                                 QStringLiteral("Music retuned to 432 Hz and the solfeggio frequencies"),
                                 QRect(20, 64, w - 40, 60), 11.25);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    auto* maker = addLabel(this, "lblDisclaimer", QStringLiteral("    Creato da Lumereth"),
                           QRect(20, 128, w - 40, 26), 14.25);
    maker->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the dialog watches its mouse events instead.
    maker->installEventFilter(this);
    const QString mail =
        QString::fromUtf8(core::kMakerEmail.data(), static_cast<qsizetype>(core::kMakerEmail.size()));
    auto* address = addLabel(this, "Label6", mail, QRect(20, twipsToPx(kLineTwips) + 16, w - 40, 22), 9.75);
    address->setAlignment(Qt::AlignCenter);
    address->setCursor(Qt::PointingHandCursor);
    address->installEventFilter(this);

    auto* ok = new QPushButton(QStringLiteral("Exit"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setGeometry(w, height(), 1, 1); // invisible: Enter and Esc reach it through the dialog
    ok->setHidden(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::reject);
}

void AboutDialog::showCentred() {
    if (QWidget* owner = parentWidget()) {
        const QRect r = owner->frameGeometry();
        // An owner centred at (500, 400) and a box of 370 by 260 give the corner (315, 270).
        // Without an owner the place is left to the platform.
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    // The box is modeless and may already be open without the focus, where show() alone would
    // change nothing.
    raise();
    activateWindow();
}

// The release of any mouse button counts. The event is passed on to the base class, not consumed
// here.
bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched->objectName() == QLatin1String("Label6"))
            emit mailRequested();
        else if (watched->objectName() == QLatin1String("lblDisclaimer"))
            emit socialPageRequested();
    }
    return QDialog::eventFilter(watched, event);
}

// The hidden cmdOK is both the default and the cancel button: Enter and Esc close the box.
void AboutDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    // Key_Return is the main Enter key and Key_Enter the one on the keypad; Qt reports them apart.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void AboutDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(60, 28, 70));
    g.setColorAt(1, QColor(30, 14, 44));
    p.fillRect(rect(), g);
    // The address label is placed 16 pixels below this same height, so a change of kLineTwips
    // moves both.
    const int y = twipsToPx(kLineTwips);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(8, y, width() - 8, y);
    p.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
    p.drawLine(8, y + 1, width() - 8, y + 1);
}

} // namespace sonavel::ui

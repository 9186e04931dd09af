#include "ui/midi/LyricsPrintController.h"

#include "core/audio/SongKind.h"
#include "ui/app/QtText.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace sonavel::ui {

namespace {
constexpr int kTwipsPerInch = 1440;
constexpr const char* kPrinterTitle = "Printer";
} // namespace

LyricsPrintController::LyricsPrintController(WindowParts& window, ShellContext& context,
                                             core::LyricTables& tables)
    : QObject(window.windowWidget()), m_ctx(context), m_panel(LyricsPrintPanel::resolve(window)),
      m_tables(tables) {
    connect(&m_panel.CmdPrint, &QAbstractButton::clicked, this, &LyricsPrintController::print);
}

void LyricsPrintController::message(const QString& text, const QString& title, MessageButtons buttons) {
    m_ctx.dialogs.message(text, title, MessageIcon::Question, buttons);
}

void LyricsPrintController::print() {
    const std::string& song = m_ctx.song.CurrentSongPath;
    const core::SongKind kind = core::songKindOf(song);
    if (kind == core::SongKind::Archive) {
        message(QStringLiteral("ONLY Mid/Kar and Mp3 "), QString::fromLatin1(kPrinterTitle));
        return;
    }
    // The lyric tables hold the song's lyrics whichever source filled them: a MIDI song's
    // lyric events, an audio song's synchronised lyrics.
    if (!m_tables.HasLyrics) {
        message(QStringLiteral("No Lyrics "), QString::fromLatin1(kPrinterTitle));
        return;
    }
    if (m_tables.LyricLines.size() <= 1) {
        message(QStringLiteral("NO LYRICS ! "), QString());
        return;
    }
    if (m_ctx.dialogs.message(QStringLiteral("Print ?"), QString(), MessageIcon::Information,
                              MessageButtons::YesNo) != MessageAnswer::Yes)
        return;

    QPrinter printer;
    // Only a run that did not finish says it was aborted; a finished one needs no message.
    if (!m_ctx.dialogs.choosePrinter(printer) || !printPages(printer))
        message(QStringLiteral("Abort Print Job"), QString());
}

bool LyricsPrintController::printPages(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int dpi = printer.resolution();
    const int pageBottom = printer.pageLayout().paintRectPixels(dpi).height();
    int y = 0;
    bool ok = true;
    // Prints one line at `x`; an empty line only moves down. A full page goes on a new one.
    const auto printLine = [&](const QString& text, int x) {
        const QFontMetrics metrics(painter.font(), &printer);
        if (y > 0 && y + metrics.lineSpacing() > pageBottom) {
            ok = ok && printer.newPage();
            y = 0;
        }
        if (!text.isEmpty())
            painter.drawText(x, y + metrics.ascent(), text);
        y += metrics.lineSpacing();
    };

    QFont font = painter.font();
    font.setPointSize(kHeadingPoints);
    painter.setFont(font);
    printLine(qs(m_ctx.song.SongTitle), kHeadingLeftTwips * dpi / kTwipsPerInch);
    printLine(QString(), 0);
    font.setPointSize(kLinePoints);
    painter.setFont(font);

    m_tables.LineCount = static_cast<std::int32_t>(m_tables.LyricLines.size()) - 1;
    m_tables.DisplayLines = m_tables.LyricLines;
    for (const std::string& line : m_tables.LyricLines)
        printLine(qs(line).toUpper(), 0);
    return painter.end() && ok;
}

} // namespace sonavel::ui

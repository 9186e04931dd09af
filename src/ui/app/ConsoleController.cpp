#include "ui/app/ConsoleController.h"

#include "core/app/ConsoleLayout.h"
#include "ui/app/ConsoleChoice.h"
#include "ui/app/WindowParts.h"
#include "ui/midi/KaraokeScreen.h"
#include "ui/midi/LyricsController.h"
#include "ui/widgets/PictureBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

#include <utility>

namespace sonavel::ui {

ConsoleController::ConsoleController(WindowParts& window, ShellContext& context, LyricsController& lyrics)
    : QObject(window.windowWidget()), m_ctx(context), m_lyrics(lyrics),
      m_picture3(window.require<PictureBox>("Picture3")),
      m_startBox(window.require<QCheckBox>(core::kConsoleStartBox)) {
    // The screen shows what Picture3 shows: the controller's last display while the picture
    // holds it, nothing once the picture is erased.
    KaraokeSource source;
    source.frame = [this]() -> const core::LyricsFrame* {
        const auto& frame = m_lyrics.lastFrame();
        return frame && !m_picture3.image().isNull() ? &*frame : nullptr;
    };
    source.inks = [this] { return m_lyrics.inks(); };
    source.version = [this] { return m_picture3.image().cacheKey(); };
    // The record drawn last is the one before SylIndex; its time runs until the next one's start.
    source.syllable = [this]() -> std::optional<SungSyllable> {
        const auto& table = m_lyrics.tables().SyllableTable;
        const std::int32_t k = m_ctx.song.SylIndex - 1;
        if (k < 1 || static_cast<std::size_t>(k) >= table.size())
            return std::nullopt;
        const auto record = static_cast<std::size_t>(k);
        const double next = record + 1 < table.size() ? table[record + 1].StartMs : table[record].StartMs;
        return SungSyllable{table[record].Length, next - table[record].StartMs};
    };
    m_screen = new KaraokeScreen(std::move(source), window.windowWidget());

    for (const char* name : {"CmdKara", "cmdKaraokeWindowShow"})
        connect(&window.require<QAbstractButton>(name), &QAbstractButton::clicked, this,
                &ConsoleController::openKaraoke);

    // The song-facts boxes stand without captions: say what each holds while it is empty.
    for (const auto& [name, hint] :
         {std::pair{"Title", "Title"}, {"Artist", "Copyright"}, {"Yizear", "BPM"}, {"GENERE", "Key"}})
        window.require<QLineEdit>(name).setPlaceholderText(QString::fromLatin1(hint));

    m_startBox.setChecked(ConsoleChoice::stored(m_ctx.appFolder));
    connect(&m_startBox, &QAbstractButton::clicked, this, &ConsoleController::startChoiceClicked);
}

void ConsoleController::openKaraoke() {
    m_screen->open();
}

void ConsoleController::startChoiceClicked(bool console) {
    if (ConsoleChoice::store(m_ctx.appFolder, console))
        return;
    // Not kept: say so, and show the choice as it still stands.
    m_startBox.setChecked(!console);
    m_ctx.dialogs.message(QStringLiteral("Cannot write ") + ConsoleChoice::settingsFile(m_ctx.appFolder),
                          QStringLiteral("Sonavel"), MessageIcon::Warning, MessageButtons::Ok);
}

} // namespace sonavel::ui

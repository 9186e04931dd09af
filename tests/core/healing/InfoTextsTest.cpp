// The information texts must reach the window byte for byte: irregular spaces, Italian
// letters and the leading space of the 432 Hz text are part of what the user reads.

#include "core/healing/InfoTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The byte count is stored apart from the text, so a slip while editing a literal shows up even if
// the same slip was made in the program's own text.
struct ExpectedInfo {
    // Counted from 1, as infoText() and infoMenuCaption() expect it.
    int index;
    const char* caption;
    // Bytes, not letters: an accented letter such as \xC3\xA0 counts as two.
    std::size_t bytes;
    // A hex escape swallows every hex digit that follows it. In this table each one is followed by
    // a space, a comma or the end of a literal; a letter from a to f directly after an escape
    // would need a new literal.
    const char* text; // non-ASCII letters spelled as UTF-8 byte escapes
};

// clang-format off
const ExpectedInfo kExpected[] = {
    {1, "174 Hertz", 324,
     "174 HZ - Questa frequenza d\xC3\xA0 senso di sicurezza e di amore. Favorisce lo sblocco de"
     "l DNA. Aiuta ad alleviare il dolore fisicamente ed energeticamente come se fosse un' anest"
     "etico naturale. Dona agli organi un senso di sicurezza, la sicurezza e l'amore, motivandol"
     "i a fare del loro meglio per tornare al loro stato ottimale."},
    {2, "285 Hertz", 441,
     "285 HZ - Agevola un profondo senso di connessione con Madre Terra. Questa frequenza aiuta "
     "a portare equilibrio nei campi multi-dimensionali di consapevolezza, accedendo attraverso "
     "la legge della verit\xC3\xA0 e della saggezza. Opera su campi di energia, campo aurico, co"
     "rpo eterico, mentale che sono responsabili della purezza e perfezione degli organi umani. "
     "Influenza quei campi mandando un messaggio utile a ristrutturare l' organo danneggiato."},
    {3, "396 Hertz", 410,
     "396 HZ - Tono associato al rilascio schemi emotivi. Liberi dall' ansia e dai sensi di colp"
     "a che spesso rappresentano uno dei principali ostacoli alla realizzazione, favorisce il ra"
     "ggiungimento degli obiettivi nel modo pi\xC3\xB9 diretto. Rende consapevoli degli obiettiv"
     "i e delle aspirazioni attraverso la creazione di un fortissimo campo magnetico Prana di en"
     "ergia. E' una frequenza che lavora nel piano  materiale."},
    {4, "417 Hertz", 399,
     "417 HZ - E' il tono del cambiamento, aiuta a lasciare andare il passato. associato alla ro"
     "ttura di schemi emotivi cristallizzati. Collegato con i processi di risonanza o processi d"
     "i amplificazione. Utilile anche per sciogliere i blocchi creativi o per risvegliare latent"
     "i potenzialit\xC3\xA0 umane perch\xC3\xA8 sollecita la cellula e il DNA a funzionare in un"
     " modo ottimale, sfruttando tutto il suo potenziale."},
    {5, "432 Hertz", 317,
     " 432 HZ - Questa frequenza ha enorme successo come frequenza di guarigione. E' stata osser"
     "vata riduzione dell'ansia, abbassamento della frequenza cardiaca e una pressione sanguigna"
     " pi\xC3\xB9 sana. Sono state segnalate affermazioni di sentirsi contenti, felici e pi\xC3\xB9 "
     "rilassati durante l'ascolto e la riproduzione a 432 HZ."},
    {6, "528 Hertz", 469,
     "528 HZ - Conosciuta come la frequenza Miracolo la nota \xC3\xA8 il Mi (Mi-raculi Gestorum)"
     " Apre la persona alla possibilit\xC3\xA0 di profonde esperienze spirituali o di illuminazi"
     "one spirituale. Rigenera e armonizza il DNA. In genetica \xC3\xA8 usata per il fissaggio d"
     "el DNA e per neutralizzare i possibili difetti del codice genetico ereditato. Elimina i di"
     "sturbi della struttura cristallina delle molecole d'acqua nel liquido cellulare, restituen"
     "do al DNA la sua struttura originale."},
    {7, "639 Hertz", 500,
     "639 HZ - Apertura e connessione nei rapporti umani. E' utilizzata per trattare i problemi "
     "di relazioni famigliari, tra partner, amici o  per problemi sociali. Incoraggia le cellule"
     " di comunicare con l'ambiente circostante, creando relazioni armoniose di comprensione, di"
     " tolleranza e amore. Questo tono \xC3\xA8 utilizzato per lo sviluppo della percezione extr"
     "asensoriale, per la comunicazione con i mondi paralleli o sfere spirituali, perch\xC3\xA9 "
     "colma le distanze, differenze e i conflitti. La nota \xC3\xA8 il FA."},
    {8, "741 Hertz", 420,
     "741 HZ - Stimola il risveglio interiore. E' conosciuta anche come la frequenza della 'puli"
     "zia' perch\xC3\xA8 favorisce la guarigione delle cellule con la pulizia e la rimozione del"
     "le tossine dalla cellula stessa (Risolvi polluti). Pulisce la cellula da diversi tipi di r"
     "adiazioni elettromagnetiche, altri tipi di radiazioni o sostanze tossiche al fine di conse"
     "ntire l'apertura, la fluidit\xC3\xA0 e la vicinanza al mondo spirituale."},
    {9, "852 Hertz", 366,
     "852 HZ - Ritorno all'ordine spirituale, alla Sorgente. Questo tono \xC3\xA8 associato ad u"
     "na frequenza di puro amore: l'amore incondizionato. Direttamente collegato al principio de"
     "lla luce e la luce \xC3\xA8 una forma superiore di bioenergia. Introduce ad alti livelli v"
     "ibrazionali. Sensibilizza e apre la persona a esperienze spirituali, con origine direttame"
     "nte nello Spirito."},
    {10, "963 Hertz", 280,
     "963 HZ - Ritorno all' Uno. Vi permette di sperimentare la vostra vera natura. l'Unit\xC3\xA0,"
     " cui \xC3\xA8 collegato tutto. Risveglia qualsiasi sistema al suo perfetto stato originale"
     ". Consente una sorta di 'illuminazione cellulare', e la trasformazione della cellula ad un"
     " livello superiore."},
};
// clang-format on

TEST(InfoTexts, EveryTextAndCaptionMatchesByteForByte) {
    // All rows are checked even after a mismatch, because the expectations are non-fatal. The
    // trace adds the index to each failure, which the comparisons themselves do not print.
    for (const ExpectedInfo& e : kExpected) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(sonavel::core::infoMenuCaption(e.index), e.caption);
        // The size is compared separately because std::string(e.text) ends at the first zero byte.
        // The count measures the returned text independently of the literal.
        EXPECT_EQ(sonavel::core::infoText(e.index).size(), e.bytes);
        EXPECT_EQ(sonavel::core::infoText(e.index), std::string(e.text));
    }
}

// These irregularities look like typing errors and are easily tidied away. Naming them here keeps
// them fixed even if the table above and the program's texts are both changed in the same way.
TEST(InfoTexts, IrregularSpacingIsKept) {
    using sonavel::core::infoText;
    // rfind with position 0 can only match at the very start, so this is a starts-with test: the
    // result is 0 if the leading space is there and npos otherwise.
    EXPECT_EQ(infoText(5).rfind(" 432 HZ - ", 0), 0u);
    EXPECT_NE(infoText(3).find("nel piano  materiale."), std::string::npos);
    EXPECT_NE(infoText(7).find("amici o  per problemi"), std::string::npos);
    // The space after the apostrophe belongs to the text, although Italian spelling would join the
    // two words.
    EXPECT_NE(infoText(1).find("un' anestetico"), std::string::npos);
    // Only those two texts carry a double space.
    for (int i = 1; i <= sonavel::core::kInfoTextCount; ++i) {
        // The leading space of text 5 is a single one and does not count here.
        const bool hasDouble = infoText(i).find("  ") != std::string::npos;
        // Comparing the two conditions works both ways: a double space lost from text 3 or 7
        // fails, and so does one that slips into any other text.
        EXPECT_EQ(hasDouble, i == 3 || i == 7) << i;
    }
}

// Each search includes the letters around the accent, so both the encoding and the place are
// checked. For example, e grave is U+00E8, which UTF-8 writes as C3 A8. In Latin-1 it would be the
// single byte E8, and the search would find nothing.
TEST(InfoTexts, AccentedLettersAreUtf8) {
    using sonavel::core::infoText;
    // Text 7 spells the word with an acute accent and text 4 with a grave one. Both spellings are
    // expected, so the two must not be made uniform.
    EXPECT_NE(infoText(7).find("perch\xC3\xA9 colma"), std::string::npos);     // e acute
    EXPECT_NE(infoText(4).find("perch\xC3\xA8 sollecita"), std::string::npos); // e grave
    EXPECT_NE(infoText(10).find("l'Unit\xC3\xA0, cui"), std::string::npos);    // a grave
    EXPECT_NE(infoText(3).find("pi\xC3\xB9 diretto"), std::string::npos);      // u grave
}

TEST(InfoTexts, IndexOutsideTheMenuGivesEmptyStrings) {
    // 0 and 11 are the direct neighbours of the valid range 1 to 10, where an off-by-one bound
    // would show. -1 and 1000 cover a negative index and one far outside.
    for (int bad : {-1, 0, 11, 1000}) {
        // The lookups must return normally for a bad index, since an exception would fail the test
        // as well. Text and caption are both checked because they are separate functions.
        EXPECT_TRUE(sonavel::core::infoText(bad).empty()) << bad;
        EXPECT_TRUE(sonavel::core::infoMenuCaption(bad).empty()) << bad;
    }
}

} // namespace

// The fixed Italian descriptions shown by the "Info Solfeggio Frequency" menu.
// Texts are UTF-8 and kept exactly as the program shows them, irregular spaces included.

#include "core/healing/InfoTexts.h"

#include <array>

namespace sonavel::core {

namespace {

// One menu item as a pair, so a caption and its description sit side by side in the table and
// can't drift apart when an item is added or moved. The frequency is held only as words inside the
// two strings; there is no numeric field to keep in step with them.
struct InfoEntry {
    std::string caption;
    std::string text;
};

// Builds the table on the first call and hands out the same one afterwards; C++ makes that first
// construction safe when several threads arrive together. Position is the only key: element 0 is
// menu item 1 ("174 Hertz"), element 4 is item 5 ("432 Hertz") and element 9 is item 10 ("963
// Hertz"), so reordering rows changes what each menu item shows. Too many rows for kInfoTextCount
// fail to compile, but too few compile and leave empty strings at the end. Adjacent literals are
// joined without a separator, so the space closing each piece is needed between words.
const std::array<InfoEntry, kInfoTextCount>& entries() {
    // clang-format off
    static const std::array<InfoEntry, kInfoTextCount> kEntries{{
        {"174 Hertz",
         "174 HZ - Questa frequenza dà senso di sicurezza e di amore. Favorisce lo sblocco del "
         "DNA. Aiuta ad alleviare il dolore fisicamente ed energeticamente come se fosse un' "
         "anestetico naturale. Dona agli organi un senso di sicurezza, la sicurezza e l'amore, "
         "motivandoli a fare del loro meglio per tornare al loro stato ottimale."},
        {"285 Hertz",
         "285 HZ - Agevola un profondo senso di connessione con Madre Terra. Questa frequenza "
         "aiuta a portare equilibrio nei campi multi-dimensionali di consapevolezza, accedendo "
         "attraverso la legge della verità e della saggezza. Opera su campi di energia, campo "
         "aurico, corpo eterico, mentale che sono responsabili della purezza e perfezione degli "
         "organi umani. Influenza quei campi mandando un messaggio utile a ristrutturare l' "
         "organo danneggiato."},
        {"396 Hertz",
         "396 HZ - Tono associato al rilascio schemi emotivi. Liberi dall' ansia e dai sensi di "
         "colpa che spesso rappresentano uno dei principali ostacoli alla realizzazione, "
         "favorisce il raggiungimento degli obiettivi nel modo più diretto. Rende consapevoli "
         "degli obiettivi e delle aspirazioni attraverso la creazione di un fortissimo campo "
         "magnetico Prana di energia. E' una frequenza che lavora nel piano  materiale."},
        {"417 Hertz",
         "417 HZ - E' il tono del cambiamento, aiuta a lasciare andare il passato. associato alla "
         "rottura di schemi emotivi cristallizzati. Collegato con i processi di risonanza o "
         "processi di amplificazione. Utilile anche per sciogliere i blocchi creativi o per "
         "risvegliare latenti potenzialità umane perchè sollecita la cellula e il DNA a "
         "funzionare in un modo ottimale, sfruttando tutto il suo potenziale."},
        {"432 Hertz",
         " 432 HZ - Questa frequenza ha enorme successo come frequenza di guarigione. E' stata "
         "osservata riduzione dell'ansia, abbassamento della frequenza cardiaca e una pressione "
         "sanguigna più sana. Sono state segnalate affermazioni di sentirsi contenti, felici e "
         "più rilassati durante l'ascolto e la riproduzione a 432 HZ."},
        {"528 Hertz",
         "528 HZ - Conosciuta come la frequenza Miracolo la nota è il Mi (Mi-raculi Gestorum) "
         "Apre la persona alla possibilità di profonde esperienze spirituali o di illuminazione "
         "spirituale. Rigenera e armonizza il DNA. In genetica è usata per il fissaggio del DNA e "
         "per neutralizzare i possibili difetti del codice genetico ereditato. Elimina i disturbi "
         "della struttura cristallina delle molecole d'acqua nel liquido cellulare, restituendo "
         "al DNA la sua struttura originale."},
        {"639 Hertz",
         "639 HZ - Apertura e connessione nei rapporti umani. E' utilizzata per trattare i "
         "problemi di relazioni famigliari, tra partner, amici o  per problemi sociali. "
         "Incoraggia le cellule di comunicare con l'ambiente circostante, creando relazioni "
         "armoniose di comprensione, di tolleranza e amore. Questo tono è utilizzato per lo "
         "sviluppo della percezione extrasensoriale, per la comunicazione con i mondi paralleli o "
         "sfere spirituali, perché colma le distanze, differenze e i conflitti. La nota è il FA."},
        {"741 Hertz",
         "741 HZ - Stimola il risveglio interiore. E' conosciuta anche come la frequenza della "
         "'pulizia' perchè favorisce la guarigione delle cellule con la pulizia e la rimozione "
         "delle tossine dalla cellula stessa (Risolvi polluti). Pulisce la cellula da diversi "
         "tipi di radiazioni elettromagnetiche, altri tipi di radiazioni o sostanze tossiche al "
         "fine di consentire l'apertura, la fluidità e la vicinanza al mondo spirituale."},
        {"852 Hertz",
         "852 HZ - Ritorno all'ordine spirituale, alla Sorgente. Questo tono è associato ad una "
         "frequenza di puro amore: l'amore incondizionato. Direttamente collegato al principio "
         "della luce e la luce è una forma superiore di bioenergia. Introduce ad alti livelli "
         "vibrazionali. Sensibilizza e apre la persona a esperienze spirituali, con origine "
         "direttamente nello Spirito."},
        {"963 Hertz",
         "963 HZ - Ritorno all' Uno. Vi permette di sperimentare la vostra vera natura. l'Unità, "
         "cui è collegato tutto. Risveglia qualsiasi sistema al suo perfetto stato originale. "
         "Consente una sorta di 'illuminazione cellulare', e la trasformazione della cellula ad "
         "un livello superiore."},
    }};
    // clang-format on
    return kEntries;
}

// The accessors return references, so the answer for a bad index must be an object that outlives
// the call. Returning a temporary empty string instead would leave the caller with a dangling
// reference.
const std::string kEmpty;

// Guards the table, because operator[] of std::array checks nothing. The test runs on the signed
// value before the cast to std::size_t: index 0 would otherwise become -1 and wrap to a huge
// offset. 1 and 10 pass; 0, 11 and negative numbers don't.
bool validIndex(int menuIndex) {
    return menuIndex >= 1 && menuIndex <= kInfoTextCount;
}

} // namespace

// Menu numbers start at 1 and elements at 0, hence the subtraction: item 6 reads element 5, the
// 528 Hertz text. No string is copied here, and the reference stays good until the program's
// static objects are destroyed. The table is not built for an index that fails the check.
const std::string& infoText(int menuIndex) {
    return validIndex(menuIndex) ? entries()[static_cast<std::size_t>(menuIndex - 1)].text : kEmpty;
}

// Uses the same check and the same offset as infoText(), so one index gives the caption and the
// description of the same row; change both together if the numbering changes.
const std::string& infoMenuCaption(int menuIndex) {
    return validIndex(menuIndex) ? entries()[static_cast<std::size_t>(menuIndex - 1)].caption : kEmpty;
}

} // namespace sonavel::core

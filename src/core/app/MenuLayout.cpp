/*
 * Holds the menu bar and the timers as constant tables and hands them out as spans, so callers
 * read the arrays in place and nothing is allocated or freed. Menu entries are tied together by
 * text: an entry's parent repeats the name of a top-level entry, which stands earlier in the
 * table. A renamed parent must therefore be changed in its children too.
 */
#include "core/app/MainWindowLayout.h"

namespace sonavel::core {

namespace {
// Hidden items are both invisible and disabled; mnew is only invisible.
constexpr MenuDef kMenus[] = {
    {.name = "MnuFile", .caption = "&Fine"},
    {.name = "MnuOpenSong",
     .caption = "&Carica Brano",
     .parent = "MnuFile",
     .visible = false,
     .enabled = false},
    {.name = "Plmenu", .caption = "Explorer", .parent = "MnuFile", .visible = false, .enabled = false},
    {.name = "cdripper",
     .caption = "&Carica da CD Audio",
     .parent = "MnuFile",
     .visible = false,
     .enabled = false},
    {.name = "menuwave",
     .caption = "&Ascolta Audio",
     .parent = "MnuFile",
     .visible = false,
     .enabled = false},
    {.name = "wavp3", .caption = "Wav to Mp3", .parent = "MnuFile", .visible = false, .enabled = false},
    {.name = "mnew", .caption = "&DigitalRecorder", .parent = "MnuFile", .visible = false},
    {.name = "MnuSep1", .caption = "-", .parent = "MnuFile", .separator = true},
    {.name = "MnuExit", .caption = "E&xit", .parent = "MnuFile"},
    {.name = "mnutil", .caption = "Info Solfeggio Frequency"},
    {.name = "dlsbank(1)", .caption = "174 Hertz", .parent = "mnutil"},
    {.name = "dlsbank(2)", .caption = "285 Hertz", .parent = "mnutil"},
    {.name = "dlsbank(3)", .caption = "396 Hertz", .parent = "mnutil"},
    {.name = "dlsbank(4)", .caption = "417 Hertz", .parent = "mnutil"},
    {.name = "dlsbank(5)", .caption = "432 Hertz", .parent = "mnutil"},
    {.name = "dlsbank(6)", .caption = "528 Hertz", .parent = "mnutil"},
    {.name = "dlsbank(7)", .caption = "639 Hertz", .parent = "mnutil"},
    {.name = "dlsbank(8)", .caption = "741 Hertz", .parent = "mnutil"},
    {.name = "dlsbank(9)", .caption = "852 Hertz", .parent = "mnutil"},
    {.name = "dlsbank(10)", .caption = "963 Hertz", .parent = "mnutil"},
    {.name = "cvmenu", .caption = "432/440 Frequency Control"},
    {.name = "Mhelp", .caption = "Aiuto", .visible = false, .enabled = false},
    {.name = "MnuAbout", .caption = "&About"},
};

// Intervals are in milliseconds: 50 asks for 20 ticks a second and 25 for 40. The table carries no
// on/off state, so whoever builds the timers has to leave them stopped.
constexpr TimerDef kTimers[] = {
    {"tmrMidiTest", 500}, {"TimTps", 1000},    {"tmrPlaybackPosition", 50},
    {"tmrSpectrum", 25},  {"Timer1", 1},       {"tmrSYLTmp3", 10},
    {"TmrDur", 1000},     {"TmrDigit", 1000},  {"Timer3", 400},
    {"TmrStart", 500},    {"tmrLiveSpec", 25},
};
} // namespace

// The span takes its length from the array, so a new row needs no count changed elsewhere. Row
// order is kept.
std::span<const MenuDef> mainWindowMenus() {
    return kMenus;
}
// Points into static storage, so the span stays valid for the whole run.
std::span<const TimerDef> mainWindowTimers() {
    return kTimers;
}

} // namespace sonavel::core

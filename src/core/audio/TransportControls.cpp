/*
 * Maps a player stage to a constant list of control changes, which the caller applies from first
 * to last. Each list holds changes rather than a full state, so what the window shows also depends
 * on the stages applied before it. A control switched in one list therefore keeps that setting
 * until a later list, or the caller, changes it. The song kind matters for the Stopped stage
 * alone; MIDI songs otherwise have stages of their own.
 */
#include "core/audio/TransportControls.h"

namespace sonavel::core {

namespace {
using C = ControlChange;

// Puts the audio controls forward and the MIDI ones away. CmdPlw and CmdStw are both shown, but
// only CmdStw is also disabled, so CmdPlw keeps the enabled state it had. Of these tables only
// kMidiStopped and kMidiEnded turn the three menus back on.
constexpr ControlSetting kPreparing[] = {
    {"LblMidi", C::Hide},      {"CmdOn", C::Disable},     {"CmdOff", C::Disable},
    {"Check1(3)", C::Uncheck}, {"Check1(3)", C::Disable}, {"Slider2(3)", C::Disable},
    {"SldMidi", C::Disable},   {"Vscroll1", C::Hide},     {"HscrollTempo", C::Hide},
    {"LblToneM", C::Hide},     {"LblPitch", C::Hide},     {"Sldvol", C::Hide},
    {"Cmd_play", C::Hide},     {"Cmd_Stop", C::Hide},     {"SldMp3(0)", C::Show},
    {"SldMp3(1)", C::Show},    {"LblTone", C::Show},      {"SldVolume", C::Show},
    {"SldTempo", C::Disable},  {"LblTempo", C::Disable},  {"Chkrem", C::Enable},
    {"CmdStw", C::Show},       {"CmdPlw", C::Show},       {"CmdStw", C::Disable},
    {"Cmd_play", C::Disable},  {"CmdRec", C::Enable},     {"MnuFile", C::MenuOff},
    {"mnutil", C::MenuOff},    {"cvmenu", C::MenuOff},
};

// Repeats several settings of kPreparing, which changes nothing when applied after it. What it
// adds is the swap from LblKZB to LblMp3 and the switching off of wavp3.
constexpr ControlSetting kPreparedAudio[] = {
    {"LblKZB", C::Hide},   {"LblMp3", C::Show},        {"LblMidi", C::Hide},    {"Check1(3)", C::Uncheck},
    {"wavp3", C::MenuOff}, {"Slider2(3)", C::Disable}, {"SldMidi", C::Disable}, {"Check1(3)", C::Disable},
};

// Lifts the disable that kPreparing put on CmdStw.
constexpr ControlSetting kLoaded[] = {{"CmdStw", C::Enable}};

// Gives back CmdCarica, which kPlayPressed and kMidiPlayPressed disable.
constexpr ControlSetting kNoSong[] = {{"CmdCarica", C::Enable}};

// CmdPlw is enabled again by kEnded, and CmdCarica by kNoSong, kMidiStopped and kMidiEnded;
// kStopped names neither.
constexpr ControlSetting kPlayPressed[] = {
    {"Chkrem", C::Enable},
    {"CmdPlw", C::Disable},
    {"CmdCarica", C::Disable},
};

// Applied before the stream is known to open. No stage stands for a failed opening, so these
// changes last until a stop or end table, or the caller, reverses them.
constexpr ControlSetting kOpening[] = {
    {"CmdPlw", C::Disable},
    {"CmdStw", C::Enable},
    {"CmdRec", C::Disable},
    {"tmrPlaybackPosition", C::TimerOn},
};

// These wait for a valid length. kStoppedArchive reverses all three, while kStopped and kEnded
// leave them as they are.
constexpr ControlSetting kOpened[] = {
    {"CmdMidi", C::Enable},
    {"tmrMidiTest", C::TimerOn},
    {"TimTps", C::TimerOn},
};

// Pause becomes available only once the stream has started. The stop and end tables switch
// tmrSpectrum off again, but no table here enables Slider3(0).
constexpr ControlSetting kPlaying[] = {
    {"CmdPause", C::Enable},
    {"tmrSpectrum", C::TimerOn},
    {"Slider3(0)", C::Disable},
};

// Reverses the timers and the CmdRec lock of kOpening and kPlaying. A timer added to either of
// those needs its counterpart here, in kStoppedArchive and in kEnded, or it keeps running after
// the song.
constexpr ControlSetting kStopped[] = {
    {"CmdPause", C::Disable},
    {"CmdStw", C::Disable},
    {"CmdRec", C::Enable},
    {"Timer1", C::TimerOff},
    {"tmrSYLTmp3", C::TimerOff},
    {"tmrSpectrum", C::TimerOff},
    {"tmrPlaybackPosition", C::TimerOff},
};

// An archive also stops its clocks and offers its mixdown again.
constexpr ControlSetting kStoppedArchive[] = {
    {"CmdPause", C::Disable},
    {"CmdStw", C::Disable},
    {"CmdRec", C::Enable},
    {"Timer1", C::TimerOff},
    {"tmrSYLTmp3", C::TimerOff},
    {"tmrSpectrum", C::TimerOff},
    {"tmrPlaybackPosition", C::TimerOff},
    {"TimTps", C::TimerOff},
    {"tmrMidiTest", C::TimerOff},
    {"CmdMidi", C::Disable},
    {"BtnMix", C::Enable},
    {"Chkphaser", C::Uncheck},
    {"ChkRev", C::Uncheck},
};

// Pause stays enabled and the bar stays where the song ended: the next Play or load resets them.
constexpr ControlSetting kEnded[] = {
    {"CmdStw", C::Disable},      {"CmdRec", C::Enable},        {"Timer1", C::TimerOff},
    {"tmrSYLTmp3", C::TimerOff}, {"tmrSpectrum", C::TimerOff}, {"tmrPlaybackPosition", C::TimerOff},
    {"CmdPlw", C::Enable},
};
// Cmd_play: the MIDI group of the pitch, tempo, volume and mixer controls comes forward, the
// audio group goes, and the menus that would load or leave rest while the song plays.
constexpr ControlSetting kMidiPlayPressed[] = {
    {"CmdPause", C::Enable},
    {"CmdCarica", C::Disable},
    {"Cmd_play", C::Disable},
    {"Chkrem", C::Disable},
    {"MnuFile", C::MenuOff},
    {"mnutil", C::MenuOff},
    {"cvmenu", C::MenuOff},
    {"MnuOpenSong", C::MenuOff},
    {"mnew", C::MenuOff},
    {"CmdOn", C::Enable},
    {"LblMidi", C::Show},
    {"LblKZB", C::Hide},
    {"LblMp3", C::Hide},
    {"CmdRec", C::Disable},
    {"Check1(3)", C::Enable},
    {"Slider2(3)", C::Enable},
    {"SldMidi", C::Enable},
    {"Vscroll1", C::Show},
    {"LblPitch", C::Show},
    {"SldMp3(1)", C::Hide},
    {"LblTone", C::Hide},
    {"HscrollTempo", C::Hide},
    {"LblToneM", C::Hide},
    {"SldVolume", C::Hide},
    {"Sldvol", C::Show},
    {"CmdPlw", C::Hide},
    {"Timer1", C::TimerOn},
    // Only the Stop button of the song's kind is shown (the two lie on one place).
    {"CmdStw", C::Hide},
    {"Cmd_Stop", C::Show},
    {"CmdOff", C::Show},
    {"CmdMidi", C::Enable},
    {"MnuExit", C::MenuOff},
    {"TimTps", C::TimerOn},
};

// kMidiPlayPressed only shows Cmd_Stop; it becomes usable here, which matters from the second song
// on because kMidiStopped and kMidiEnded disable it.
constexpr ControlSetting kMidiPlaying[] = {
    {"tmrSpectrum", C::TimerOn}, {"tmrMidiTest", C::TimerOn}, {"CmdPause", C::Enable},
    {"cmdplaystop", C::Enable},  {"Cmd_play", C::Disable},    {"Cmd_Stop", C::Enable},
};

// Stop and the natural end leave the MIDI player the same way: Play again, LOAD FILE and the
// menus back; tmrMidiTest keeps running (its calls on the freed stream change nothing).
constexpr ControlSetting kMidiStopped[] = {
    {"CmdPause", C::Disable},     {"TimTps", C::TimerOff},  {"Timer1", C::TimerOff},
    {"tmrSpectrum", C::TimerOff}, {"MnuExit", C::MenuOn},   {"MnuFile", C::MenuOn},
    {"MnuOpenSong", C::MenuOn},   {"mnutil", C::MenuOn},    {"cvmenu", C::MenuOn},
    {"wavp3", C::MenuOn},         {"CmdCarica", C::Enable}, {"Cmd_play", C::Enable},
    {"Cmd_Stop", C::Disable},     {"CmdRec", C::Enable},
};

// Matches kMidiStopped entry for entry except that CmdPause is not disabled, as in kEnded. Any
// other change to one table belongs in both.
constexpr ControlSetting kMidiEnded[] = {
    {"TimTps", C::TimerOff},  {"Timer1", C::TimerOff}, {"tmrSpectrum", C::TimerOff},
    {"MnuExit", C::MenuOn},   {"MnuFile", C::MenuOn},  {"MnuOpenSong", C::MenuOn},
    {"mnutil", C::MenuOn},    {"cvmenu", C::MenuOn},   {"wavp3", C::MenuOn},
    {"CmdCarica", C::Enable}, {"Cmd_play", C::Enable}, {"Cmd_Stop", C::Disable},
    {"CmdRec", C::Enable},
};
} // namespace

// The span points at constants that live as long as the program, so the caller may keep it. Stage
// and kind are not checked against each other: MidiStopped with an Audio kind still gives the MIDI
// table.
std::span<const ControlSetting> transportControls(TransportStage stage, SongKind kind) {
    switch (stage) {
    case TransportStage::Preparing:
        return kPreparing;
    case TransportStage::PreparedAudio:
        return kPreparedAudio;
    case TransportStage::Loaded:
        return kLoaded;
    case TransportStage::NoSong:
        return kNoSong;
    case TransportStage::PlayPressed:
        return kPlayPressed;
    case TransportStage::Opening:
        return kOpening;
    case TransportStage::Opened:
        return kOpened;
    case TransportStage::Playing:
        return kPlaying;
    case TransportStage::Stopped:
        // Only an archive is singled out; MIDI passed with this stage gets the same list as audio.
        if (kind == SongKind::Archive)
            return kStoppedArchive;
        return kStopped;
    case TransportStage::Ended:
        return kEnded;
    case TransportStage::MidiPlayPressed:
        return kMidiPlayPressed;
    case TransportStage::MidiPlaying:
        return kMidiPlaying;
    case TransportStage::MidiStopped:
        return kMidiStopped;
    case TransportStage::MidiEnded:
        return kMidiEnded;
    }
    // Reached only by a value outside the enumerators; the empty span then applies no change.
    return {};
}

} // namespace sonavel::core

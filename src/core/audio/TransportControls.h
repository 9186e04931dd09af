#pragma once
// Which transport controls, menus and timers each step of the song player switches: the
// table the player controller applies instead of spelling the widget lists out in code, so
// the states can be read and tested without a window. Pure data; any thread.

#include "core/audio/SongKind.h"

#include <span>
#include <string_view>

namespace sonavel::core {

// The player's steps, in the order a song goes through them.
enum class TransportStage {
    Preparing,     // PlayAudio, for every kind of song
    PreparedAudio, // PlayAudio, an audio song, before its tags are read
    Loaded,        // PlayAudio done for an audio song: Play and Stop armed
    NoSong,        // Play pressed with no song loaded
    PlayPressed,   // Play accepted, before PlayAudio runs
    Opening,       // the stream is about to be opened
    Opened,        // the stream has a valid length: position and elapsed time run
    Playing,       // the stream has started
    Stopped,       // Stop pressed (the player row returns to rest)
    Ended,         // the song reached its end by itself
    // MIDI and KAR songs, which have a Play and Stop of their own.
    MidiPlayPressed, // Cmd_play accepted: the MIDI controls come forward, the menus rest
    MidiPlaying,     // the MIDI stream has started
    MidiStopped,     // Cmd_Stop (or the key S)
    MidiEnded,       // the MIDI song reached its end by itself
};

enum class ControlChange { Enable, Disable, Show, Hide, Check, Uncheck, MenuOn, MenuOff, TimerOn, TimerOff };

struct ControlSetting {
    std::string_view name; // a control, menu item or timer of the main window's layout
    ControlChange change;
};

// The settings of `stage` for a song of `kind`, in the order they are applied.
std::span<const ControlSetting> transportControls(TransportStage stage, SongKind kind);

} // namespace sonavel::core

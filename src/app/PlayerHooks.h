#pragma once
// The procedures of the MIDI, archive, tags, lyrics, effects and recorder subsystems that
// loading, stopping and ending a song call at fixed points, until each kind of song has a
// player of its own. Each is empty until its subsystem fills it in; an empty one is
// skipped. Joining the play sequence goes through Session::join instead. Owned by the
// Session; UI thread only.

#include "engine/Engine.h"

#include <functional>
#include <string>

namespace sonavel::app {

struct PlayerHooks {
    // Archive tags and tracks.
    std::function<void()> KZBTagClear;        // resets the archive's tag display
    std::function<void()> resetArchiveTracks; // forgets the previous archive's tracks
    // PlayAudio's archive branch: unpacks, builds the mixer in PlaybackHandle and, unless the
    // song was just loaded, starts it.
    std::function<void()> playArchive;
    // Seeking an archive: the track positions follow the bar (or are read back on a grab).
    std::function<void()> refreshTrackPositions;

    // MIDI songs.
    std::function<void(const std::string& path)> GetKaraoke;
    // Creates the MIDI stream of `path` (auto-free, 44100 Hz); 0 when it cannot be played.
    std::function<engine::Handle(const std::string& path)> createMidiStream;
    std::function<void(engine::Handle stream)> setMidiSyncs; // lyric, text, end, tempo syncs
    std::function<void()> markMidiLoaded;                    // the MIDI player's loaded state
    std::function<void()> requestMidiRecreate;               // Play re-creates the MIDI stream
    std::function<void()> midiStop;                          // the MIDI Stop command
    std::function<void()> MidiEnd;                           // end of a MIDI song
    std::function<void()> midiTick;                          // the MIDI duties of each tmrMidiTest tick
    std::function<void()> showMidiTempo;                     // lblBPM on each position refresh

    // Effects panel of a loaded MIDI song (an audio song's joins the play sequence).
    std::function<void(bool midi)> PreparePitchPanel;
    std::function<void()> clearEqualiserFlag; // Stop forgets the equaliser panel

    // Tags and lyrics of an audio song: reads its tags and looks for synchronised lyrics.
    std::function<void(const std::string& path)> readTagsAndLyrics;
    std::function<void()> clearEmbeddedLyricsFlag;

    // Recorder. An audio song's Play joins it at PlayStep::Recording; MIDI Play calls
    // StartRecording after creating its stream and before starting it, MIDI Stop calls
    // FinishRecording after its own steps (each does nothing unless a recording is armed).
    std::function<void()> StartRecording;
    std::function<void()> FinishRecording;
};

// Runs a hook when it is set.
template <class F, class... Args> void callHook(const F& hook, Args&&... args) {
    if (hook)
        hook(std::forward<Args>(args)...);
}

} // namespace sonavel::app

#pragma once
// The loaded song and its transport: owns the song record, the player made for the song's
// kind and the player hooks, runs the play sequence in its fixed steps and tells the window
// what happened (loaded, started, paused, stopped, ended, position). Owned by AppModel; UI
// thread only (the engine's end sync only raises SongRecord::SongEnded).

#include "app/PlayerHooks.h"
#include "app/SongPlayer.h"
#include "app/SongRecord.h"
#include "core/audio/SongKind.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sonavel::app {

class ArchiveSongPlayer;

enum class Transport { Idle, Loaded, Playing, Paused, Stopped, Ended, Converting };

// The points at which features join an audio song's Play, in the order they run. Prepare
// comes before the stream is opened, Configure between opening and starting it, Start once
// it plays.
enum class PlayStep {
    PitchPanel,     // prepare: the pitch, tempo and equaliser panel for an audio song
    CustomSettings, // configure: the song's stored settings, when SONGCUSTOM holds a file for it
    Volume,         // configure: the volume slider
    Recording,      // configure: the recorder's count-in and capture, when a recording is armed
    VocalRemover,   // configure: the vocal remover, when ticked
    Retune,         // configure: the chosen target as a live pitch shift
    BeatDetection,  // start: beat notification and tempo measurement of the new stream
    BassBoost,      // start: the bass-boost sliders
};
enum class PlayPhase { Prepare, Configure, Start };

class Session : public QObject {
    Q_OBJECT
public:
    struct Snapshot {
        std::optional<double> position; // bar units
        std::optional<double> elapsed;  // seconds
        bool active = false;            // the playback stream is playing, paused or stalled
        std::int32_t level = 0;         // its output level while active
    };

    explicit Session(engine::Engine& engine, QObject* parent = nullptr);
    ~Session() override;

    SongRecord& song() { return m_song; }
    const SongRecord& song() const { return m_song; }
    core::SongKind kind() const;
    Transport transport() const { return m_transport; }
    PlayerHooks& hooks() { return m_hooks; }
    // Where archives are unpacked (the TMPK working folder).
    void setArchiveFolder(std::string folder) { m_archiveFolder = std::move(folder); }
    // The archive's player while an archive is prepared or plays; null otherwise.
    ArchiveSongPlayer* archivePlayer();

    // A feature joins Play at `step`; steps of one kind run in the order they joined.
    void join(PlayStep step, std::function<void()> action);
    void runPhase(PlayPhase phase);

    // The song named by CurrentSongPath is loaded (after the load dialog).
    void markLoaded();
    // PlayAudio's per-kind step: makes the song's player. False for an archive, whose player
    // is then driven by the archive branch (hook playArchive).
    bool prepare();
    // Opens the song in its player and sets SongSeconds (-1 when it cannot be opened).
    bool open();
    void start();       // starts the opened song
    void togglePause(); // Pause: holds or resumes; Paused follows
    void release();     // frees what plays (PlaybackHandle and its pitch effect)
    void stop();        // Stop: release (an archive's tracks too), forget the fresh load
    // The end flag as a tmrMidiTest tick sees it: an audio or archive song that has ended
    // becomes Ended (signal ended); a MIDI song's end goes to its hook.
    void pollEnd();
    // A MIDI song's end, once MidiEnd acts on it: the end flag is taken, what played is freed
    // and the next Play must create the stream again. Signal ended.
    void midiEnded();
    void converting(bool on);

    Snapshot snapshot() const;
    // After the window has shown a position: a MIDI song shows its tempo too.
    void positionShown();
    // The user holds the bar / lets it go at `barValue`.
    void holdPosition();
    void seek(double barValue);
    void setVolume(float gain);

signals:
    void loaded();
    void started();
    void paused();
    void resumed();
    void stopped();
    void ended();
    void transportChanged(sonavel::app::Transport transport);

private:
    void setTransport(Transport transport);
    // A MIDI stream opened through the hooks (no player) is read and moved on PlaybackHandle.
    std::optional<double> handlePosition() const;
    std::optional<double> handleElapsed() const;
    void seekHandles(double barValue);

    engine::Engine& m_engine;
    SongRecord m_song;
    PlayerHooks m_hooks;
    std::unique_ptr<SongPlayer> m_player;
    std::string m_archiveFolder;
    std::array<std::vector<std::function<void()>>, 8> m_steps;
    Transport m_transport = Transport::Idle;
};

} // namespace sonavel::app

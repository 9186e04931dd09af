#pragma once
// What plays one loaded song, whatever its kind: the Session drives it and the window never
// asks which kind it is. Positions are in the position bar's units (seconds for audio).
// Owned by the Session; UI thread only.

#include "engine/Engine.h"

#include <optional>
#include <string>

namespace sonavel::app {

class SongPlayer {
public:
    virtual ~SongPlayer() = default;

    // Creates the song's stream; false when the file cannot be played (nothing then plays).
    virtual bool open(const std::string& path) = 0;
    virtual void play() = 0;  // starts or resumes where it is
    virtual void pause() = 0; // holds the position
    virtual void stop() = 0;  // frees what plays
    virtual void seek(double barValue) = 0;
    // Where the song is, in bar units; empty when nothing plays or the position is unknown.
    virtual std::optional<double> position() const = 0;
    // Where the song is in seconds, for the elapsed-time display; empty as above.
    virtual std::optional<double> elapsedSeconds() const = 0;
    // The song's length in seconds; negative when the file could not be opened.
    virtual double length() const = 0;
    virtual void setVolume(float gain) = 0; // 1 = full, 0 = silence
};

} // namespace sonavel::app

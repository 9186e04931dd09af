#pragma once
// The application layer's objects for one run: the session of the loaded song, the monitor
// that watches it and the typed state each feature owns and shares by name. Owned by Shell
// (which also owns the engine it is built on); UI thread only.

#include "app/ConversionState.h"
#include "app/HealingState.h"
#include "app/PlaybackMonitor.h"
#include "app/RecorderState.h"
#include "app/Session.h"
#include "app/StartupValues.h"
#include "app/TuningChoice.h"

namespace sonavel::app {

class AppModel {
public:
    explicit AppModel(engine::Engine& engine) : session(engine), monitor(session) {}
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    Session session;
    PlaybackMonitor monitor;
    TuningChoice tuning;
    RecorderState recorder;
    ConversionState conversion;
    HealingState healing;
    StartupValues startup;
};

} // namespace sonavel::app

#include "core/audio/TransportControls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace sonavel::core {
namespace {

// The last setting a stage gives `name`, if any.
std::optional<ControlChange> last(TransportStage stage, SongKind kind, std::string_view name) {
    std::optional<ControlChange> found;
    for (const ControlSetting& s : transportControls(stage, kind)) {
        if (s.name == name)
            found = s.change;
    }
    return found;
}

struct Row {
    TransportStage stage;
    SongKind kind;
    std::string_view control;
    std::optional<ControlChange> change;
};

TEST(TransportControls, EachStageSetsThePlayerRowAsTheLifecycleDescribes) {
    using C = ControlChange;
    using S = TransportStage;
    const Row rows[] = {
        // Loading leaves Play and Stop armed; the MIDI pair stays hidden.
        {S::Preparing, SongKind::Audio, "Cmd_play", C::Disable},
        {S::Preparing, SongKind::Audio, "CmdPlw", C::Show},
        {S::Preparing, SongKind::Audio, "cvmenu", C::MenuOff},
        {S::Loaded, SongKind::Audio, "CmdStw", C::Enable},
        // Playing: Pause and Stop on, Play and LOAD FILE off, the clocks run.
        {S::PlayPressed, SongKind::Audio, "CmdCarica", C::Disable},
        {S::Opening, SongKind::Audio, "CmdPlw", C::Disable},
        {S::Opening, SongKind::Audio, "tmrPlaybackPosition", C::TimerOn},
        {S::Opened, SongKind::Audio, "tmrMidiTest", C::TimerOn},
        {S::Opened, SongKind::Audio, "TimTps", C::TimerOn},
        {S::Playing, SongKind::Audio, "CmdPause", C::Enable},
        {S::Playing, SongKind::Audio, "tmrSpectrum", C::TimerOn},
        // Stop: Pause and Stop off, the waveform stops; only an archive stops its clocks.
        {S::Stopped, SongKind::Audio, "CmdPause", C::Disable},
        {S::Stopped, SongKind::Audio, "CmdStw", C::Disable},
        {S::Stopped, SongKind::Audio, "tmrSpectrum", C::TimerOff},
        {S::Stopped, SongKind::Audio, "tmrMidiTest", std::nullopt},
        {S::Stopped, SongKind::Archive, "tmrMidiTest", C::TimerOff},
        {S::Stopped, SongKind::Archive, "BtnMix", C::Enable},
        {S::Stopped, SongKind::Archive, "ChkRev", C::Uncheck},
        // The natural end: like Stop, but Pause stays enabled and Play returns at once.
        {S::Ended, SongKind::Audio, "CmdStw", C::Disable},
        {S::Ended, SongKind::Audio, "CmdPlw", C::Enable},
        {S::Ended, SongKind::Audio, "CmdPause", std::nullopt},
        {S::NoSong, SongKind::Audio, "CmdCarica", C::Enable},
        // MIDI Play: the MIDI controls come forward, the audio ones and the menus rest.
        {S::MidiPlayPressed, SongKind::Midi, "CmdCarica", C::Disable},
        {S::MidiPlayPressed, SongKind::Midi, "SldMidi", C::Enable},
        {S::MidiPlayPressed, SongKind::Midi, "CmdPlw", C::Hide},
        {S::MidiPlayPressed, SongKind::Midi, "MnuExit", C::MenuOff},
        {S::MidiPlayPressed, SongKind::Midi, "Timer1", C::TimerOn},
        {S::MidiPlaying, SongKind::Midi, "Cmd_Stop", C::Enable},
        {S::MidiPlaying, SongKind::Midi, "tmrMidiTest", C::TimerOn},
        // MIDI Stop and end: Play and LOAD FILE back; tmrMidiTest keeps running.
        {S::MidiStopped, SongKind::Midi, "Cmd_play", C::Enable},
        {S::MidiStopped, SongKind::Midi, "Cmd_Stop", C::Disable},
        {S::MidiStopped, SongKind::Midi, "CmdPause", C::Disable},
        {S::MidiStopped, SongKind::Midi, "tmrMidiTest", std::nullopt},
        {S::MidiEnded, SongKind::Midi, "Cmd_play", C::Enable},
        {S::MidiEnded, SongKind::Midi, "Timer1", C::TimerOff},
        {S::MidiEnded, SongKind::Midi, "CmdPause", std::nullopt},
        {S::MidiEnded, SongKind::Midi, "MnuExit", C::MenuOn},
    };
    for (const Row& r : rows)
        EXPECT_EQ(last(r.stage, r.kind, r.control), r.change)
            << r.control << " at stage " << static_cast<int>(r.stage);
}

TEST(TransportControls, PreparingDisablesCheck1AfterClearingIt) {
    const auto settings = transportControls(TransportStage::Preparing, SongKind::Audio);
    int uncheck = -1;
    int disable = -1;
    for (int i = 0; i < static_cast<int>(settings.size()); ++i) {
        const auto& s = settings[static_cast<std::size_t>(i)];
        if (s.name == "Check1(3)" && s.change == ControlChange::Uncheck)
            uncheck = i;
        if (s.name == "Check1(3)" && s.change == ControlChange::Disable)
            disable = i;
    }
    ASSERT_GE(uncheck, 0);
    EXPECT_LT(uncheck, disable);
}

TEST(SongKind, KeySRoutesByTheNameEnding) {
    const std::pair<const char*, StopKeyRoute> cases[] = {
        {"/m/a.mp3", StopKeyRoute::AudioStop}, {"/m/a.WAV", StopKeyRoute::AudioStop},
        {"/m/a.txt", StopKeyRoute::AudioStop}, {"/m/a.kzb", StopKeyRoute::AudioStop},
        {"/m/a.mid", StopKeyRoute::MidiStop},  {"/m/a.KAR", StopKeyRoute::MidiStop},
        {"/m/a.ogg", StopKeyRoute::None},      {"/m/a.flac", StopKeyRoute::None},
    };
    for (const auto& [path, route] : cases)
        EXPECT_EQ(stopKeyRouteOf(path), route) << path;
}

} // namespace
} // namespace sonavel::core

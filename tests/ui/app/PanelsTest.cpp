/*
 * Checks that the names the code uses for controls, menu items and timers match what the window's
 * layout provides. One half resolves the panels, and walks the transport table, against a started
 * window. The other half resolves the same panels against a stub that knows no names and expects a
 * MissingPart error. Since these names are plain strings, a misspelled one compiles and shows up
 * only when it is looked up.
 */
#include "ui/support/WindowTest.h"

#include "core/audio/TransportControls.h"
#include "ui/app/MenuPanel.h"
#include "ui/app/ShellPanel.h"
#include "ui/audio/LoadPanel.h"
#include "ui/audio/TransportPanel.h"
#include "ui/effects/EffectsPanel.h"
#include "ui/healing/HealingPanel.h"
#include "ui/healing/InfoPanel.h"
#include "ui/tuning/ConvertPanel.h"
#include "ui/tuning/OutputPanel.h"
#include "ui/tuning/TargetPanel.h"
#include "ui/tuning/TuningCheckPanel.h"
#include "ui/visual/WaveformPanel.h"

#include <QAbstractButton>
#include <QAction>

namespace sonavel::uitest {
namespace {

class PanelsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(startShell());
    }
};

// Returning without an exception is the whole check; the resolved panel itself is thrown away.
TEST_F(PanelsTest, EveryPanelResolvesFromTheLayout) {
    EXPECT_NO_THROW((void)ui::PlayerPanel::resolve(window()));
    EXPECT_NO_THROW((void)ui::PositionPanel::resolve(window()));
    EXPECT_NO_THROW((void)ui::HealingPanel::resolve(window()));
    EXPECT_NO_THROW((void)ui::InfoPanel::resolve(window()));
    EXPECT_NO_THROW((void)ui::WaveformPanel::resolve(window()));
    EXPECT_NO_THROW((void)ui::OutputPanel::resolve(window()));
    EXPECT_NO_THROW((void)ui::TuningCheckPanel::resolve(window()));
    EXPECT_NO_THROW((void)ui::MenuPanel::resolve(window()));
    EXPECT_NO_THROW((void)ui::LoadPanel::resolve(window()));
    EXPECT_NO_THROW((void)ui::ShellPanel::resolve(window()));
    EXPECT_NO_THROW((void)ui::TargetPanel::resolve(window()));
    EXPECT_NO_THROW((void)ui::ConvertPanel::resolve(window()));
    EXPECT_NO_THROW((void)ui::EffectsPanel::resolve(window()));
}

// Ten stages times three song kinds make 30 tables, and each setting in them is looked up in the
// way its kind of change needs.
TEST_F(PanelsTest, EveryNameTheTransportTableSwitchesExistsWithTheRightKind) {
    using C = core::ControlChange;
    using S = core::TransportStage;
    // This list is kept by hand: a stage added to the enum is not covered until it is added here
    // too.
    for (S stage : {S::Preparing, S::PreparedAudio, S::Loaded, S::NoSong, S::PlayPressed, S::Opening,
                    S::Opened, S::Playing, S::Stopped, S::Ended}) {
        for (core::SongKind kind : {core::SongKind::Audio, core::SongKind::Midi, core::SongKind::Archive}) {
            for (const core::ControlSetting& s : core::transportControls(stage, kind)) {
                const std::string name(s.name);
                // There is no default case, so a compiler that warns about unhandled enum values
                // can point out a new kind of change.
                switch (s.change) {
                case C::Enable:
                case C::Disable:
                case C::Show:
                case C::Hide:
                    EXPECT_NE(window().control(s.name), nullptr) << name;
                    break;
                // Looked up as a button, because a checked state belongs to QAbstractButton and
                // not to a plain widget.
                case C::Check:
                case C::Uncheck:
                    EXPECT_NE(window().control<QAbstractButton>(s.name), nullptr) << name;
                    break;
                case C::MenuOn:
                case C::MenuOff:
                    EXPECT_NE(window().menuAction(s.name), nullptr) << name;
                    break;
                // A timer is checked by its interval, which must be above zero; merely having the
                // name is not enough.
                case C::TimerOn:
                case C::TimerOff:
                    EXPECT_GT(window().timerInterval(s.name), 0) << name;
                    break;
                }
            }
        }
    }
}

// A window without the controls a panel needs: resolving names the first one missing.
class EmptyParts : public ui::WindowParts {
public:
    // Null is the answer for a name that is not there, and resolve has to turn it into MissingPart
    // instead of keeping the pointer.
    QWidget* control(std::string_view) const override { return nullptr; }
    QAction* menuAction(std::string_view) const override { return nullptr; }
    QTimer* timer(std::string_view) const override { return nullptr; }
    void setTimerRunning(std::string_view, bool) override {}
    bool timerRunning(std::string_view) const override { return false; }
    QWidget* windowWidget() override { return nullptr; }
};

// A plain TEST, as no window is needed. It has a suite name of its own because GoogleTest does not
// allow TEST and TEST_F to share one.
TEST(Panels, AMissingControlFailsLoudlyWithItsName) {
    const EmptyParts empty;
    // Caught by hand instead of with EXPECT_THROW, because the message is examined as well as the
    // type.
    try {
        (void)ui::PlayerPanel::resolve(empty);
        FAIL() << "resolving against an empty window must throw";
    } catch (const ui::MissingPart& e) {
        // The search includes the quotation marks, so a longer name that merely contains CmdPlw
        // would not pass.
        EXPECT_NE(std::string(e.what()).find("\"CmdPlw\""), std::string::npos) << e.what();
    }
    // For the other panels the type of the exception is enough. A new panel needs a line here and
    // one in the layout test above.
    EXPECT_THROW((void)ui::PositionPanel::resolve(empty), ui::MissingPart);
    EXPECT_THROW((void)ui::HealingPanel::resolve(empty), ui::MissingPart);
    EXPECT_THROW((void)ui::InfoPanel::resolve(empty), ui::MissingPart);
    EXPECT_THROW((void)ui::WaveformPanel::resolve(empty), ui::MissingPart);
    EXPECT_THROW((void)ui::OutputPanel::resolve(empty), ui::MissingPart);
    EXPECT_THROW((void)ui::TuningCheckPanel::resolve(empty), ui::MissingPart);
    EXPECT_THROW((void)ui::MenuPanel::resolve(empty), ui::MissingPart);
    EXPECT_THROW((void)ui::LoadPanel::resolve(empty), ui::MissingPart);
    EXPECT_THROW((void)ui::ShellPanel::resolve(empty), ui::MissingPart);
    EXPECT_THROW((void)ui::TargetPanel::resolve(empty), ui::MissingPart);
    EXPECT_THROW((void)ui::ConvertPanel::resolve(empty), ui::MissingPart);
    EXPECT_THROW((void)ui::EffectsPanel::resolve(empty), ui::MissingPart);
}

} // namespace
} // namespace sonavel::uitest

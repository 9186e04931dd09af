// The information menu: the texts reach LblInfo unchanged, Cndexit clears them
// once, and the 639 Hz item's smaller font stays for the rest of the session.

#include "ui/support/WindowTest.h"

#include "core/healing/InfoTexts.h"
#include "ui/healing/InfoController.h"
#include "ui/widgets/Look.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>

namespace sonavel::uitest {
namespace {

class InfoControllerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(startShell());
        // The menu items need a controller behind them. One is created just when the window has
        // none, so a choice is not handled twice.
        if (window().controller<ui::InfoController>() == nullptr)
            new ui::InfoController(window(), window().context());
    }
    // Triggers the menu action itself, so the text takes the same path as when a user picks the
    // item.
    void choose(int i) { window().menuAction("dlsbank(" + std::to_string(i) + ")")->trigger(); }
    QLabel* info() { return window().control<QLabel>("LblInfo"); }
    QWidget* exitButton() { return window().control("Cndexit"); }
    int pixelSize() { return info()->font().pixelSize(); }
};

TEST_F(InfoControllerTest, EveryItemShowsItsTextByteForByte) {
    EXPECT_TRUE(info()->text().isEmpty());
    EXPECT_TRUE(exitButton()->isHidden());
    // Items count from 1, so the last index is kInfoTextCount itself.
    for (int i = 1; i <= core::kInfoTextCount; ++i) {
        choose(i);
        // Compared as UTF-8 bytes, so a changed line break or a wrongly decoded character fails
        // the test too.
        EXPECT_EQ(info()->text().toUtf8().toStdString(), core::infoText(i)) << i;
        EXPECT_FALSE(exitButton()->isHidden()) << i;
        EXPECT_EQ(window().menuAction("dlsbank(" + std::to_string(i) + ")")->text().toStdString(),
                  core::infoMenuCaption(i));
    }
    // Plain text: nothing in the texts is taken for markup.
    EXPECT_EQ(info()->textFormat(), Qt::PlainText);
}

TEST_F(InfoControllerTest, The639FontSizeStaysForLaterTexts) {
    const int initial = pixelSize();
    const int eleven = ui::lookFont(core::FontFace::Serif, 11.0, true).pixelSize();
    // If both sizes were equal on this machine, the checks below would pass without showing
    // anything.
    ASSERT_NE(initial, eleven);
    choose(1);
    EXPECT_EQ(pixelSize(), initial);
    // Item 7 changes the font of the label itself. Neither another item nor Cndexit sets it back,
    // so the 11-point size is still there for items 1 and 10.
    choose(7);
    EXPECT_EQ(pixelSize(), eleven);
    choose(1);
    EXPECT_EQ(pixelSize(), eleven);
    window().control<QAbstractButton>("Cndexit")->click();
    choose(10);
    EXPECT_EQ(pixelSize(), eleven);
    EXPECT_TRUE(info()->font().bold());
}

TEST_F(InfoControllerTest, ExitClearsTheTextAndHidesItself) {
    choose(5);
    EXPECT_EQ(info()->text().toUtf8().toStdString(), core::infoText(5));
    window().control<QAbstractButton>("Cndexit")->click();
    // Text and button go together: the button is shown while there is a text to clear and hides
    // with it.
    EXPECT_TRUE(info()->text().isEmpty());
    EXPECT_TRUE(exitButton()->isHidden());
    // Another item brings both back.
    choose(3);
    EXPECT_FALSE(info()->text().isEmpty());
    EXPECT_FALSE(exitButton()->isHidden());
}

} // namespace
} // namespace sonavel::uitest

#include "core/capture/journal_recorder.h"
#include "core/capture/report_log.h"
#include "core/capture/snapshot_list.h"
#include "core/shell/program_state.h"
#include "platform/fake/fake_platform.h"
#include "ui/capture/tray_icon.h"
#include "ui/fake_app_context.h"
#include "ui/shell/app_context.h"
#include "ui/shell/main_window.h"
#include "ui/shell/warning_dialog.h"

#include "ui/ui_test_app.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace gestalo;
using testing::ElementsAre;

namespace {

QApplication& application() { return gestalo::test::testApplication(); }

class MainWindowTest : public testing::Test, protected gestalo::test::FakeAppContext {
protected:
    MainWindowTest()
        : loop(clock)
        , window((application(), context), systemInfo)
        , recorder(state, log, snaps,
              core::RecorderPlatform { input, keyboard, grabber, confiner, sound, dialogs, clock, loop }, window,
              window.tray())
    {
        window.setRecorder(&recorder);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // A plain child window standing in for any document window.
    QMdiSubWindow* addChild(const QString& title)
    {
        auto* child = new QLabel(title);
        QMdiSubWindow* sub = window.mdiArea()->addSubWindow(child);
        sub->show();
        return sub;
    }

    void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(target, key, modifiers);
        QApplication::processEvents();
    }

    platform::fake::ManualEventLoop loop;
    platform::fake::FakeInputSource input;
    platform::fake::FakeKeyboardLayout keyboard;
    platform::fake::FakeSystemInfo systemInfo;
    ui::TForm1 window;
    core::JournalRecorder recorder;
};

TEST_F(MainWindowTest, StartsWithItsCaptionAndNothingToCloseOrArrange)
{
    EXPECT_EQ(window.windowTitle(), "Orvanta GUI Simulation Editor (Gestalo-GUI)");
    EXPECT_EQ(window.mdiArea()->background().color(), QColor(51, 51, 153));
    window.MySystemCheck();
    EXPECT_FALSE(window.action("Close1")->isEnabled());
    EXPECT_FALSE(window.action("ToolButtonClose")->isEnabled());
    EXPECT_FALSE(window.action("Thumbs1")->isEnabled());
    EXPECT_TRUE(window.statusPanelText().isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, CommandStatesFollowChildWindows)
{
    window.setStatusPanelText(QString("Checkout"));
    QMdiSubWindow* child = addChild("zoom");
    window.MySystemCheck();
    EXPECT_TRUE(window.action("Close1")->isEnabled());
    EXPECT_TRUE(window.action("Thumbs1")->isEnabled());
    EXPECT_EQ(window.statusPanelText(), "Checkout");
    delete child;
    window.MySystemCheck();
    EXPECT_FALSE(window.action("Close1")->isEnabled());
    EXPECT_TRUE(window.statusPanelText().isEmpty());
}

TEST_F(MainWindowTest, MissingMouseIsReportedOnEachCheck)
{
    systemInfo.mouse = false;
    window.MySystemCheck();
    window.MySystemCheck();
    EXPECT_THAT(dialogs.messages, ElementsAre("No mouse found! Please check.", "No mouse found! Please check."));
}

TEST_F(MainWindowTest, CloseWithoutCaptureSaysSo)
{
    window.Close1Click();
    EXPECT_THAT(dialogs.messages, ElementsAre("Nothing to close!"));
}

struct ShortcutCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool childOpen;
    const char* message; // what the command shows, empty when nothing acts
};

class MainWindowShortcutTest : public MainWindowTest, public testing::WithParamInterface<ShortcutCase> { };

TEST_P(MainWindowShortcutTest, FirstMenuItemInOrderTakesTheShortcut)
{
    if (GetParam().childOpen) {
        addChild("zoom");
        window.MySystemCheck();
    }
    press(window.mdiArea(), GetParam().key, GetParam().modifiers);
    if (std::string(GetParam().message).empty()) {
        EXPECT_TRUE(dialogs.messages.empty());
    } else {
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_THAT(dialogs.messages[0], testing::MatchesRegex(GetParam().message));
    }
    EXPECT_EQ(window.mdiArea()->subWindowList().size(), GetParam().childOpen ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Menu, MainWindowShortcutTest,
    testing::Values(
        ShortcutCase { "MemoryUsage", Qt::Key_M, Qt::ControlModifier, false, "Memory used: [0-9,]+(\\.[0-9])? K" },
        // Ctrl+C belongs to the server connection first: Close never gets it.
        ShortcutCase { "CtrlCNeverCloses", Qt::Key_C, Qt::ControlModifier, true, "" },
        ShortcutCase { "NoModifierIsNoShortcut", Qt::Key_M, Qt::NoModifier, false, "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, TextFieldsKeepTheirEditingKeys)
{
    auto* edit = new QLineEdit;
    QMdiSubWindow* sub = window.mdiArea()->addSubWindow(edit);
    sub->show();
    edit->setText("name");
    edit->setFocus();
    edit->selectAll();
    press(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(edit->text().isEmpty()); // cut by the field itself
}

struct TileCase {
    const char* name;
    void (ui::TForm1::*command)();
    bool sideBySide;
};

class MainWindowTileTest : public MainWindowTest, public testing::WithParamInterface<TileCase> { };

TEST_P(MainWindowTileTest, TwoWindowsShareTheArea)
{
    window.resize(1000, 700);
    QMdiSubWindow* a = addChild("capture");
    QMdiSubWindow* b = addChild("zoom");
    (window.*GetParam().command)();
    const QRect area = window.mdiArea()->viewport()->rect();
    if (GetParam().sideBySide) {
        EXPECT_EQ(a->height(), area.height());
        EXPECT_EQ(a->width() + b->width(), area.width());
        EXPECT_EQ(b->x(), a->width());
    } else {
        EXPECT_EQ(a->width(), area.width());
        EXPECT_EQ(a->height() + b->height(), area.height());
        EXPECT_EQ(b->y(), a->height());
    }
}

INSTANTIATE_TEST_SUITE_P(Tile, MainWindowTileTest,
    testing::Values(TileCase { "Horizontally", &ui::TForm1::Horizontally1Click, true },
        TileCase { "Vertical", &ui::TForm1::Vertical1Click, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ArrangingNothingDoesNothing)
{
    window.Cascade1Click();
    window.Horizontally1Click();
    window.Minimiseall1Click();
    EXPECT_TRUE(window.mdiArea()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, ToolbarChecksToggleVisibility)
{
    QAction* basic = window.action("Basic1");
    ASSERT_TRUE(basic->isChecked());
    basic->trigger();
    EXPECT_FALSE(window.toolBar("ToolBarBasic")->isVisible());
    basic->trigger();
    EXPECT_TRUE(window.toolBar("ToolBarBasic")->isVisible());
}

TEST_F(MainWindowTest, ClosingTheWindowRemovesAnInstalledHook)
{
    recorder.StartTimer();
    ASSERT_TRUE(input.isActive());
    window.close();
    EXPECT_FALSE(input.isActive());
    EXPECT_FALSE(state.FHookStarted);
}

TEST_F(MainWindowTest, WarningDialogPlaysTwoTonesWhenShown)
{
    window.FormWarning()->setText("Apply the profile?");
    window.FormWarning()->show();
    QApplication::processEvents();
    ASSERT_EQ(sound.played.size(), 2u);
    EXPECT_EQ(sound.played[0].size(), 46u + 1102u); // 1200 Hz, 100 ms
    EXPECT_EQ(sound.played[1].size(), 46u + 1653u); // 800 Hz, 150 ms
    EXPECT_EQ(window.FormWarning()->windowTitle(), "WARNING");
    window.FormWarning()->reject();
}

TEST_F(MainWindowTest, TrayFollowsTheRecorder)
{
    recorder.StartTimer();
    EXPECT_TRUE(window.tray().isVisible());
    EXPECT_EQ(window.tray().imageList(), core::TrayImageList::ImageListTrayIcon);
    emit window.tray().stopGlobalHookRequested();
    EXPECT_FALSE(state.Capturing);
    EXPECT_FALSE(window.tray().isVisible());
}

} // namespace

// The main window's Editor menu and tool bar (task model, flags, undo, image
// dragging): shown while a capture window's
// Edit page is, acting on the active capture window. The editing commands
// are that window's own actions, so the menus and its popup menu never
// disagree; Ctrl+Z and Ctrl+Y reach its undo stack through the program's
// shortcut dispatch.

#include "core/base/program_state.h"
#include "core/editor/task_mapping.h"
#include "platform/user_dialogs.h"
#include "ui/common/app_context.h"
#include "ui/editor/capture_window.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/flag_command_actions.h"
#include "ui/editor/hot_area_commands.h"
#include "ui/editor/task_model_pane.h"
#include "ui/shell/main_window.h"

#include "core/session/capture_session.h"
#include "core/storage/project_paths.h"
#include "ui/storage/task_model_save_command.h"

#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include <tuple>

namespace gestalo::ui {

// Builds the Editor menu and tool bar once and ties them to whichever capture window is active.
// The menu goes in before Help and starts disabled, and the tool bar starts hidden.
// connectEditorCommands enables and shows them when a window's Edit page appears.
// hideEditorCommands turns them off again. followActiveCaptureWindow refills the Event submenu,
// which the Flags tool button shares, from the active window's flag actions whenever the MDI
// area's active sub-window changes. The handlers look up activeCaptureWindow() on every call, and
// the drag state lives in m_context.state.DragEnable.
void MainWindow::createEditorCommands()
{
    // Between Thumbs and Help.
    m_editorMenu = new QMenu("Editor", this);
    m_editorMenu->menuAction()->setObjectName("Editor2");
    // The menu is inserted before the Help1 action, so the Help menu must already be built when
    // this runs.
    menuBar()->insertMenu(action("Help1"), m_editorMenu);
    addCommand(m_editorMenu, "OpenTaskModel1", "Open Task Model (Enpty Scenario)", "Ctrl+Alt+O",
        &MainWindow::OpenTaskModel1Click);
    addCommand(m_editorMenu, "SaveSimulationFileEmptyScenario1", "Save Simulation File (Processed Scenario)",
        "Ctrl+Alt+S", &MainWindow::SaveSimulationFileEmptyScenario1Click);
    addCommand(m_editorMenu, "ExportSimulationFile1", "Export Simulation File (Save copy of)", "Ctrl+Alt+E", nullptr)
        ->setVisible(false);
    m_editorMenu->addSeparator();
    // The same commands as the tool buttons: they act on the active zoom
    // window and do nothing while none is active.
    addCommand(m_editorMenu, "SetHotArea1", "Set Hot Area", "Ctrl+Alt+H", &MainWindow::SetHotArea1Click);
    addCommand(m_editorMenu, "DeleteHotArea1", "Delete Hot Area", "Ctrl+Alt+D", &MainWindow::DeleteHotArea1Click);
    addCommand(m_editorMenu, "SetColorforHotArea1", "Set Color for Hot Area", "Ctrl+Alt+C",
        &MainWindow::SetColorforHotArea1Click);
    m_editorMenu->addSeparator();
    // This menu item and the tool bar's drag action are two separate checkable actions.
    // DragEnable1Click sets this check mark from m_context.state.DragEnable after toggling it.
    QAction* dragMenuItem = addCommand(m_editorMenu, "DragEnable1", "Drag Enable", {}, &MainWindow::DragEnable1Click);
    dragMenuItem->setCheckable(true);
    dragMenuItem->setChecked(false);
    m_editorMenu->addSeparator();
    // Filled with the active capture window's own commands.
    m_flagsMenu = m_editorMenu->addMenu("Event");
    m_flagsMenu->menuAction()->setObjectName("EventCommands1");
    // Undo1 and Redo1 are also put on the tool bar below through action(name), so one QAction
    // serves menu and button and they share their shortcut and enabled state.
    addCommand(m_editorMenu, "Undo1", "Undo", "Ctrl+Z", &MainWindow::Undo1Click);
    addCommand(m_editorMenu, "Redo1", "Redo", "Ctrl+Y", &MainWindow::Redo1Click);
    // Both the menu and its entry in the menu bar stay disabled until a capture window's Edit page
    // is shown.
    m_editorMenu->setEnabled(false);
    m_editorMenu->menuAction()->setEnabled(false);

    // The tool bar holds the hot-area commands already.
    QToolBar* bar = m_toolBars.value("ToolBarEditor");
    // The bar may already exist and hold the hot-area buttons, so it is created only when absent.
    // It is stored under the same key that connectEditorCommands and hideEditorCommands use to
    // find it.
    if (!bar) {
        bar = addToolBar("Editor");
        bar->setObjectName("ToolBarEditor");
        m_toolBars.insert("ToolBarEditor", bar);
    }
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(24, 24));
    // This keeps the task-model buttons apart from whatever the bar already holds.
    bar->addSeparator();
    auto* loadTask = bar->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), "Load Task Model");
    loadTask->setObjectName("ToolButtonLoadTask");
    loadTask->setToolTip("Open Task model");
    connect(loadTask, &QAction::triggered, this, &MainWindow::ToolButton5Click);
    auto* saveTask = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), "Save Task Model");
    saveTask->setObjectName("ToolButtonSaveTask");
    saveTask->setToolTip("Save Simulation File");
    // Save starts off. editPageShown enables it when the task tree has nodes, and taskModelLoaded
    // enables it after a load.
    saveTask->setEnabled(false);
    connect(saveTask, &QAction::triggered, this, &MainWindow::ToolButtonSaveTaskClick);
    // Both actions are registered by name so that action("ToolButtonSaveTask") and
    // m_actions.value(...) elsewhere find them.
    m_actions.insert("ToolButtonLoadTask", loadTask);
    m_actions.insert("ToolButtonSaveTask", saveTask);
    auto* dragButton = new QAction(style()->standardIcon(QStyle::SP_ArrowUp), "Drag Enable", bar);
    dragButton->setObjectName("ToolButtonDragEnable");
    dragButton->setToolTip("Drag Enable");
    dragButton->setCheckable(true);
    connect(dragButton, &QAction::triggered, this, &MainWindow::ToolButtonDragEnableClick);
    bar->addAction(dragButton);
    m_actions.insert("ToolButtonDragEnable", dragButton);
    // A QToolButton with InstantPopup opens the menu on any click. Because it shares m_flagsMenu
    // with the Event submenu, each refill updates both.
    auto* flags = new QToolButton(bar);
    flags->setObjectName("ToolButtonFlags");
    flags->setText("Flags");
    flags->setToolTip("Flags and content of the selected events");
    flags->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    flags->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    flags->setPopupMode(QToolButton::InstantPopup);
    flags->setMenu(m_flagsMenu);
    bar->addWidget(flags);
    for (const auto& [name, caption, icon] : { std::tuple { "Undo1", "Undo", QStyle::SP_ArrowBack },
             std::tuple { "Redo1", "Redo", QStyle::SP_ArrowForward } }) {
        QAction* a = action(name);
        a->setIcon(style()->standardIcon(icon));
        // The menu text carries the shortcut; the button shows the word alone.
        a->setIconText(caption);
        bar->addAction(a);
    }
    // The bar stays hidden until an Edit page is shown.
    bar->hide();

    // The Toolbars submenu must already exist. Checking or unchecking Editor1 shows or hides the
    // bar through toggled, and the Edit-page handlers set that check.
    QMenu* toolbars = action("Toolbars1")->menu();
    QAction* toggle = addCommand(toolbars, "Editor1", "Editor", {}, nullptr);
    toggle->setCheckable(true);
    connect(toggle, &QAction::toggled, bar, &QToolBar::setVisible);

    // Every change of the active MDI sub-window resyncs the Flags menu.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { followActiveCaptureWindow(); });
}

void MainWindow::connectEditorCommands(CaptureWindow* window)
{
    // taskTreeHasNodes decides whether Save starts out enabled for this window.
    connect(window, &CaptureWindow::editPageShown, this, [this](bool taskTreeHasNodes) {
        action("Editor1")->setChecked(true);
        m_toolBars.value("ToolBarEditor")->show();
        action("ToolButtonSaveTask")->setEnabled(taskTreeHasNodes);
        m_editorMenu->setEnabled(true);
        m_editorMenu->menuAction()->setEnabled(true);
    });
    connect(&window->taskModelPane(), &TaskModelPane::taskModelLoaded, this,
        [this] { action("ToolButtonSaveTask")->setEnabled(true); });
    // Leaving the Edit page or closing the window puts the menu and bar back to hidden and
    // disabled.
    connect(window, &CaptureWindow::editPageHidden, this, &MainWindow::hideEditorCommands);
    connect(window, &CaptureWindow::closed, this, &MainWindow::hideEditorCommands);
    // Showing an event switches dragging off; the menu's check mark stays.
    connect(window, &CaptureWindow::dragEnableSwitchedOff, this, [this] {
        if (QAction* button = m_actions.value("ToolButtonDragEnable"))
            button->setChecked(false);
        UpDateDragEnables();
    });
    // The Flags menu is synced now, as well as on later activations.
    followActiveCaptureWindow();
}

void MainWindow::hideEditorCommands()
{
    action("Editor1")->setChecked(false);
    m_toolBars.value("ToolBarEditor")->hide();
    m_editorMenu->setEnabled(false);
    m_editorMenu->menuAction()->setEnabled(false);
}

void MainWindow::followActiveCaptureWindow()
{
    CaptureWindow* window = activeCaptureWindow();
    // Only a repeated non-null window skips the refill. A null result, whether no capture window
    // or some other sub-window, clears the menu every time.
    if (window && window == m_editorCommandsOf)
        return;
    m_editorCommandsOf = window;
    // clear() removes the entries. The submenus that fillMenu parented to m_flagsMenu are deleted
    // later, so each refill does not leave the old ones behind.
    m_flagsMenu->clear();
    for (QMenu* submenu : m_flagsMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        submenu->deleteLater();
    if (window)
        window->flagActions().fillMenu(*m_flagsMenu);
}

void MainWindow::UpDateDragEnables()
{
    // The state is forwarded to the active window only. With none, nothing happens.
    if (CaptureWindow* window = activeCaptureWindow())
        window->UpDateDragEnables();
}

void MainWindow::ToolButtonDragEnableClick()
{
    // The shared flag is flipped first, then mirrored on the tool button, and then the active
    // window applies it.
    m_context.state.DragEnable = !m_context.state.DragEnable;
    if (QAction* button = m_actions.value("ToolButtonDragEnable"))
        button->setChecked(m_context.state.DragEnable);
    UpDateDragEnables();
}

void MainWindow::DragEnable1Click()
{
    // The menu path reuses the tool-button toggle and then also sets the menu check mark, which
    // the tool-button path leaves alone.
    ToolButtonDragEnableClick();
    if (QAction* menuItem = m_actions.value("DragEnable1"))
        menuItem->setChecked(m_context.state.DragEnable);
}

void MainWindow::SetHotArea1Click() { m_hotAreas->armSetArea(); }

void MainWindow::DeleteHotArea1Click() { m_hotAreas->deleteHotArea(); }

void MainWindow::SetColorforHotArea1Click()
{
    // The colour choice of the "Set Color" button, opened under the button
    // when the tool bar shows it, else at the pointer.
    QToolButton* button = m_hotAreas->colorButton();
    // The menu opens at the button's bottom-left corner. For example, a button whose top-left is
    // at global (100,40) and whose height is 30 opens it at (100,70).
    const QPoint at = button->isVisible() ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    button->menu()->popup(at);
}

void MainWindow::Undo1Click()
{
    // This acts on the active window's own undo stack and does nothing when no capture window is
    // active.
    if (CaptureWindow* window = activeCaptureWindow())
        window->editorContext().undoStack().undo();
}

void MainWindow::Redo1Click()
{
    if (CaptureWindow* window = activeCaptureWindow())
        window->editorContext().undoStack().redo();
}

void MainWindow::ToolButton5Click()
{
    CaptureWindow* window = activeCaptureWindow();
    // Without a capture window a message is shown. With one whose Edit page is hidden, the click
    // does nothing.
    if (!window) {
        m_context.dialogs.showMessage(std::string(core::kNotInEditorModeMessage));
        return;
    }
    if (!window->isEditPageShown())
        return;
    window->taskModelPane().chooseAndLoadTaskModel();
}

void MainWindow::OpenTaskModel1Click() { ToolButton5Click(); }

void MainWindow::ToolButtonSaveTaskClick()
{
    // The active window, which may be null, and this lambda are handed over. The lambda saves into
    // the window's current project folder, and with FailureOnly a message is shown only when
    // saving fails.
    saveActiveTaskModel(activeCaptureWindow(), m_context, *m_warningDialog, [this](CaptureWindow& window) {
        return saveInto(window, core::ProjectPaths::of(window.session().project()), SaveReport::FailureOnly);
    });
}

void MainWindow::SaveSimulationFileEmptyScenario1Click() { ToolButtonSaveTaskClick(); }

} // namespace gestalo::ui

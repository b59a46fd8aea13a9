// The main window's Editor menu and tool bar as far as image dragging needs them.

#include "ui/shell/main_window.h"

#include "core/shell/program_state.h"
#include "ui/editor/capture_window.h"
#include "ui/shell/app_context.h"

#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace gestalo::ui {

void MainWindow::createEditorCommands()
{
    QMenu* editor = menuBar()->findChild<QMenu*>("Editor1Menu");
    if (!editor) {
        editor = new QMenu("Editor", menuBar());
        editor->setObjectName("Editor1Menu");
        editor->menuAction()->setObjectName("Editor1");
        QAction* help = action("Help1");
        menuBar()->insertMenu(help, editor);
        editor->menuAction()->setEnabled(false);
    }
    editor->addSeparator();
    QAction* menuItem = addCommand(editor, "DragEnable1", "Drag Enable", {}, &MainWindow::DragEnable1Click);
    menuItem->setCheckable(true);
    // The check mark follows only this item; toggled() must not run the handler twice.
    menuItem->setChecked(false);

    QToolBar* bar = m_toolBars.value("ToolBarEditor");
    if (!bar) {
        bar = addToolBar("Editor");
        bar->setObjectName("ToolBarEditor");
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(24, 24));
        bar->hide();
        m_toolBars.insert("ToolBarEditor", bar);
    }
    auto* button = new QAction(style()->standardIcon(QStyle::SP_ArrowUp), "Drag Enable", bar);
    button->setObjectName("ToolButtonDragEnable");
    button->setToolTip("Drag Enable");
    button->setCheckable(true);
    connect(button, &QAction::triggered, this, &MainWindow::ToolButtonDragEnableClick);
    bar->addAction(button);
    m_actions.insert("ToolButtonDragEnable", button);
}

void MainWindow::connectEditorCommands(CaptureWindow* window)
{
    connect(window, &CaptureWindow::editPageShown, this, [this] {
        if (QAction* menu = action("Editor1"))
            menu->setEnabled(true);
        if (QToolBar* bar = m_toolBars.value("ToolBarEditor"))
            bar->show();
    });
    connect(window, &CaptureWindow::editPageHidden, this, [this] {
        if (QAction* menu = action("Editor1"))
            menu->setEnabled(false);
        if (QToolBar* bar = m_toolBars.value("ToolBarEditor"))
            bar->hide();
    });
    // Showing an event switches dragging off; the menu's check mark stays.
    connect(window, &CaptureWindow::dragEnableSwitchedOff, this, [this] {
        if (QAction* button = m_actions.value("ToolButtonDragEnable"))
            button->setChecked(false);
        UpDateDragEnables();
    });
}

void MainWindow::UpDateDragEnables()
{
    if (CaptureWindow* window = activeCaptureWindow())
        window->UpDateDragEnables();
}

void MainWindow::ToolButtonDragEnableClick()
{
    m_context.state.DragEnable = !m_context.state.DragEnable;
    if (QAction* button = m_actions.value("ToolButtonDragEnable"))
        button->setChecked(m_context.state.DragEnable);
    UpDateDragEnables();
}

void MainWindow::DragEnable1Click()
{
    ToolButtonDragEnableClick();
    if (QAction* menuItem = m_actions.value("DragEnable1"))
        menuItem->setChecked(m_context.state.DragEnable);
}

} // namespace gestalo::ui

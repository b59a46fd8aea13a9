#pragma once

// The main window's Editor menu and tool bar (task model, hot areas, flags,
// undo, image dragging): shown while a capture window's Edit page is,
// acting on the active capture window. The editing commands are that
// window's own actions, so the menus and its popup menu never disagree;
// Ctrl+Z and Ctrl+Y reach its undo stack through the program's shortcut
// dispatch.

#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QWidget;
class QToolBar;

namespace gestalo::ui {

struct AppContext;
class BigChartWindow;
class CaptureWindow;
class CommandTable;
class HotAreaCommands;

class EditorCommands final : public QObject {
    Q_OBJECT
public:
    using ActiveWindow = std::function<CaptureWindow*()>;
    // table: where the Editor menu ("Editor2"), its tool bar
    // ("ToolBarEditor") and their rows are found once built.
    EditorCommands(AppContext& context, CommandTable& table, HotAreaCommands& hotAreas, ActiveWindow activeWindow,
        QWidget* parent);

    // After the rows are in: the flags submenu and button, Undo and Redo on
    // the tool bar, and the Editor tool bar's toggle in toolbarsMenu.
    void finishMenus(QMenu& editorMenu, QToolBar& bar, QMenu& toolbarsMenu);
    // The menu and tool bar follow the window's Edit page and its drag
    // switch-off.
    void connectWindow(CaptureWindow* window);
    // The Event submenu holds the active capture window's own commands.
    void followActiveCaptureWindow();

    // Editor > Open Task Model and the tool bar's Load Task Model.
    void loadTaskModel();
    // "Drag Enable" of the tool bar; the menu item also sets its own check mark.
    void switchDragFromToolBar();
    void switchDragFromMenu();
    // The hot-area commands act on the active zoom window and do nothing
    // while none is active.
    void setHotArea();
    void deleteHotArea();
    void chooseHotAreaColor();
    void undo();
    void redo();
    // The activity chart of a capture window, larger and zoomable; clicks
    // on its bars select events of that window.
    void showBigChart(CaptureWindow& window);
    BigChartWindow* bigChartWindow() const { return m_bigChart; }

private:
    void hideEditorCommands();
    void showEditorCommands(bool taskTreeHasNodes);
    void updateDragEnables();

    AppContext& m_context;
    CommandTable& m_table;
    HotAreaCommands& m_hotAreas;
    ActiveWindow m_activeWindow;
    QMenu* m_flagsMenu = nullptr;
    QPointer<CaptureWindow> m_commandsOf;
    BigChartWindow* m_bigChart = nullptr;
    QPointer<CaptureWindow> m_bigChartOf;
};

} // namespace gestalo::ui

#pragma once

// Menus and tool bars built from rows: a command is one row naming its
// object name, caption, shortcut, the menu or tool bar it sits in, and the
// handler it runs. The rows of one window live together in one table.

#include <QMap>
#include <QString>
#include <QStyle>

#include <functional>
#include <initializer_list>

class QAction;
class QMenu;
class QToolBar;
class QMainWindow;

namespace gestalo::ui {

// The shortcut a menu item shows; the program dispatches it itself, so
// that clashing shortcuts follow menu order instead of cancelling out.
inline constexpr const char* kShortcutProperty = "gestaloShortcut";

enum CommandFlag : unsigned {
    NoFlags = 0,
    Disabled = 1u << 0,
    Hidden = 1u << 1,
    Checkable = 1u << 2,
    Checked = 1u << 3,
    // The row makes a place: a menu (in the menu bar when place is empty)
    // or a tool bar of the window, named and titled by the row.
    Menu = 1u << 4,
    ToolBar = 1u << 5,
};

struct CommandRow {
    QString name; // Qt object name, which tests and the state dump use
    QString caption; // empty: a separator carrying the name
    QString shortcut;
    QString place; // object name of a registered menu or tool bar
    std::function<void()> handler; // none: the action only shows
    // Tool bars only: icon and the hint shown as tool tip and status tip.
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    QString hint;
    unsigned flags = NoFlags;
};

class CommandTable {
public:
    // owner: holds the menu bar and tool bars, and is the parent of the
    // menu actions; tool-bar actions belong to their bar.
    explicit CommandTable(QMainWindow& owner);

    void addPlace(QMenu* menu);
    void addPlace(QToolBar* bar);
    QAction* add(const CommandRow& row);
    void add(std::initializer_list<CommandRow> rows);
    // A place or action made elsewhere, findable by name.
    void remember(QAction* action);

    QAction* action(const QString& name) const { return m_actions.value(name); }
    QMenu* menu(const QString& name) const { return m_menus.value(name); }
    QToolBar* toolBar(const QString& name) const { return m_toolBars.value(name); }

private:
    QMainWindow& m_owner;
    QMap<QString, QAction*> m_actions;
    QMap<QString, QMenu*> m_menus;
    QMap<QString, QToolBar*> m_toolBars;
};

} // namespace gestalo::ui

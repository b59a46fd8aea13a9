#pragma once

// The editing commands on the selected events: clearing and setting node
// content, the flag marks, the flag boxes and the description written into
// every selected event, and the from-to selection. One set of actions,
// shared by the event tree's popup menu and the main window's Editor menu
// and tool bar. Every change goes onto the capture's undo stack.

#include "core/editor/flag_commands.h"

#include <QObject>
#include <QPoint>
#include <QString>

class QAction;
class QMenu;

namespace gestalo::platform {
class UserDialogs;
}

namespace gestalo::ui {

class EditorContext;
class NodeContentDialog;

class FlagCommandActions final : public QObject {
    Q_OBJECT
public:
    FlagCommandActions(EditorContext& context, platform::UserDialogs& dialogs, QObject* parent);

    // An action by object name ("Delete1", "MarkasHardFail1", "SelectSiblings", ...).
    QAction* action(const QString& objectName) const;
    // Fills the event tree's popup menu with the actions, in their submenus.
    void fillMenu(QMenu& menu);
    // Where the popup menu was opened; the content dialog opens there.
    void setMenuPoint(const QPoint& globalPoint)
    {
        m_menuPoint = globalPoint;
        m_menuPointSet = true;
    }

    // The commands, also for callers without a menu.
    void mark(core::MarkCommand command);
    void clearContents();
    void setContent();
    // The operator picked an item in a flag box.
    void flagChosen(core::EventField box, int item);
    // The description field lost the focus holding this text.
    void descriptionLeft(const QString& text);

    // Created on the first "Set  Content".
    NodeContentDialog* contentDialog() const { return m_contentDialog; }

signals:
    // A mark command set a flag; the box shows the new item.
    void flagMarked(core::EventField box, int item);

private:
    QAction* add(const QString& objectName, const QString& caption);
    void contentTyped(const QString& text);
    void contentDialogClosed();

    EditorContext& m_context;
    platform::UserDialogs& m_dialogs;
    QPoint m_menuPoint;
    bool m_menuPointSet = false;
    NodeContentDialog* m_contentDialog = nullptr;
    // The node the open content dialog writes to, and its text before.
    core::TreeNode* m_contentNode = nullptr;
    std::string m_contentBefore;
};

} // namespace gestalo::ui

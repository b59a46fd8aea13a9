#pragma once

// The editing commands on the selected events: clearing and setting node
// content, the flag marks and the from-to selection. One set of actions,
// shared by the event tree's popup menu and the main window's Editor tool bar.

#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace gestalo::ui {

class EditorContext;

class FlagCommandActions final : public QObject {
    Q_OBJECT
public:
    FlagCommandActions(EditorContext& context, QObject* parent);

    // An action by object name ("Delete1", "MarkasHardFail1", "SelectSiblings", ...).
    QAction* action(const QString& objectName) const;
    // Fills the event tree's popup menu with the actions, in their submenus.
    void fillMenu(QMenu& menu);

private:
    QAction* add(const QString& objectName, const QString& caption);

    EditorContext& m_context;
};

} // namespace gestalo::ui

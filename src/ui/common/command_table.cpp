#include "ui/common/command_table.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace gestalo::ui {

CommandTable::CommandTable(QMainWindow& owner)
    : m_owner(owner)
{
}

void CommandTable::addPlace(QMenu* menu)
{
    m_menus.insert(menu->menuAction()->objectName(), menu);
    m_actions.insert(menu->menuAction()->objectName(), menu->menuAction());
}

void CommandTable::addPlace(QToolBar* bar) { m_toolBars.insert(bar->objectName(), bar); }

void CommandTable::remember(QAction* action) { m_actions.insert(action->objectName(), action); }

QAction* CommandTable::add(const CommandRow& row)
{
    QMenu* menu = m_menus.value(row.place);
    QToolBar* bar = m_toolBars.value(row.place);
    Q_ASSERT(menu || bar || row.place.isEmpty());
    if (row.flags & ToolBar) {
        QToolBar* made = m_owner.addToolBar(row.caption);
        made->setObjectName(row.name);
        made->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        made->setIconSize(QSize(24, 24));
        if (row.flags & Hidden)
            made->hide();
        addPlace(made);
        return made->toggleViewAction();
    }
    QAction* action = nullptr;
    if (row.flags & Menu) {
        QMenu* made = menu ? menu->addMenu(row.caption) : m_owner.menuBar()->addMenu(row.caption);
        made->menuAction()->setObjectName(row.name);
        made->setEnabled(!(row.flags & Disabled));
        made->menuAction()->setEnabled(!(row.flags & Disabled));
        addPlace(made);
        return made->menuAction();
    } else if (row.caption.isEmpty()) {
        action = menu ? menu->addSeparator() : bar->addSeparator();
    } else if (bar) {
        action = new QAction(m_owner.style()->standardIcon(row.icon), row.caption, bar);
        action->setToolTip(row.hint);
        action->setStatusTip(row.hint);
        bar->addAction(action);
    } else {
        action = new QAction(row.shortcut.isEmpty() ? row.caption : row.caption + '\t' + row.shortcut, &m_owner);
        action->setProperty(kShortcutProperty, row.shortcut);
        if (menu)
            menu->addAction(action);
    }
    action->setObjectName(row.name);
    if (row.handler)
        QObject::connect(action, &QAction::triggered, &m_owner, [handler = row.handler] { handler(); });
    action->setCheckable(row.flags & (Checkable | Checked));
    action->setChecked(row.flags & Checked);
    action->setEnabled(!(row.flags & Disabled));
    action->setVisible(!(row.flags & Hidden));
    if (!row.name.isEmpty())
        m_actions.insert(row.name, action);
    return action;
}

void CommandTable::add(std::initializer_list<CommandRow> rows)
{
    for (const CommandRow& row : rows)
        add(row);
}

} // namespace gestalo::ui

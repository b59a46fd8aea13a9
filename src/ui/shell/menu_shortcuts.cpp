#include "ui/shell/menu_shortcuts.h"

#include "core/shell/shortcut_dispatch.h"
#include "ui/common/command_table.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace gestalo::ui {

namespace {

// Text fields keep their own editing keys: a main-menu shortcut must not
// take Ctrl+C away from a name being typed.
bool isEditingKey(const QString& shortcut)
{
    static const QStringList keys { "Ctrl+A", "Ctrl+C", "Ctrl+V", "Ctrl+X", "Ctrl+Z", "Ctrl+Y" };
    return keys.contains(shortcut);
}

bool isTextField(QWidget* widget)
{
    if (!widget)
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget)
        || qobject_cast<QPlainTextEdit*>(widget);
}

void collectEntries(const QList<QAction*>& actions, std::vector<core::MenuEntry>& out)
{
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        core::MenuEntry entry;
        entry.id = action->objectName().toStdString();
        entry.enabled = action->isEnabled();
        if (QMenu* menu = action->menu()) {
            entry.enabled = entry.enabled && menu->isEnabled();
            collectEntries(menu->actions(), entry.children);
            if (entry.children.empty())
                continue;
        } else {
            entry.shortcut = action->property(kShortcutProperty).toString().toStdString();
        }
        out.push_back(std::move(entry));
    }
}

QAction* findAction(const QList<QAction*>& actions, const QString& name)
{
    for (QAction* action : actions) {
        if (action->objectName() == name)
            return action;
        if (QMenu* menu = action->menu())
            if (QAction* found = findAction(menu->actions(), name))
                return found;
    }
    return nullptr;
}

} // namespace

QAction* findMenuAction(const QMenuBar& bar, const QString& name) { return findAction(bar.actions(), name); }

bool dispatchMenuShortcut(QMenuBar& bar, const QKeyEvent& event)
{
    const int key = event.key();
    if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta
        || !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QString shortcut
        = QKeySequence((event.modifiers() & ~Qt::KeypadModifier) | key).toString(QKeySequence::PortableText);
    if (isEditingKey(shortcut) && isTextField(QApplication::focusWidget()))
        return false;
    std::vector<core::MenuEntry> menus;
    collectEntries(bar.actions(), menus);
    const std::string id = core::dispatchShortcut(menus, shortcut.toStdString());
    if (id.empty())
        return false;
    if (QAction* target = findMenuAction(bar, QString::fromStdString(id)))
        target->trigger();
    return true;
}

} // namespace gestalo::ui

#pragma once

// Menu shortcuts dispatched by the program rather than by Qt, so that
// clashing shortcuts follow menu order instead of cancelling out.

class QAction;
class QKeyEvent;
class QMenuBar;
class QString;

namespace gestalo::ui {

// The first menu item carrying the key's shortcut, visible or not, is
// triggered; true when one was. Text fields keep their own editing keys.
bool dispatchMenuShortcut(QMenuBar& bar, const QKeyEvent& event);
// A menu item or menu by object name, at any depth.
QAction* findMenuAction(const QMenuBar& bar, const QString& name);

} // namespace gestalo::ui

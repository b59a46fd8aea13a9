#include "ui/system/qt_toolkit_hints.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace gestalo::ui {

int QtToolkitHints::doubleClickTimeMs() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }
void QtToolkitHints::setDoubleClickTimeMs(int ms) { QGuiApplication::styleHints()->setMouseDoubleClickInterval(ms); }
int QtToolkitHints::dragDistance() { return QGuiApplication::styleHints()->startDragDistance(); }
void QtToolkitHints::setDragDistance(int pixels) { QGuiApplication::styleHints()->setStartDragDistance(pixels); }

} // namespace gestalo::ui

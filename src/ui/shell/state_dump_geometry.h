#pragma once

// The part of the state dump that tells where things are on the screen, so
// that a test driving the real pointer can find them: rectangles in global
// screen coordinates, "x,y,w,h".

#include <QStringList>

namespace gestalo::ui {

class MainWindow;

// Geometry.<name>= lines for the widgets of the first capture window, the
// Editor tool buttons and an open zoom window's picture; EventRow= and
// TaskRow= lines for the rows in view of the event and task-model trees,
// StripItem= lines for the after-image strip's places in view, and Dragging=
// (1 while an image drag is under way).
QStringList geometryDumpLines(const MainWindow& mainWindow);

} // namespace gestalo::ui

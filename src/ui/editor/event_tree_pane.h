#pragma once

// The event tree with its navigation: the view, its popup menu, the
// previous/next buttons and the "n / m" numbering. Presses, releases and
// keyboard moves become changes of the shared selection.

#include "core/editor/event_tree_rules.h"

#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;

namespace gestalo::ui {

class EditorContext;
class EventTreeView;
class FlagCommandActions;

class EventTreePane final : public QWidget {
    Q_OBJECT
public:
    EventTreePane(EditorContext& context, FlagCommandActions& actions, QWidget* parent = nullptr);

    EventTreeView* view() const { return m_view; }
    QLabel* numberingLabel() const { return m_numbering; }
    QMenu* popupMenu() const { return m_popupMenu; }

    void updateNumbering();
    // Previous or next among the selected event's siblings.
    void stepPrevious() { step(core::Direction::Previous); }
    void stepNext() { step(core::Direction::Next); }

private:
    void step(core::Direction direction);
    void pressed(const QModelIndex& index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void released(const QModelIndex& index);
    void keyboardMoved(const QModelIndex& index);
    void syncSelectionToView();
    void scrollToShown();

    EditorContext& m_context;
    EventTreeView* m_view = nullptr;
    QMenu* m_popupMenu = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QLabel* m_numbering = nullptr;
    // Pressed without Ctrl among several selected nodes; see pressed().
    core::TreeNode* m_collapseOnRelease = nullptr;
};

} // namespace gestalo::ui

#include "ui/editor/event_tree_pane.h"

#include "core/base/tree_node.h"
#include "ui/editor/caption_delegate.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/event_tree_model.h"
#include "ui/editor/event_tree_view.h"
#include "ui/editor/flag_command_actions.h"
#include "ui/editor/pane_layout.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace gestalo::ui {

EventTreePane::EventTreePane(EditorContext& context, FlagCommandActions& actions, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    m_view = new EventTreeView;
    m_view->setObjectName("TreeViewEvents");
    m_view->setModel(&m_context.eventTreeModel());
    m_view->setItemDelegate(new CaptionDelegate(&eventRowCaption, m_view));
    connect(m_view, &EventTreeView::pressed, this, &EventTreePane::pressed);
    connect(m_view, &EventTreeView::released, this, [this](const QModelIndex& index) { released(index); });
    connect(m_view, &EventTreeView::keyboardMoved, this, &EventTreePane::keyboardMoved);

    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName("PopupMenuTreeView");
    actions.fillMenu(*m_popupMenu);
    connect(m_view, &EventTreeView::contextMenuWanted, this, [this, &actions](const QPoint& at) {
        actions.setMenuPoint(at);
        m_popupMenu->popup(at);
    });

    auto* navigation = namedGroup("Navigation", "GroupBoxNavigation");
    m_previous = new QToolButton;
    m_previous->setObjectName("BitBtn1");
    m_previous->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    m_previous->setToolTip("Previous");
    m_next = new QToolButton;
    m_next->setObjectName("BitBtn2");
    m_next->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_next->setToolTip("Next");
    m_numbering = new QLabel("/");
    m_numbering->setObjectName("LabelNumbering");
    m_numbering->setAlignment(Qt::AlignCenter);
    auto* navigationLayout = new QHBoxLayout(navigation);
    navigationLayout->addWidget(m_previous);
    navigationLayout->addWidget(m_numbering, 1);
    navigationLayout->addWidget(m_next);
    connect(m_previous, &QToolButton::clicked, this, &EventTreePane::stepPrevious);
    connect(m_next, &QToolButton::clicked, this, &EventTreePane::stepNext);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addWidget(navigation);

    connect(&m_context, &EditorContext::selectionChanged, this, &EventTreePane::syncSelectionToView);
    connect(&m_context, &EditorContext::nodeShown, this, &EventTreePane::scrollToShown);
    connect(&m_context, &EditorContext::treeReset, this, [this] {
        m_collapseOnRelease = nullptr;
        updateNumbering();
    });
    updateNumbering();
}

void EventTreePane::syncSelectionToView()
{
    EventTreeModel& model = m_context.eventTreeModel();
    QItemSelection selection;
    for (core::TreeNode* node : m_context.selection().nodes()) {
        const QModelIndex index = model.indexOf(node);
        selection.select(index, index);
    }
    QItemSelectionModel* selectionModel = m_view->selectionModel();
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    selectionModel->setCurrentIndex(model.indexOf(m_context.selection().selected()), QItemSelectionModel::NoUpdate);
}

void EventTreePane::scrollToShown() { m_view->scrollTo(m_context.eventTreeModel().indexOf(m_context.shownNode())); }

void EventTreePane::updateNumbering()
{
    m_numbering->setText(
        QString::fromLatin1(core::numberingText(m_context.selection().selected(), m_context.capture().eventTree())));
}

void EventTreePane::pressed(const QModelIndex& index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    m_collapseOnRelease = nullptr;
    if (core::TreeNode* node = m_context.eventTreeModel().nodeAt(index)) {
        core::EventSelection& selection = m_context.selection();
        if (button == Qt::LeftButton && (modifiers & Qt::ControlModifier))
            selection.addSibling(node);
        else if (button == Qt::LeftButton && selection.contains(node) && selection.nodes().size() > 1)
            // Maybe the start of dragging them all onto a task: a plain
            // click selects the node alone when it is released.
            m_collapseOnRelease = node;
        else if (button == Qt::LeftButton)
            selection.selectOnly(node);
        m_context.showNode(node);
    }
    updateNumbering();
}

void EventTreePane::released(const QModelIndex& index)
{
    core::TreeNode* node = m_context.eventTreeModel().nodeAt(index);
    if (m_collapseOnRelease && node == m_collapseOnRelease) {
        m_context.selection().selectOnly(node);
        m_context.notifySelectionChanged();
    }
    m_collapseOnRelease = nullptr;
    m_context.finishFromTo(node);
}

void EventTreePane::keyboardMoved(const QModelIndex& index)
{
    // A row reached by the keyboard is shown as a click on it shows it.
    if (core::TreeNode* node = m_context.eventTreeModel().nodeAt(index)) {
        m_context.selection().selectOnly(node);
        m_context.showNode(node);
    }
    updateNumbering();
}

void EventTreePane::step(core::Direction direction)
{
    core::EventSelection& selection = m_context.selection();
    const core::NavigationStep step = core::navigate(m_context.capture().eventTree(), selection.selected(), direction);
    if (step.moved) {
        selection.selectOnly(step.selected);
        m_view->setFocus();
        m_context.showNode(step.selected);
    } else if (step.selected != selection.selected()) {
        selection.selectOnly(step.selected);
        m_context.notifySelectionChanged();
    }
    updateNumbering();
}

} // namespace gestalo::ui

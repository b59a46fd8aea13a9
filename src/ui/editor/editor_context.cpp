/*
 * Keeps the editing state of one capture window and turns the capture's listener callbacks into Qt
 * signals for the panes. Panes change the selection and the shown node through showNode, the
 * from-to methods and reshowImages, and learn the outcome from signals. The undo stack's position
 * is copied into the session, so that its modified state follows undo and redo. A tree reset
 * empties the selection, the shown node and the undo history together.
 */
#include "ui/editor/editor_context.h"

#include "core/base/program_state.h"
#include "core/base/tree_node.h"
#include "core/capture/event_records.h"
#include "ui/editor/event_tree_model.h"
#include "ui/editor/task_tree_commands.h"
#include "ui/editor/task_tree_model.h"

namespace gestalo::ui {

EditorContext::EditorContext(core::ProgramState& state, core::CaptureSession& session, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_session(session)
{
    m_eventTreeModel = new EventTreeModel(session.capture(), this);
    m_taskTreeModel = new TaskTreeModel(session.capture(), this);
    session.capture().addListener(*this);
    // Every edit goes through the undo stack; where it stands tells whether
    // the capture differs from what was saved.
    connect(&m_undoStack, &QUndoStack::indexChanged, this, [this](int index) { m_session.setEditPosition(index); });
}

EditorContext::~EditorContext()
{
    // This runs before the listener is removed, while the capture is still there, because a
    // pending from-to start kept in the shared program state points into this tree.
    forgetFromTo();
    m_session.capture().removeListener(*this);
    // The model listens to the capture, which goes before the QObject children do.
    delete m_eventTreeModel;
    m_eventTreeModel = nullptr;
    delete m_taskTreeModel;
    m_taskTreeModel = nullptr;
}

void EditorContext::showNode(core::TreeNode* node)
{
    if (!node)
        return;
    // The selection changes before any signal goes out, so handlers of nodeShown and
    // imagesRequested already see node as the selected one.
    m_selection.makeSelected(node);
    m_shownNode = node;
    emit selectionChanged();
    emit nodeShown(node);
    emit imagesRequested(node);
    switchDragOff();
}

void EditorContext::startFromTo()
{
    core::startFromToSelection(m_state, m_selection);
    m_fromToStartedHere = true;
}

bool EditorContext::finishFromTo(core::TreeNode* underPointer)
{
    // Whether a from-to is pending is read from the program state, not from m_fromToStartedHere.
    if (!m_state.SelectFromTo)
        return false;
    core::finishFromToSelection(m_state, m_selection, underPointer);
    m_fromToStartedHere = false;
    emit selectionChanged();
    return true;
}

void EditorContext::forgetFromTo()
{
    // Only a start made through this context is dropped. A pending from-to that was not started
    // here stays as it is.
    if (!m_fromToStartedHere)
        return;
    m_state.SelectFromTo = false;
    m_state.SelectFromNode = nullptr;
    m_fromToStartedHere = false;
}

void EditorContext::reshowImages()
{
    core::TreeNode* selected = m_selection.selected();
    if (selected && selected->text() == "event") {
        emit imagesRequested(selected);
        switchDragOff();
    }
}

void EditorContext::switchDragOff()
{
    m_state.DragEnable = false;
    emit dragEnableSwitchedOff();
}

void EditorContext::eventTreeReset()
{
    m_selection.clear();
    m_shownNode = nullptr;
    forgetFromTo();
    // The selection, the shown node and the from-to start are dropped before treeReset goes out,
    // so no pane that receives it can reach an old node through this context.
    m_session.editHistoryCleared();
    m_undoStack.clear();
    emit treeReset();
}

void EditorContext::activityLineAdded(const std::string& line) { emit activityLineAppended(QString::fromLatin1(line)); }

void EditorContext::activityReset() { emit activityLinesReset(); }

void EditorContext::simulationLineAdded(const std::string& line)
{
    // Any other simulation line is ignored here.
    if (line == core::kSimulationClosingLine)
        emit simulationClosed();
}

void EditorContext::labelsChanged() { emit labelsUpdated(); }

void EditorContext::previewChanged() { emit previewUpdated(); }

void EditorContext::taskTreeReset() { retireTaskTreeCommands(m_undoStack); }

void EditorContext::modifiedChanged() { emit modifiedStateChanged(m_session.isModified()); }

} // namespace gestalo::ui

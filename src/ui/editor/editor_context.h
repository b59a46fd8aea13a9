#pragma once

// What the panes of one capture window share: the capture, the ordered event
// selection, a from-to selection started here, and the node whose fields and
// images are shown. Panes change it through these methods and follow it
// through its signals, so no pane needs to know another.

#include "core/capture/capture.h"
#include "core/editor/event_selection.h"
#include "core/session/capture_session.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <memory>

namespace gestalo::core {
struct ProgramState;
}

namespace gestalo::ui {

class EventTreeModel;
class TaskTreeModel;

class EditorContext final : public QObject, private core::CaptureListener {
    Q_OBJECT
public:
    // The session must outlive this.
    EditorContext(core::ProgramState& state, core::CaptureSession& session, QObject* parent = nullptr);
    ~EditorContext() override;

    core::CaptureSession& session() { return m_session; }
    core::Capture& capture() { return m_session.capture(); }
    core::BitmapList& bitmapList() { return m_session.bitmapList(); }
    core::ProgramState& state() { return m_state; }
    core::EventSelection& selection() { return m_selection; }
    const core::EventSelection& selection() const { return m_selection; }
    // The one model of the event tree; every view of it shares this one.
    EventTreeModel& eventTreeModel() { return *m_eventTreeModel; }
    // The one model of the task-model tree.
    TaskTreeModel& taskTreeModel() { return *m_taskTreeModel; }
    // Editing commands of this capture (flags, content, images, hot areas)
    // go here so that Ctrl+Z and Ctrl+Y undo and redo them. Cleared when the
    // tree is replaced, since commands point at its nodes.
    QUndoStack& undoStack() { return m_undoStack; }
    // The node whose fields are shown; nullptr before any is shown.
    core::TreeNode* shownNode() const { return m_shownNode; }

    // Makes node the selected one and shows its fields and images.
    void showNode(core::TreeNode* node);
    // Announces a selection changed through selection().
    void notifySelectionChanged() { emit selectionChanged(); }

    void startFromTo();
    // Completes a pending from-to selection at the node under the pointer;
    // false when none is pending.
    bool finishFromTo(core::TreeNode* underPointer);
    // Drops a pending from-to start that points into this capture's tree.
    void forgetFromTo();

    // The images of the selected event are to be shown again (another set of
    // images was chosen); a node that is no event has none.
    void reshowImages();
    // Asks for snapshot imageNumber in a zoom window (double click on an image).
    void requestZoom(int imageNumber) { emit zoomRequested(imageNumber); }

signals:
    void selectionChanged();
    // The fields of this node are to be shown.
    void nodeShown(core::TreeNode* node);
    // The before and after images of this node are to be shown.
    void imagesRequested(core::TreeNode* node);
    // Showing a node switched image dragging off.
    void dragEnableSwitchedOff();
    // Snapshot imageNumber is to be opened in a zoom window.
    void zoomRequested(int imageNumber);

    // The capture changed; the node pointers of the old tree are gone.
    void treeReset();
    void activityLineAppended(const QString& line);
    void activityLinesReset();
    void labelsUpdated();
    // "</simulation>" was appended: a recording's document is complete.
    void simulationClosed();
    void previewUpdated();
    // The capture became modified, or was saved.
    void modifiedStateChanged(bool modified);

private:
    void switchDragOff();

    QUndoStack m_undoStack;

    // core::CaptureListener
    void eventTreeReset() override;
    void activityLineAdded(const std::string& line) override;
    void activityReset() override;
    void simulationLineAdded(const std::string& line) override;
    void labelsChanged() override;
    void previewChanged() override;
    void taskTreeReset() override;
    void modifiedChanged() override;

    core::ProgramState& m_state;
    core::CaptureSession& m_session;
    core::EventSelection m_selection;
    core::TreeNode* m_shownNode = nullptr;
    bool m_fromToStartedHere = false;
    // Created before this listens to the capture, so that it has rebuilt
    // itself when the panes hear of a reset.
    EventTreeModel* m_eventTreeModel = nullptr;
    TaskTreeModel* m_taskTreeModel = nullptr;
};

} // namespace gestalo::ui

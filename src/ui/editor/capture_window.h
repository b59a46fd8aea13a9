#pragma once

// The capture window: one capture shown on two pages, "Capture info" (the
// metadata, preview, activity lines and chart) and "Edit" (task model, event
// tree with its navigation, the fields of the shown event, before and after
// images). It owns the capture and lives in a sub-window of the main
// window's document area. Decisions about the tree are core functions; this
// class shows their results and forwards the operator's actions.

#include "core/capture/capture.h"
#include "core/editor/event_selection.h"
#include "core/editor/event_tree_rules.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QTabWidget;
class QToolButton;
class QTreeView;

namespace gestalo::ui {

struct AppContext;
class CollapsibleBand;
class EventTreeModel;
class EventTreeView;

class CaptureWindow final : public QWidget, private core::CaptureListener {
    Q_OBJECT
public:
    // Deletes itself when closed.
    explicit CaptureWindow(AppContext& context, QWidget* parent = nullptr);
    ~CaptureWindow() override;

    core::Capture& capture() { return *m_capture; }
    const core::EventSelection& selection() const { return m_selection; }
    EventTreeModel& eventTreeModel() { return *m_eventTreeModel; }

    // Controls the other editor commands work with.
    QTabWidget* PageControl1() const { return m_pages; }
    QWidget* TabSheetEdit() const { return m_editPage; }
    EventTreeView* TreeViewEvents() const { return m_treeViewEvents; }
    QTreeView* TreeView1() const { return m_treeView1; }
    QLabel* LabelNumbering() const { return m_labelNumbering; }
    // The read-only text field of an event field; nullptr for a flag.
    QLineEdit* field(core::EventField field) const;
    // The flag box of a flag field; nullptr for a text field.
    QComboBox* flagBox(core::EventField field) const;
    QLabel* BeforeImage() const { return m_beforeImage; }
    QScrollArea* ScrollBox2() const { return m_scrollBox2; }
    QCheckBox* CheckBox1() const { return m_checkBox1; }
    QCheckBox* CheckBox2() const { return m_checkBox2; }
    QWidget* PanelSensitivity() const { return m_panelSensitivity; }
    QMenu* PopupMenuTreeView() const { return m_popupMenuTreeView; }
    // An item of the tree's popup menu by object name ("Delete1", "SelectSiblings", ...).
    QAction* popupAction(const QString& objectName) const;
    bool isEditPageShown() const;

    // A capture recorded here and not yet saved is lost when the window
    // closes; opened and saved ones are on disk.
    bool isSaved() const { return m_saved; }
    void setSaved(bool saved) { m_saved = saved; }
    bool hasUnsavedRecording() const { return !m_saved && m_capture->eventTree().hasChildren(); }
    // Asked before the window closes; false keeps it open.
    void setCloseGuard(std::function<bool(CaptureWindow&)> guard) { m_closeGuard = std::move(guard); }

    // Routines other parts of the program call on the active capture window.
    void FormActivate();
    // Selects and shows one node: the fields of an event node, then its images.
    void RefreshTreeViewNode(core::TreeNode* TVNode);
    // Recomputes the icons of the whole event tree.
    void UpDateTreeViewIcons();
    void updateNumbering();
    void UpDateXMLHeader();
    // Brings the "Edit" page to the front.
    void showEditPage();

    // Operator actions, public so that the main window and tests can drive them.
    void BitBtn1Click();
    void BitBtn2Click();
    void SelectSiblingsClick();
    void TreeViewEventsMouseDown(const QModelIndex& index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void TreeViewEventsMouseUp(const QModelIndex& index, Qt::MouseButton button);
    void LabelIDClick();
    void LabelNameClick();
    void LabelDescriptionClick();

signals:
    // The Edit page came to the front; the main window shows its Editor tool
    // bar and menu, enabling "Save Task Model" when the task tree has nodes.
    void editPageShown(bool taskTreeHasNodes);
    // The Edit page was left: hide the Editor tool bar, disable the menu.
    void editPageHidden();
    // Text for the first panel of the main window's status bar.
    void statusPanelTextRequested(const QString& text);
    // Showing a node switched image dragging off: release "Drag Enable".
    void dragEnableSwitchedOff();
    // The before and after images of this node are to be shown.
    void imagesRequested(core::TreeNode* node);
    void thumbnailDoubleClicked();
    // Sent from the close handler, after the snapshots were released.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Meta { Id, Name, Description };

    QWidget* createInfoPage();
    QWidget* createEditPage();
    QWidget* createFieldBands();
    QWidget* createAfterImages();
    void createPopupMenu();

    void FormShow();
    void FormClose();
    void CheckBox1Click(bool checked);
    void TabSheetEditShow();
    void TabSheetEditHide();
    void onFocusChanged(QWidget* old, QWidget* now);

    void openMetaEdit(Meta which);
    void commitMetaEdit(Meta which);
    QLabel* metaLabel(Meta which) const;
    QLineEdit* metaEdit(Meta which) const;

    void showLabels();
    void showActivity();
    void showPreview();
    void syncSelectionToView();
    void switchDragOff();
    // Drops a pending from-to start that points into this window's tree.
    void forgetFromToNode();
    // Previous or next among the selected event's siblings.
    void step(core::Direction direction);

    // core::CaptureListener
    void eventTreeReset() override;
    void activityLineAdded(const std::string& line) override;
    void activityReset() override;
    void labelsChanged() override;
    void previewChanged() override;

    AppContext& m_context;
    std::unique_ptr<core::Capture> m_capture;
    core::EventSelection m_selection;
    bool m_fromToStartedHere = false;
    bool m_saved = false;
    std::function<bool(CaptureWindow&)> m_closeGuard;
    QLineEdit* m_openMetaEdit = nullptr;

    QTabWidget* m_pages = nullptr;
    QWidget* m_infoPage = nullptr;
    QWidget* m_editPage = nullptr;
    bool m_editPageShown = false;

    // "Capture info"
    QFrame* m_scrollBoxImagePreview = nullptr;
    QLabel* m_image1 = nullptr;
    QFrame* m_panelThumbnail = nullptr;
    QLabel* m_imageThumbnail = nullptr;
    QGroupBox* m_metadataGroup = nullptr;
    QLabel* m_labelID = nullptr;
    QLabel* m_labelName = nullptr;
    QLabel* m_labelFilepath = nullptr;
    QLabel* m_labelDateTime = nullptr;
    QLabel* m_labelLength = nullptr;
    QLabel* m_labelCaptureArea = nullptr;
    QLabel* m_labelResolution = nullptr;
    QLabel* m_labelDescription = nullptr;
    QLineEdit* m_editID = nullptr;
    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editDescription = nullptr;
    QPlainTextEdit* m_memoActivity = nullptr;
    QFrame* m_chart1 = nullptr;
    QLabel* m_chartTitle = nullptr;

    // "Edit"
    QTreeView* m_treeView1 = nullptr;
    EventTreeView* m_treeViewEvents = nullptr;
    EventTreeModel* m_eventTreeModel = nullptr;
    QToolButton* m_bitBtn1 = nullptr;
    QToolButton* m_bitBtn2 = nullptr;
    QLabel* m_labelNumbering = nullptr;
    std::map<core::EventField, QLineEdit*> m_fields;
    std::map<core::EventField, QComboBox*> m_flagBoxes;
    CollapsibleBand* m_bandEventInfo = nullptr;
    QScrollArea* m_scrollBox1 = nullptr;
    QLabel* m_beforeImage = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    QWidget* m_panelSensitivity = nullptr;
    QSlider* m_trackBarSmartSearchSensitivity = nullptr;
    QCheckBox* m_checkBox2 = nullptr;
    QScrollArea* m_scrollBox2 = nullptr;
    QLabel* m_image2 = nullptr;
    QPushButton* m_bitBtnLoadTaskModel = nullptr;
    QPushButton* m_buttonSaveTree = nullptr;
    QMenu* m_popupMenuTreeView = nullptr;
};

} // namespace gestalo::ui

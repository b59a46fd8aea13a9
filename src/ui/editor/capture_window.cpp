#include "ui/editor/capture_window.h"

#include "core/capture/snapshot_list.h"
#include "core/editor/tree_node.h"
#include "core/shell/program_state.h"
#include "platform/screen_grabber.h"
#include "ui/editor/collapsible_band.h"
#include "ui/editor/event_tree_model.h"
#include "ui/editor/event_tree_view.h"
#include "ui/editor/frame_image.h"
#include "ui/editor/task_tree_model.h"
#include "ui/shell/app_context.h"
#include "ui/storage/path_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace gestalo::ui {

namespace {

constexpr int kShownHeight = 448;
constexpr int kMinimumAreaSize = 100;

QLabel* boldCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QGroupBox* group(const QString& title, const QString& objectName)
{
    auto* box = new QGroupBox(title);
    box->setObjectName(objectName);
    return box;
}

QSplitter* splitter(Qt::Orientation orientation, const QString& objectName)
{
    auto* s = new QSplitter(orientation);
    s->setObjectName(objectName);
    s->setChildrenCollapsible(false);
    return s;
}

void keepMinimumArea(QSplitter* s)
{
    for (int i = 0; i < s->count(); ++i)
        s->widget(i)->setMinimumSize(kMinimumAreaSize, kMinimumAreaSize);
}

} // namespace

CaptureWindow::CaptureWindow(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_capture(std::make_unique<core::Capture>())
{
    setObjectName("FormThumb");
    setWindowTitle("Capture:");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1168, 858);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName("PageControl1");
    m_infoPage = createInfoPage();
    m_editPage = createEditPage();
    m_pages->addTab(m_infoPage, "Capture info");
    m_pages->addTab(m_editPage, "Edit");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    connect(m_pages, &QTabWidget::currentChanged, this, [this](int) {
        if (m_pages->currentWidget() == m_editPage)
            TabSheetEditShow();
        else
            TabSheetEditHide();
    });
    connect(qApp, &QApplication::focusChanged, this, &CaptureWindow::onFocusChanged);

    m_capture->addListener(*this);
    showLabels();
    updateNumbering();
}

CaptureWindow::~CaptureWindow()
{
    forgetFromToNode();
    m_capture->removeListener(*this);
    // The model listens to the capture, which goes before the child widgets do.
    m_treeViewEvents->setModel(nullptr);
    delete m_eventTreeModel;
    m_eventTreeModel = nullptr;
}

// ---- Page "Capture info" --------------------------------------------------

QWidget* CaptureWindow::createInfoPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabSheetInfo");

    m_panelThumbnail = new QFrame;
    m_panelThumbnail->setObjectName("PanelThumbnail");
    m_panelThumbnail->setFixedSize(128, 108);
    m_panelThumbnail->setAutoFillBackground(true);
    QPalette yellow = m_panelThumbnail->palette();
    yellow.setColor(QPalette::Window, QColor(0xff, 0xff, 0x00));
    m_panelThumbnail->setPalette(yellow);
    m_imageThumbnail = new QLabel(m_panelThumbnail);
    m_imageThumbnail->setObjectName("ImageThumbnail");
    m_imageThumbnail->setGeometry(4, 4, 120, 100);
    m_imageThumbnail->setScaledContents(true);
    m_imageThumbnail->setCursor(Qt::PointingHandCursor);
    m_imageThumbnail->installEventFilter(this);

    m_metadataGroup = group("Project metadata", "GroupBoxMetadata");
    auto* grid = new QGridLayout(m_metadataGroup);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    const int valueHeight = QLineEdit().sizeHint().height();
    auto addValue = [&](const QString& caption, const QString& name, int row, int column) {
        auto* value = new QLabel(m_metadataGroup);
        value->setObjectName(name);
        value->setMinimumHeight(valueHeight);
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        value->setTextInteractionFlags(Qt::NoTextInteraction);
        grid->addWidget(boldCaption(caption, m_metadataGroup), row, column * 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, column * 2 + 1);
        return value;
    };
    m_labelID = addValue("ID:", "LabelID", 0, 0);
    m_labelName = addValue("Name:", "LabelName", 1, 0);
    m_labelFilepath = addValue("Path:", "LabelFilepath", 2, 0);
    m_labelDateTime = addValue("Date/Time:", "LabelDateTime", 3, 0);
    m_labelLength = addValue("Events:", "LabelLength", 0, 1);
    m_labelCaptureArea = addValue("Capture area:", "LabelCaptureArea", 1, 1);
    m_labelResolution = addValue("Captured at:", "LabelResolution", 2, 1);
    m_labelDescription = addValue("Description:", "LabelDescription", 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);

    for (QLabel* editable : { m_labelID, m_labelName }) {
        QFont underlined = editable->font();
        underlined.setUnderline(true);
        editable->setFont(underlined);
    }
    m_labelDescription->setAutoFillBackground(true);
    QPalette green = m_labelDescription->palette();
    green.setColor(QPalette::Window, QColor(0xcc, 0xff, 0xcc));
    m_labelDescription->setPalette(green);

    auto makeEdit = [this](const QString& name) {
        auto* edit = new QLineEdit(m_metadataGroup);
        edit->setObjectName(name);
        edit->hide();
        edit->installEventFilter(this);
        return edit;
    };
    m_editID = makeEdit("EditID");
    m_editName = makeEdit("EditName");
    m_editDescription = makeEdit("EditDescription");
    for (Meta which : { Meta::Id, Meta::Name, Meta::Description }) {
        metaLabel(which)->setCursor(Qt::PointingHandCursor);
        metaLabel(which)->installEventFilter(this);
        connect(metaEdit(which), &QLineEdit::returnPressed, this, [this, which] { commitMetaEdit(which); });
    }

    m_scrollBoxImagePreview = new QFrame;
    m_scrollBoxImagePreview->setObjectName("ScrollBoxImagePreview");
    m_scrollBoxImagePreview->setFrameShape(QFrame::StyledPanel);
    m_scrollBoxImagePreview->setCursor(Qt::SizeAllCursor);
    m_scrollBoxImagePreview->setMinimumSize(kMinimumAreaSize, kMinimumAreaSize);
    m_image1 = new QLabel(m_scrollBoxImagePreview);
    m_image1->setObjectName("Image1");
    m_image1->setCursor(Qt::SizeAllCursor);
    m_image1->installEventFilter(this);

    auto* activityGroup = group("User Input description", "GroupBoxActivity");
    m_memoActivity = new QPlainTextEdit;
    m_memoActivity->setObjectName("MemoActivity");
    m_memoActivity->setReadOnly(true);
    m_memoActivity->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memoActivity->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memoActivity->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* activityLayout = new QVBoxLayout(activityGroup);
    activityLayout->addWidget(m_memoActivity);

    m_chart1 = new QFrame;
    m_chart1->setObjectName("Chart1");
    m_chart1->setFrameShape(QFrame::StyledPanel);
    m_chart1->setMinimumHeight(kMinimumAreaSize);
    m_chartTitle = new QLabel;
    m_chartTitle->setObjectName("Chart1Title");
    m_chartTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* chartLayout = new QVBoxLayout(m_chart1);
    chartLayout->addWidget(m_chartTitle);

    auto* top = new QHBoxLayout;
    top->addWidget(m_panelThumbnail, 0, Qt::AlignTop);
    top->addWidget(m_metadataGroup, 1);

    auto* middle = splitter(Qt::Horizontal, "SplitterInfo");
    middle->addWidget(m_scrollBoxImagePreview);
    middle->addWidget(activityGroup);
    keepMinimumArea(middle);
    middle->setStretchFactor(0, 3);
    middle->setStretchFactor(1, 2);

    auto* vertical = splitter(Qt::Vertical, "SplitterInfoChart");
    vertical->addWidget(middle);
    vertical->addWidget(m_chart1);
    keepMinimumArea(vertical);
    vertical->setStretchFactor(0, 1);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(vertical, 1);
    return page;
}

// ---- Page "Edit" -----------------------------------------------------------

QWidget* CaptureWindow::createEditPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabSheetEdit");

    auto* taskGroup = group("Task Model (Scenario)", "GroupBoxTaskModel");
    m_treeView1 = new QTreeView;
    m_treeView1->setObjectName("TreeView1");
    m_treeView1->setHeaderHidden(true);
    m_treeView1->setIndentation(67);
    m_treeView1->setModel(new TaskTreeModel(*m_capture, m_treeView1));
    m_bitBtnLoadTaskModel = new QPushButton("Load task model");
    m_bitBtnLoadTaskModel->setObjectName("BitBtnLoadTaskModel");
    m_bitBtnLoadTaskModel->hide();
    m_buttonSaveTree = new QPushButton("Save tree");
    m_buttonSaveTree->setObjectName("ButtonSaveTree");
    m_buttonSaveTree->hide();
    auto* taskLayout = new QVBoxLayout(taskGroup);
    taskLayout->addWidget(m_treeView1);
    taskLayout->addWidget(m_bitBtnLoadTaskModel);
    taskLayout->addWidget(m_buttonSaveTree);

    // Event tree and navigation.
    m_treeViewEvents = new EventTreeView;
    m_treeViewEvents->setObjectName("TreeViewEvents");
    m_eventTreeModel = new EventTreeModel(*m_capture, this);
    m_treeViewEvents->setModel(m_eventTreeModel);
    connect(m_treeViewEvents, &EventTreeView::pressed, this, &CaptureWindow::TreeViewEventsMouseDown);
    connect(m_treeViewEvents, &EventTreeView::released, this, &CaptureWindow::TreeViewEventsMouseUp);
    // A row reached by the keyboard is shown as a click on it shows it.
    connect(m_treeViewEvents, &EventTreeView::keyboardMoved, this, [this](const QModelIndex& index) {
        if (core::TreeNode* node = m_eventTreeModel->nodeAt(index)) {
            m_selection.selectOnly(node);
            RefreshTreeViewNode(node);
        }
        updateNumbering();
    });
    createPopupMenu();
    connect(m_treeViewEvents, &EventTreeView::contextMenuWanted, this,
        [this](const QPoint& at) { m_popupMenuTreeView->popup(at); });

    auto* navigation = group("Navigation", "GroupBoxNavigation");
    m_bitBtn1 = new QToolButton;
    m_bitBtn1->setObjectName("BitBtn1");
    m_bitBtn1->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    m_bitBtn1->setToolTip("Previous");
    m_bitBtn2 = new QToolButton;
    m_bitBtn2->setObjectName("BitBtn2");
    m_bitBtn2->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_bitBtn2->setToolTip("Next");
    m_labelNumbering = new QLabel("/");
    m_labelNumbering->setObjectName("LabelNumbering");
    m_labelNumbering->setAlignment(Qt::AlignCenter);
    auto* navigationLayout = new QHBoxLayout(navigation);
    navigationLayout->addWidget(m_bitBtn1);
    navigationLayout->addWidget(m_labelNumbering, 1);
    navigationLayout->addWidget(m_bitBtn2);
    connect(m_bitBtn1, &QToolButton::clicked, this, &CaptureWindow::BitBtn1Click);
    connect(m_bitBtn2, &QToolButton::clicked, this, &CaptureWindow::BitBtn2Click);

    auto* treeColumn = new QWidget;
    auto* treeColumnLayout = new QVBoxLayout(treeColumn);
    treeColumnLayout->setContentsMargins(0, 0, 0, 0);
    treeColumnLayout->addWidget(m_treeViewEvents, 1);
    treeColumnLayout->addWidget(navigation);

    auto* bandsScroll = new QScrollArea;
    bandsScroll->setObjectName("ScrollBoxBands");
    bandsScroll->setWidgetResizable(true);
    bandsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bandsScroll->setWidget(createFieldBands());

    auto* userGroup = group("User Activity", "GroupBoxUserActivity");
    auto* userSplit = splitter(Qt::Horizontal, "SplitterUserActivity");
    userSplit->addWidget(treeColumn);
    userSplit->addWidget(bandsScroll);
    keepMinimumArea(userSplit);
    userSplit->setSizes({ 300, 230 });
    auto* userLayout = new QVBoxLayout(userGroup);
    userLayout->addWidget(userSplit);

    // Before image.
    auto* beforeGroup = group("Before image", "GroupBoxBeforeImage");
    m_scrollBox1 = new QScrollArea;
    m_scrollBox1->setObjectName("ScrollBox1");
    auto* beforeCanvas = new QWidget;
    beforeCanvas->setFixedSize(342, 262);
    m_beforeImage = new QLabel(beforeCanvas);
    m_beforeImage->setObjectName("BeforeImage");
    m_beforeImage->setGeometry(1, 1, 340, 260);
    m_beforeImage->setScaledContents(true);
    m_beforeImage->setCursor(Qt::PointingHandCursor);
    m_scrollBox1->setWidget(beforeCanvas);
    auto* beforeLayout = new QVBoxLayout(beforeGroup);
    beforeLayout->addWidget(m_scrollBox1);

    auto* upper = splitter(Qt::Horizontal, "SplitterEdit");
    upper->addWidget(taskGroup);
    upper->addWidget(userGroup);
    upper->addWidget(beforeGroup);
    keepMinimumArea(upper);
    upper->setSizes({ 240, 540, 370 });

    auto* vertical = splitter(Qt::Vertical, "SplitterEditImages");
    vertical->addWidget(upper);
    vertical->addWidget(createAfterImages());
    keepMinimumArea(vertical);
    vertical->setStretchFactor(0, 1);
    vertical->setSizes({ 560, 300 });

    // The template whose drag start every draggable picture shares.
    m_image2 = new QLabel(page);
    m_image2->setObjectName("Image2");
    m_image2->setFixedSize(25, 25);
    m_image2->hide();

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(vertical);
    return page;
}

QWidget* CaptureWindow::createFieldBands()
{
    using F = core::EventField;
    auto* bands = new QWidget;
    auto* layout = new QVBoxLayout(bands);
    layout->setContentsMargins(2, 2, 2, 2);

    auto addText = [this](QFormLayout* form, const QString& caption, const QString& name, F f) {
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        // Read-only still lets the operator select and copy.
        edit->setReadOnly(true);
        form->addRow(caption, edit);
        m_fields[f] = edit;
    };
    auto band = [layout](const QString& title, const QString& name) {
        auto* content = new QWidget;
        auto* form = new QFormLayout(content);
        form->setContentsMargins(4, 0, 4, 4);
        auto* b = new CollapsibleBand(title, content);
        b->setObjectName(name);
        layout->addWidget(b);
        return std::make_pair(b, form);
    };

    auto [images, imagesForm] = band("Images", "BandImages");
    addText(imagesForm, "Before:", "JvEditBefore", F::Before);
    addText(imagesForm, "After:", "JvEditAfter", F::After);
    addText(imagesForm, "Description", "JvEditDescription", F::Description);
    // Editable once the description command is wired to it.
    m_fields[F::Description]->setReadOnly(true);

    auto [flags, flagsForm] = band("Flags", "BandFlags");
    struct FlagBox {
        F field;
        const char* name;
        QStringList items;
    };
    const FlagBox boxes[] = {
        { F::Immersive, "JvImageComboBoxImmersive", { "Non Immersive (Desktop)", "Immersive" } },
        { F::Fail, "JvImageComboBoxFail", { "Soft Fail", "Hard Fail" } },
        { F::Text, "JvImageComboBoxText", { "Not a text entry", "Text entry", "Text entry complete" } },
        { F::Valid, "JvImageComboBoxValid", { "Non valid", "Valid" } },
    };
    for (const FlagBox& b : boxes) {
        auto* combo = new QComboBox;
        combo->setObjectName(b.name);
        combo->addItems(b.items);
        combo->setCurrentIndex(0);
        // Shows the flags only until the flag commands are wired to the boxes.
        combo->setEnabled(false);
        flagsForm->addRow(combo);
        m_flagBoxes[b.field] = combo;
    }

    auto [hotArea, hotAreaForm] = band("Hot Area", "BandHotArea");
    addText(hotAreaForm, "X1:", "JvEditX1", F::X1);
    addText(hotAreaForm, "Y1:", "JvEditY1", F::Y1);
    addText(hotAreaForm, "X2:", "JvEditX2", F::X2);
    addText(hotAreaForm, "Y2:", "JvEditY2", F::Y2);

    auto [eventInfo, eventInfoForm] = band("Event info", "BandEventInfo");
    eventInfoForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    addText(eventInfoForm, "ID:", "JvEditID", F::Id);
    addText(eventInfoForm, "Type:", "JvEditType", F::Type);
    addText(eventInfoForm, "Time", "JvEditTime", F::Time);
    addText(eventInfoForm, "Key pressed (-1 for no key)", "JvEditKey", F::Key);
    addText(eventInfoForm, "X of event", "JvEditX", F::X);
    addText(eventInfoForm, "Y of event", "JvEditY", F::Y);
    m_bandEventInfo = eventInfo;
    m_bandEventInfo->setExpanded(false);

    layout->addStretch(1);
    return bands;
}

QWidget* CaptureWindow::createAfterImages()
{
    auto* afterGroup = group("After images", "GroupBoxAfterImages");

    m_checkBox1 = new QCheckBox("Show all images from current point to the end");
    m_checkBox1->setObjectName("CheckBox1");
    connect(m_checkBox1, &QCheckBox::toggled, this, &CaptureWindow::CheckBox1Click);

    m_panelSensitivity = new QWidget;
    m_panelSensitivity->setObjectName("PanelSensitivity");
    m_trackBarSmartSearchSensitivity = new QSlider(Qt::Horizontal);
    m_trackBarSmartSearchSensitivity->setObjectName("TrackBarSmartSearchSensitivity");
    m_trackBarSmartSearchSensitivity->setRange(0, 10);
    m_trackBarSmartSearchSensitivity->setValue(6);
    m_trackBarSmartSearchSensitivity->setTickInterval(1);
    m_trackBarSmartSearchSensitivity->setSingleStep(1);
    m_trackBarSmartSearchSensitivity->setTickPosition(QSlider::TicksBelow);
    m_trackBarSmartSearchSensitivity->setMinimumWidth(120);
    connect(m_trackBarSmartSearchSensitivity, &QSlider::valueChanged, this,
        [this](int position) { m_context.state.SmartSearchSensitivity = position / 10.0; });
    m_checkBox2 = new QCheckBox("Aply Smart Image Search");
    m_checkBox2->setObjectName("CheckBox2");
    auto* sensitivityLayout = new QHBoxLayout(m_panelSensitivity);
    sensitivityLayout->setContentsMargins(0, 0, 0, 0);
    sensitivityLayout->addWidget(new QLabel("More sensitive ->"));
    sensitivityLayout->addWidget(m_trackBarSmartSearchSensitivity);
    sensitivityLayout->addWidget(new QLabel("<- Less sensitive"));
    sensitivityLayout->addWidget(m_checkBox2);
    m_panelSensitivity->hide();

    auto* strip = new QHBoxLayout;
    strip->addWidget(m_checkBox1);
    strip->addSpacing(16);
    strip->addWidget(m_panelSensitivity);
    strip->addStretch(1);

    m_scrollBox2 = new QScrollArea;
    m_scrollBox2->setObjectName("ScrollBox2");
    m_scrollBox2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBox2->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* stripCanvas = new QWidget;
    stripCanvas->setObjectName("ScrollBox2Canvas");
    stripCanvas->resize(0, 262);
    m_scrollBox2->setWidget(stripCanvas);

    auto* layout = new QVBoxLayout(afterGroup);
    layout->addLayout(strip);
    layout->addWidget(m_scrollBox2, 1);
    return afterGroup;
}

void CaptureWindow::createPopupMenu()
{
    m_popupMenuTreeView = new QMenu(this);
    m_popupMenuTreeView->setObjectName("PopupMenuTreeView");
    auto item = [](QMenu* menu, const QString& name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        // Enabled by whoever connects the command.
        a->setEnabled(false);
        return a;
    };
    item(m_popupMenuTreeView, "Delete1", "Clear contents");
    item(m_popupMenuTreeView, "SetContent1", "Set  Content");
    QMenu* flags = m_popupMenuTreeView->addMenu("Flags");
    flags->setObjectName("Flags1");
    QMenu* text = flags->addMenu("Text");
    item(text, "MarkasTextInput1", "Mark as Text Input");
    item(text, "UnmarkasTextInput1", "Unmark as Text Input");
    item(text, "MarkasTextComplete1", "Mark as Text Complete");
    QMenu* fail = flags->addMenu("Fail Type");
    item(fail, "MarkasSoftFail1", "Mark as Soft Fail");
    item(fail, "MarkasHardFail1", "Mark as Hard Fail");
    QMenu* immersion = flags->addMenu("Immersion");
    item(immersion, "MarkasImmersive1", "Mark as Immersive");
    item(immersion, "MarkasnonImmersive1", "Mark as non Immersive");
    QMenu* validation = flags->addMenu("Validation");
    item(validation, "Valid1", "Valid");
    item(validation, "Nonvalid1", "Non valid");
    QAction* fromTo = item(m_popupMenuTreeView, "SelectSiblings", "Select From-To");
    fromTo->setEnabled(true);
    connect(fromTo, &QAction::triggered, this, &CaptureWindow::SelectSiblingsClick);
}

QAction* CaptureWindow::popupAction(const QString& objectName) const
{
    return m_popupMenuTreeView->findChild<QAction*>(objectName);
}

QLineEdit* CaptureWindow::field(core::EventField f) const
{
    const auto it = m_fields.find(f);
    return it == m_fields.end() ? nullptr : it->second;
}

QComboBox* CaptureWindow::flagBox(core::EventField f) const
{
    const auto it = m_flagBoxes.find(f);
    return it == m_flagBoxes.end() ? nullptr : it->second;
}

// ---- Window lifecycle ------------------------------------------------------

void CaptureWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void CaptureWindow::FormShow()
{
    // Inside the document area the sub-window is what has a height.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (!frame->isMaximized())
        frame->resize(frame->width(), kShownHeight);
    m_checkBox1->setChecked(m_context.state.ShowAllToTheEnd);
}

void CaptureWindow::FormActivate()
{
    emit statusPanelTextRequested(m_labelName->text());
    m_chartTitle->setText("User Activity");
}

void CaptureWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeGuard && !m_closeGuard(*this)) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void CaptureWindow::FormClose()
{
    m_context.bitmapList.clear();
    m_capture->taskTree().clearChildren();
    m_capture->notifyTaskTreeReset();
    forgetFromToNode();
    emit closed();
}

bool CaptureWindow::isEditPageShown() const { return m_pages->currentWidget() == m_editPage; }

void CaptureWindow::showEditPage() { m_pages->setCurrentWidget(m_editPage); }

void CaptureWindow::TabSheetEditShow()
{
    m_editPageShown = true;
    emit editPageShown(m_capture->taskTree().hasChildren());
}

void CaptureWindow::TabSheetEditHide()
{
    m_editPageShown = false;
    emit editPageHidden();
}

void CaptureWindow::onFocusChanged(QWidget* old, QWidget* now)
{
    // Focus leaving the Edit page for another control of this window.
    if (!old || !now || !m_editPage->isAncestorOf(old) || m_editPage->isAncestorOf(now) || !isAncestorOf(now))
        return;
    m_editPageShown = false;
    emit editPageHidden();
}

void CaptureWindow::CheckBox1Click(bool checked)
{
    m_context.state.ShowAllToTheEnd = checked;
    m_panelSensitivity->setVisible(checked);
    core::TreeNode* selected = m_selection.selected();
    if (selected && selected->text() == "event") {
        emit imagesRequested(selected);
        switchDragOff();
    }
}

void CaptureWindow::switchDragOff()
{
    m_context.state.DragEnable = false;
    emit dragEnableSwitchedOff();
}

// ---- Event tree ------------------------------------------------------------

void CaptureWindow::syncSelectionToView()
{
    QItemSelection selection;
    for (core::TreeNode* node : m_selection.nodes()) {
        const QModelIndex index = m_eventTreeModel->indexOf(node);
        selection.select(index, index);
    }
    QItemSelectionModel* model = m_treeViewEvents->selectionModel();
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    model->setCurrentIndex(m_eventTreeModel->indexOf(m_selection.selected()), QItemSelectionModel::NoUpdate);
}

void CaptureWindow::RefreshTreeViewNode(core::TreeNode* TVNode)
{
    if (!TVNode)
        return;
    m_selection.makeSelected(TVNode);
    syncSelectionToView();
    m_treeViewEvents->scrollTo(m_eventTreeModel->indexOf(TVNode));

    for (const auto& [f, value] : core::eventFieldValues(*TVNode)) {
        if (QComboBox* box = flagBox(f)) {
            // A value that is no item index leaves the box without an item.
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(core::flagItemIndex(value));
        } else if (QLineEdit* edit = field(f)) {
            edit->setText(QString::fromLatin1(value));
            edit->setCursorPosition(0);
        }
    }
    emit imagesRequested(TVNode);
    switchDragOff();
}

void CaptureWindow::UpDateTreeViewIcons()
{
    core::UpDateTreeViewIcons(m_capture->eventTree());
    m_eventTreeModel->iconsChanged();
}

void CaptureWindow::updateNumbering()
{
    m_labelNumbering->setText(QString::fromLatin1(core::numberingText(m_selection.selected(), m_capture->eventTree())));
}

void CaptureWindow::TreeViewEventsMouseDown(
    const QModelIndex& index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (core::TreeNode* node = m_eventTreeModel->nodeAt(index)) {
        if (button == Qt::LeftButton && (modifiers & Qt::ControlModifier))
            m_selection.addSibling(node);
        else if (button == Qt::LeftButton)
            m_selection.selectOnly(node);
        RefreshTreeViewNode(node);
    }
    updateNumbering();
}

void CaptureWindow::TreeViewEventsMouseUp(const QModelIndex& index, Qt::MouseButton)
{
    if (!m_context.state.SelectFromTo)
        return;
    core::finishFromToSelection(m_context.state, m_selection, m_eventTreeModel->nodeAt(index));
    m_fromToStartedHere = false;
    syncSelectionToView();
}

void CaptureWindow::SelectSiblingsClick()
{
    core::startFromToSelection(m_context.state, m_selection);
    m_fromToStartedHere = true;
}

void CaptureWindow::forgetFromToNode()
{
    if (!m_fromToStartedHere)
        return;
    m_context.state.SelectFromTo = false;
    m_context.state.SelectFromNode = nullptr;
    m_fromToStartedHere = false;
}

void CaptureWindow::BitBtn1Click() { step(core::Direction::Previous); }

void CaptureWindow::BitBtn2Click() { step(core::Direction::Next); }

void CaptureWindow::step(core::Direction direction)
{
    const core::NavigationStep step = core::navigate(m_capture->eventTree(), m_selection.selected(), direction);
    if (step.moved) {
        m_selection.selectOnly(step.selected);
        m_treeViewEvents->setFocus();
        RefreshTreeViewNode(step.selected);
    } else if (step.selected != m_selection.selected()) {
        m_selection.selectOnly(step.selected);
        syncSelectionToView();
    }
    updateNumbering();
}

// ---- Metadata --------------------------------------------------------------

QLabel* CaptureWindow::metaLabel(Meta which) const
{
    switch (which) {
    case Meta::Id:
        return m_labelID;
    case Meta::Name:
        return m_labelName;
    case Meta::Description:
        break;
    }
    return m_labelDescription;
}

QLineEdit* CaptureWindow::metaEdit(Meta which) const
{
    switch (which) {
    case Meta::Id:
        return m_editID;
    case Meta::Name:
        return m_editName;
    case Meta::Description:
        break;
    }
    return m_editDescription;
}

void CaptureWindow::LabelIDClick()
{
    openMetaEdit(Meta::Id);
    setWindowTitle(m_labelID->text());
}

void CaptureWindow::LabelNameClick() { openMetaEdit(Meta::Name); }

void CaptureWindow::LabelDescriptionClick() { openMetaEdit(Meta::Description); }

void CaptureWindow::openMetaEdit(Meta which)
{
    QLabel* label = metaLabel(which);
    QLineEdit* edit = metaEdit(which);
    if (m_openMetaEdit && m_openMetaEdit != edit)
        m_openMetaEdit->clearFocus();
    edit->setText(label->text());
    edit->setGeometry(label->geometry());
    edit->raise();
    edit->show();
    edit->setFocus();
    edit->selectAll();
    m_openMetaEdit = edit;
}

void CaptureWindow::commitMetaEdit(Meta which)
{
    QLineEdit* edit = metaEdit(which);
    // Hiding the edit takes its focus away, which would commit a second time.
    if (m_openMetaEdit != edit)
        return;
    m_openMetaEdit = nullptr;
    const std::string text = edit->text().toLatin1().toStdString();
    switch (which) {
    case Meta::Id:
        m_capture->LabelID = text;
        break;
    case Meta::Name:
        m_capture->LabelName = text;
        break;
    case Meta::Description:
        m_capture->LabelDescription = text;
        break;
    }
    edit->hide();
    m_capture->notifyLabelsChanged();
    UpDateXMLHeader();
    if (which == Meta::Name)
        emit statusPanelTextRequested(m_labelName->text());
}

void CaptureWindow::UpDateXMLHeader()
{
    const platform::Size screen = m_context.grabber.screenSize();
    core::UpDateXMLHeader(*m_capture, m_context.state, screen.width, screen.height);
}

bool CaptureWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == m_labelID) {
            LabelIDClick();
            return true;
        }
        if (watched == m_labelName) {
            LabelNameClick();
            return true;
        }
        if (watched == m_labelDescription) {
            LabelDescriptionClick();
            return true;
        }
        if (watched == m_image1 && mouse->button() == Qt::LeftButton) {
            m_context.state.SX = mouse->position().toPoint().x();
            m_context.state.SY = mouse->position().toPoint().y();
            m_context.state.MousePreviewDown = true;
            return true;
        }
    } else if (type == QEvent::MouseMove && watched == m_image1) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_context.state.MousePreviewDown && (mouse->buttons() & Qt::LeftButton)) {
            const QPoint at = mouse->position().toPoint();
            m_image1->move(m_image1->x() + at.x() - m_context.state.SX, m_image1->y() + at.y() - m_context.state.SY);
        }
        return true;
    } else if (type == QEvent::MouseButtonRelease && watched == m_image1) {
        m_context.state.MousePreviewDown = false;
        return true;
    } else if (type == QEvent::MouseButtonDblClick && watched == m_imageThumbnail) {
        emit thumbnailDoubleClicked();
        return true;
    } else if (type == QEvent::FocusOut) {
        for (Meta which : { Meta::Id, Meta::Name, Meta::Description }) {
            if (watched == metaEdit(which))
                commitMetaEdit(which);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Following the capture -------------------------------------------------

void CaptureWindow::showLabels()
{
    const std::pair<QLabel*, const std::string*> labels[] = {
        { m_labelID, &m_capture->LabelID },
        { m_labelName, &m_capture->LabelName },
        { m_labelFilepath, &m_capture->LabelFilepath },
        { m_labelDateTime, &m_capture->LabelDateTime },
        { m_labelLength, &m_capture->LabelLength },
        { m_labelCaptureArea, &m_capture->LabelCaptureArea },
        { m_labelResolution, &m_capture->LabelResolution },
        { m_labelDescription, &m_capture->LabelDescription },
    };
    for (const auto& [label, text] : labels) {
        // The path is the file system's; the other labels come from the files.
        label->setText(label == m_labelFilepath ? pathText(*text) : QString::fromLatin1(*text));
        label->setToolTip(label->text());
    }
}

void CaptureWindow::showActivity()
{
    QString text;
    for (const std::string& line : m_capture->MemoActivity()) {
        if (!text.isEmpty())
            text += '\n';
        text += QString::fromLatin1(line);
    }
    m_memoActivity->setPlainText(text);
}

void CaptureWindow::showPreview()
{
    const QImage image = frameToImage(m_capture->preview());
    const QPixmap pixmap = QPixmap::fromImage(image);
    m_image1->setPixmap(pixmap);
    m_image1->resize(pixmap.size());
    m_image1->move(0, 0);
    m_imageThumbnail->setPixmap(image.isNull()
            ? QPixmap()
            : QPixmap::fromImage(image.scaled(120, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void CaptureWindow::eventTreeReset()
{
    // The nodes the selection pointed to may be gone.
    m_selection.clear();
    forgetFromToNode();
    updateNumbering();
}

void CaptureWindow::activityLineAdded(const std::string& line)
{
    m_memoActivity->appendPlainText(QString::fromLatin1(line));
}

void CaptureWindow::activityReset() { showActivity(); }

void CaptureWindow::labelsChanged() { showLabels(); }

void CaptureWindow::previewChanged() { showPreview(); }

} // namespace gestalo::ui

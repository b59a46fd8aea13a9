#include "ui/shell/main_window.h"

#include "core/session/capture_session.h"

#include "ui/capture/recovery_offer.h"

#include "core/base/error.h"
#include "core/base/program_state.h"
#include "core/capture/journal_recorder.h"
#include "core/capture/joystick_capture.h"
#include "core/capture/self_capture.h"
#include "core/shell/shortcut_dispatch.h"
#include "core/storage/memory_usage.h"
#include "platform/pointer_confiner.h"
#include "platform/system_info.h"
#include "platform/user_dialogs.h"
#include "ui/capture/capture_area_form.h"
#include "ui/capture/joystick_poller.h"
#include "ui/capture/self_capture_filter.h"
#include "ui/capture/tray_icon.h"
#include "ui/common/app_context.h"
#include "ui/common/warning_dialog.h"
#include "ui/editor/hot_area_commands.h"
#include "ui/shell/about_box.h"
#include "ui/shell/client_connect_window.h"
#include "ui/shell/document_opener.h"
#include "ui/visual/storyboard_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace gestalo::ui {

namespace {

constexpr const char* kShortcutProperty = "gestaloShortcut";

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

MainWindow::MainWindow(AppContext& context, platform::SystemInfo& systemInfo, QWidget* parent)
    : QMainWindow(parent)
    , m_context(context)
    , m_systemInfo(systemInfo)
{
    setObjectName("Form1");
    setWindowTitle("Orvanta GUI Simulation Editor (Gestalo-GUI)");
    setWindowIcon(programIcon());
    resize(1024, 768);

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName("MdiArea");
    m_mdiArea->setBackground(QBrush(QColor(51, 51, 153)));
    // A zoom window opens beside a maximized capture window, not maximized too.
    m_mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_mdiArea);

    m_statusPanel = new QLabel(this);
    m_statusPanel->setObjectName("StatusPanel0");
    m_statusPanel->setMinimumWidth(50);
    statusBar()->addWidget(m_statusPanel, 1);

    m_tray = new TrayIcon(this);
    // Before the capture windows, so that it lets go of their captures first.
    m_recoveryOffer = new RecoveryOffer(context, this, m_tray);
    connect(m_recoveryOffer, &RecoveryOffer::journalStopped, this,
        [this](const QString& notice) { setStatusPanelText(notice); });
    m_warningDialog = new WarningDialog(context.sound, context.dialogs, this);

    createMenus();
    createToolBars();
    createEditorCommands();
    createCaptureAreaForm();
    createProjectWindows();
    createStoryboard();
    createSelfCapture();
    armStartupTimer();
    createJoystickCapture(); // its test area lives in the settings window
    qApp->installEventFilter(this);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { MySystemCheck(); });
}

MainWindow::~MainWindow()
{
    m_recoveryOffer->shutdown();
    delete m_captureAreaForm; // a top-level window of its own
    delete m_storyboard; // likewise
    delete m_selfCaptureFilter; // sees every event until then: goes before the capturer
    delete m_joystickPoller; // feeds the joystick capturer
    qApp->removeEventFilter(this);
    // Child windows closing during destruction must not call back into a half-destroyed window.
    m_mdiArea->disconnect(this);
}

void MainWindow::setRecorder(core::JournalRecorder* recorder)
{
    m_recorder = recorder;
    if (!recorder)
        return;
    connect(m_tray, &TrayIcon::stopGlobalHookRequested, this, [this] {
        if (m_recorder && m_context.state.Capturing)
            m_recorder->StopGlobalHook1Click();
    });
}

QAction* MainWindow::addCommand(
    QMenu* menu, const QString& name, const QString& caption, const QString& shortcut, void (MainWindow::*handler)())
{
    // The shortcut is shown in the menu but dispatched by the program, so
    // that clashing shortcuts follow menu order instead of cancelling out.
    auto* action = new QAction(shortcut.isEmpty() ? caption : caption + '\t' + shortcut, this);
    action->setObjectName(name);
    action->setProperty(kShortcutProperty, shortcut);
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    if (menu)
        menu->addAction(action);
    m_actions.insert(name, action);
    return action;
}

void MainWindow::createMenus()
{
    QMenuBar* bar = menuBar();

    QMenu* program = bar->addMenu("Program");
    program->menuAction()->setObjectName("Program1");
    addCommand(program, "MemoryUsage1", "Memory Usage", "Ctrl+M", &MainWindow::MemoryUsage1Click);
    // Holds Ctrl+C ahead of Close, so that the copy key never closes a
    // capture unasked.
    addCommand(program, "ConnecttoServer1", "Connect to Server", "Ctrl+C", &MainWindow::ConnecttoServer1Click);
    program->addSeparator();
    addCommand(program, "Exit1", "Exit", "Ctrl+E", &MainWindow::Exit1Click);

    QMenu* capture = bar->addMenu("Capture");
    capture->menuAction()->setObjectName("Capture1");
    addCommand(capture, "New1", "New", "Ctrl+N", &MainWindow::New1Click);
    addCommand(capture, "Open1", "Open...", "Ctrl+O", &MainWindow::Open1Click);
    // Save keeps an opened project's edits in its own folder.
    addCommand(capture, "Save2", "Save", "Ctrl+S", &MainWindow::Save2Click);
    addCommand(capture, "Save1", "Save as...", "Ctrl+Shift+S", &MainWindow::Save1Click);
    capture->addSeparator()->setObjectName("CaptureSeparatorPlay");
    // Holds Ctrl+P ahead of Pause Self Capture.
    addCommand(capture, "Play1", "StoryBoarding", "Ctrl+P", &MainWindow::Play1Click);
    capture->addSeparator()->setObjectName("CaptureSeparatorClose");
    addCommand(capture, "Close1", "Close", "Ctrl+C", &MainWindow::Close1Click);
    QAction* deleteItem = addCommand(capture, "Delete1", "Delete", "Ctrl+X", nullptr);
    deleteItem->setVisible(false);
    addCommand(capture, "SelfCapture1", "Begin Self Capture", "Ctrl+B", &MainWindow::SelfCapture1Click);
    addCommand(capture, "StopSelfCapture1", "Pause Self Capture", "Ctrl+P", &MainWindow::StopSelfCapture1Click);
    addCommand(capture, "Logfileviewer1", "Log file viewer...", {}, &MainWindow::Logfileviewer1Click);
    addCommand(capture, "Finalize1", "Finalize", {}, &MainWindow::Finalize1Click);

    QMenu* view = bar->addMenu("View");
    view->menuAction()->setObjectName("View1");
    addCommand(view, "Settings2", "Program settings...", "Ctrl+T", &MainWindow::Settings2Click);
    addCommand(view, "Captionsettings1", "Local settings...", "Ctrl+L", &MainWindow::Captionsettings1Click)
        ->setEnabled(false);
    QMenu* toolbars = view->addMenu("Toolbars");
    toolbars->menuAction()->setObjectName("Toolbars1");
    for (const auto& [name, caption] : { std::pair { "Basic1", "Basic" }, std::pair { "Capture2", "Capture" } }) {
        QAction* toggle = addCommand(toolbars, name, caption, {}, nullptr);
        toggle->setCheckable(true);
        toggle->setChecked(true);
    }

    m_thumbsMenu = bar->addMenu("Thumbs");
    m_thumbsMenu->menuAction()->setObjectName("Thumbs1");
    addCommand(m_thumbsMenu, "Cascade1", "Cascade", {}, &MainWindow::Cascade1Click);
    QMenu* tile = m_thumbsMenu->addMenu("Tile");
    tile->menuAction()->setObjectName("Tile1");
    addCommand(tile, "Horizontally1", "Horizontally", {}, &MainWindow::Horizontally1Click);
    addCommand(tile, "Vertical1", "Vertical", {}, &MainWindow::Vertical1Click);
    m_thumbsMenu->addSeparator();
    addCommand(m_thumbsMenu, "Minimiseall1", "Minimize all", {}, &MainWindow::Minimiseall1Click);

    QMenu* help = bar->addMenu("Help");
    help->menuAction()->setObjectName("Help1");
    addCommand(help, "Helpfiles1", "Help files...", "Ctrl+H", &MainWindow::Helpfiles1Click);
    addCommand(help, "VideoTutorial1", "VideoTutorial", "Ctrl+V", &MainWindow::VideoTutorial1Click);
    addCommand(help, "About1", "About", "Ctrl+A", &MainWindow::About1Click);
}

void MainWindow::createToolBars()
{
    QStyle* s = style();
    auto button = [this](QToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                      const QIcon& icon, void (MainWindow::*handler)()) {
        auto* action = new QAction(icon, caption, bar);
        action->setObjectName(name);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        if (handler)
            connect(action, &QAction::triggered, this, handler);
        bar->addAction(action);
        m_actions.insert(name, action);
        return action;
    };
    auto makeBar = [this](const QString& name, const QString& title) {
        auto* bar = addToolBar(title);
        bar->setObjectName(name);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(24, 24));
        m_toolBars.insert(name, bar);
        return bar;
    };

    QToolBar* basic = makeBar("ToolBarBasic", "Basic");
    button(basic, "ToolButtonExit", "Exit", "Exit application", s->standardIcon(QStyle::SP_DialogCloseButton),
        &MainWindow::Exit1Click);
    button(basic, "ToolButton15", "Settings", "Open settings form", s->standardIcon(QStyle::SP_FileDialogDetailedView),
        &MainWindow::Settings2Click);
    auto* thumbs = new QToolButton(basic);
    thumbs->setObjectName("ToolButtonThumbs");
    thumbs->setText("Thumbs");
    thumbs->setToolTip("Arange open windows");
    thumbs->setIcon(s->standardIcon(QStyle::SP_TitleBarNormalButton));
    thumbs->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    thumbs->setPopupMode(QToolButton::InstantPopup);
    auto* thumbsMenu = new QMenu(thumbs);
    thumbsMenu->addAction("Cascade", this, &MainWindow::Cascade1Click);
    QMenu* align = thumbsMenu->addMenu("Align");
    align->addAction("Vertically", this, &MainWindow::Vertical1Click);
    align->addAction("Horizontally", this, &MainWindow::Horizontally1Click);
    thumbsMenu->addAction("Minimize all", this, &MainWindow::Minimiseall1Click);
    thumbs->setMenu(thumbsMenu);
    basic->addWidget(thumbs);
    button(basic, "ToolButtonHelp", "Help", "Help files", s->standardIcon(QStyle::SP_DialogHelpButton),
        &MainWindow::Helpfiles1Click);
    button(basic, "ToolButton19", "About", "About box", s->standardIcon(QStyle::SP_MessageBoxInformation),
        &MainWindow::About1Click);

    QToolBar* captureBar = makeBar("ToolBarCapture", "Capture");
    button(captureBar, "ToolButtonNew", "New", "Create a new capture", s->standardIcon(QStyle::SP_FileIcon),
        &MainWindow::New1Click);
    button(captureBar, "ToolButtonOpen", "Open", "Open a saved capture", s->standardIcon(QStyle::SP_DialogOpenButton),
        &MainWindow::Open1Click);
    button(captureBar, "ToolButtonSave", "Save", "Save active capture", s->standardIcon(QStyle::SP_DialogSaveButton),
        &MainWindow::Save2Click)
        ->setEnabled(false);
    QAction* play = button(captureBar, "ToolButtonPlay", "Play", "Play active capture",
        s->standardIcon(QStyle::SP_MediaPlay), &MainWindow::Play1Click);
    play->setVisible(false);
    play->setEnabled(false);
    button(captureBar, "ToolButtonClose", "Close", "Close active capture",
        s->standardIcon(QStyle::SP_DialogDiscardButton), &MainWindow::Close1Click)
        ->setEnabled(false);

    QToolBar* player = makeBar("ToolBarPlayer", "Player");
    QAction* stepByStep = button(player, "ToolButtonStep", "Step by Step", "Step by Step",
        s->standardIcon(QStyle::SP_MediaSkipForward), &MainWindow::ToolButtonStepClick);
    stepByStep->setCheckable(true);
    button(player, "ToolButtonPlayStoryboard", "Play", "Play", s->standardIcon(QStyle::SP_MediaPlay),
        &MainWindow::Play1Click);
    button(player, "ToolButtonPlayNothing", "Play", "Play", s->standardIcon(QStyle::SP_MediaSeekForward), nullptr);
    player->hide();

    // Shown only while a capture window's Edit page is.
    QToolBar* editorBar = makeBar("ToolBarEditor", "Editor");
    m_hotAreas = new HotAreaCommands(m_context, *m_mdiArea, this);
    m_hotAreas->addTo(*editorBar);
    connect(m_hotAreas, &HotAreaCommands::statusTextChanged, this,
        [this](const QString& text) { setStatusPanelText(text); });
    editorBar->hide();

    for (const auto& [toggleName, barName] :
        { std::pair { "Basic1", "ToolBarBasic" }, std::pair { "Capture2", "ToolBarCapture" } }) {
        QToolBar* bar = m_toolBars.value(barName);
        QAction* toggle = m_actions.value(toggleName);
        connect(toggle, &QAction::toggled, bar, &QToolBar::setVisible);
        connect(bar, &QToolBar::visibilityChanged, toggle, [this, toggle, bar](bool) {
            // Closing a bar from its own context menu keeps the check mark right.
            if (!isHidden())
                toggle->setChecked(bar->isVisibleTo(this));
        });
    }
}

QAction* MainWindow::action(const QString& name) const
{
    if (QAction* found = m_actions.value(name))
        return found;
    return findAction(menuBar()->actions(), name);
}

QToolBar* MainWindow::toolBar(const QString& name) const { return m_toolBars.value(name); }

void MainWindow::showMaximizedOnScreen()
{
    if (QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    showMaximized();
}

void MainWindow::setStatusPanelText(const QString& text) { m_statusPanel->setText(text); }

QString MainWindow::statusPanelText() const { return m_statusPanel->text(); }

bool MainWindow::dispatchShortcut(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta
        || !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QString shortcut
        = QKeySequence((event->modifiers() & ~Qt::KeypadModifier) | key).toString(QKeySequence::PortableText);
    if (isEditingKey(shortcut) && isTextField(QApplication::focusWidget()))
        return false;
    std::vector<core::MenuEntry> menus;
    collectEntries(menuBar()->actions(), menus);
    const std::string id = core::dispatchShortcut(menus, shortcut.toStdString());
    if (id.empty())
        return false;
    if (QAction* target = action(QString::fromStdString(id)))
        target->trigger();
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_mdiArea->viewport())
        fillDocumentArea();
    if (event->type() == QEvent::KeyPress && QApplication::activeWindow() == this && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        if (dispatchShortcut(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()
        && QDateTime::currentMSecsSinceEpoch() >= m_quietUntilMs)
        MySystemCheck();
}

void MainWindow::MySystemCheck()
{
    if (!m_systemInfo.mousePresent()) {
        m_context.dialogs.showMessage("No mouse found! Please check.");
        m_quietUntilMs = QDateTime::currentMSecsSinceEpoch() + 500;
    }
    const bool hasChildren = !m_mdiArea->subWindowList().isEmpty();
    for (const char* name : { "ToolButtonSave", "Save1", "Save2", "Play1", "CaptureSeparatorPlay", "ToolButtonClose",
             "Close1", "CaptureSeparatorClose" })
        if (QAction* a = action(name))
            a->setEnabled(hasChildren);
    m_thumbsMenu->menuAction()->setEnabled(hasChildren);
    m_thumbsMenu->setEnabled(hasChildren);
    if (!hasChildren)
        m_statusPanel->clear();
}

void MainWindow::removeHook()
{
    if (m_context.state.FHookStarted && m_recorder)
        m_recorder->removeHook();
}

void MainWindow::Exit1Click() { close(); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!closeCaptureWindows()) {
        event->ignore();
        return;
    }
    removeHook();
    event->accept();
    QApplication::quit();
}

void MainWindow::Cascade1Click()
{
    forgetFillingDocumentArea();
    if (!m_mdiArea->subWindowList().isEmpty())
        m_mdiArea->cascadeSubWindows();
}

void MainWindow::tile(Qt::Orientation columnsOrRows)
{
    forgetFillingDocumentArea();
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        if (!sub->isMinimized() && sub->isVisible())
            windows << sub;
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        windows[i]->showNormal();
        if (columnsOrRows == Qt::Horizontal) {
            const int x0 = area.width() * i / n, x1 = area.width() * (i + 1) / n;
            windows[i]->setGeometry(x0, 0, x1 - x0, area.height());
        } else {
            const int y0 = area.height() * i / n, y1 = area.height() * (i + 1) / n;
            windows[i]->setGeometry(0, y0, area.width(), y1 - y0);
        }
    }
}

// Arranged windows keep the place they were given.
void MainWindow::fillDocumentArea()
{
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        if (sub->property(kFillsDocumentArea).toBool() && !sub->isMinimized() && !sub->isMaximized())
            sub->setGeometry(m_mdiArea->viewport()->rect());
}

void MainWindow::forgetFillingDocumentArea()
{
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        sub->setProperty(kFillsDocumentArea, false);
}

// Side by side: each window a full-height column.
void MainWindow::Horizontally1Click() { tile(Qt::Horizontal); }

// One above the other: each window a full-width row.
void MainWindow::Vertical1Click() { tile(Qt::Vertical); }

void MainWindow::Minimiseall1Click()
{
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    for (QMdiSubWindow* sub : windows)
        sub->showMinimized();
    if (QMdiSubWindow* active = m_mdiArea->currentSubWindow())
        active->showMinimized();
}

void MainWindow::MemoryUsage1Click()
{
    try {
        m_context.dialogs.showMessage(core::memoryUsedText(core::CurrentMemoryUsage()));
    } catch (const core::Error& error) {
        m_context.dialogs.showMessage(error.what());
    }
}

void MainWindow::ConnecttoServer1Click()
{
    if (!m_clientConnectWindow)
        m_clientConnectWindow = new ClientConnectWindow(m_context.dialogs, this);
    m_clientConnectWindow->show();
    m_clientConnectWindow->raise();
    m_clientConnectWindow->activateWindow();
}

void MainWindow::Helpfiles1Click()
{
    openDocument(QDir(QCoreApplication::applicationDirPath()).filePath("Gestalo-GUI.pdf"), m_context.dialogs);
}

void MainWindow::VideoTutorial1Click()
{
    openDocument(QDir(QCoreApplication::applicationDirPath()).filePath("Gestalo-GUI.mp4"), m_context.dialogs);
}

void MainWindow::About1Click()
{
    AboutBox box(this);
    box.exec();
}

void MainWindow::showMainWindowMaximized()
{
    show();
    showMaximizedOnScreen();
    activateWindow();
    raise();
    // A window hidden through a recording gets its final size without a
    // resize of the document area that the capture window could follow.
    QTimer::singleShot(0, this, [this] { fillDocumentArea(); });
}

void MainWindow::bringMainWindowToFront()
{
    showMaximizedOnScreen();
    raise();
    activateWindow();
}

void MainWindow::setStatusPanelText(const std::string& text) { setStatusPanelText(QString::fromLatin1(text.c_str())); }

void MainWindow::startProjectSave(core::Capture& capture)
{
    if (CaptureWindow* window = windowOf(capture))
        saveAs(*window);
}

bool MainWindow::isRecording() const { return m_context.state.FHookStarted; }

bool MainWindow::isPointerConfined() const { return m_context.confiner.isConfined(); }

bool MainWindow::selfCaptureRunning() const { return m_context.state.SelfCapture; }

} // namespace gestalo::ui

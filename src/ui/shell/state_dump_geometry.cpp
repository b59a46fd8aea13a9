#include "ui/shell/state_dump_geometry.h"

#include "core/editor/tree_node.h"
#include "ui/editor/before_image_pane.h"
#include "ui/editor/capture_window.h"
#include "ui/editor/event_tree_model.h"
#include "ui/editor/event_tree_pane.h"
#include "ui/editor/event_tree_view.h"
#include "ui/editor/hot_area_commands.h"
#include "ui/editor/image_label.h"
#include "ui/editor/image_strip.h"
#include "ui/editor/image_strip_model.h"
#include "ui/editor/zoom_window.h"
#include "ui/shell/main_window.h"
#include "ui/visual/zoom_view.h"

#include <QAction>
#include <QCheckBox>
#include <QDrag>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace gestalo::ui {

namespace {

QString rectText(const QWidget& widget, QRect local)
{
    const QPoint topLeft = widget.mapToGlobal(local.topLeft());
    return QString("%1,%2,%3,%4").arg(topLeft.x()).arg(topLeft.y()).arg(local.width()).arg(local.height());
}

void addWidget(QStringList& lines, const QString& name, const QWidget* widget)
{
    if (widget && widget->isVisible())
        lines << "Geometry." + name + "=" + rectText(*widget, widget->rect());
}

void addTreeRows(QStringList& lines, CaptureWindow& window)
{
    EventTreeView* view = window.eventTreePane().view();
    const EventTreeModel& model = window.eventTreeModel();
    QWidget* viewport = view->viewport();
    if (!viewport->isVisible())
        return;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex event = model.index(row, 0);
        QList<std::pair<QString, QModelIndex>> rows { { QString::number(row), event } };
        if (view->isExpanded(event))
            for (int child = 0; child < model.rowCount(event); ++child)
                rows.append({ QString("%1/%2").arg(row).arg(child), model.index(child, 0, event) });
        for (const auto& [path, index] : rows) {
            const QRect rect = view->visualRect(index);
            if (!rect.isValid() || !viewport->rect().intersects(rect))
                continue;
            const core::TreeNode* node = model.nodeAt(index);
            lines << "TreeRow=" + path + " " + rectText(*viewport, rect) + " "
                    + QString::fromLatin1(node ? node->text().c_str() : "");
        }
    }
}

void addStripItems(QStringList& lines, CaptureWindow& window)
{
    QListView* strip = window.afterImageStrip().strip();
    QWidget* viewport = strip->viewport();
    if (!viewport->isVisible())
        return;
    const QAbstractItemModel* model = strip->model();
    for (int place = 0; place < model->rowCount(); ++place) {
        const QModelIndex index = model->index(place, 0);
        const QRect rect = strip->visualRect(index);
        if (!rect.isValid() || !viewport->rect().intersects(rect))
            continue;
        lines << QString("StripItem=%1 %2 ").arg(place).arg(index.data(ImageStripModel::ImageNumberRole).toInt())
                + rectText(*viewport, rect);
    }
}

} // namespace

QStringList geometryDumpLines(const MainWindow& mainWindow)
{
    QStringList lines;
    bool dragging = false;
    for (const QDrag* drag : mainWindow.findChildren<QDrag*>())
        dragging = dragging || drag->source();
    lines << "Dragging=" + QString::number(dragging);

    const HotAreaCommands& hotAreas = mainWindow.hotAreaCommands();
    lines << "SetHotAreaArmed=" + QString::number(hotAreas.setAreaAction()->isChecked());
    if (QAction* dragEnable = mainWindow.action("ToolButtonDragEnable"))
        lines << "DragEnableButton=" + QString::number(dragEnable->isChecked());
    if (QToolBar* bar = mainWindow.toolBar("ToolBarEditor"))
        for (QAction* action : { mainWindow.action("ToolButtonDragEnable"), hotAreas.setAreaAction(),
                 hotAreas.lastHotAreaAction(), hotAreas.deleteAction() })
            if (action)
                addWidget(lines, action->objectName(), bar->widgetForAction(action));
    for (QMdiSubWindow* sub : mainWindow.mdiArea()->subWindowList())
        if (const auto* zoom = qobject_cast<const ZoomWindow*>(sub->widget()))
            addWidget(lines, "ZoomImage", &zoom->view());

    const QList<CaptureWindow*> windows = mainWindow.captureWindows();
    if (windows.isEmpty())
        return lines;
    CaptureWindow& window = *windows.front();
    addWidget(lines, "TreeViewEvents", window.eventTreePane().view()->viewport());
    const QTabWidget* pages = window.pages();
    if (pages->isVisible())
        for (int tab = 0; tab < pages->count(); ++tab)
            lines << "Geometry." + pages->widget(tab)->objectName()
                    + "Tab=" + rectText(*pages->tabBar(), pages->tabBar()->tabRect(tab));
    addWidget(lines, "BeforeImage", window.beforeImagePane().image());
    lines << "BeforeImageNumber=" + QString::number(window.beforeImagePane().image()->imageNumber());
    addWidget(lines, "ScrollBox2", window.afterImageStrip().strip()->viewport());
    addWidget(lines, "CheckBox1", window.afterImageStrip().showAllBox());
    for (const char* name : { "JvEditBefore", "JvEditAfter" })
        addWidget(lines, name, window.findChild<QLineEdit*>(name));
    addTreeRows(lines, window);
    addStripItems(lines, window);

    return lines;
}

} // namespace gestalo::ui

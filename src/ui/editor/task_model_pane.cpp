#include "ui/editor/task_model_pane.h"

#include "ui/editor/editor_context.h"
#include "ui/editor/task_tree_model.h"

#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace gestalo::ui {

TaskModelPane::TaskModelPane(EditorContext& context, QWidget* parent)
    : QGroupBox("Task Model (Scenario)", parent)
{
    setObjectName("GroupBoxTaskModel");
    m_view = new QTreeView;
    m_view->setObjectName("TreeView1");
    m_view->setHeaderHidden(true);
    m_view->setIndentation(67);
    m_view->setModel(new TaskTreeModel(context.capture(), m_view));
    m_loadTaskModel = new QPushButton("Load task model");
    m_loadTaskModel->setObjectName("BitBtnLoadTaskModel");
    m_loadTaskModel->hide();
    m_saveTree = new QPushButton("Save tree");
    m_saveTree->setObjectName("ButtonSaveTree");
    m_saveTree->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(m_loadTaskModel);
    layout->addWidget(m_saveTree);
}

} // namespace gestalo::ui

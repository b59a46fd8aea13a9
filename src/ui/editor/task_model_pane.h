#pragma once

// The task model (scenario) tree of the capture: loading a task model into
// it, mapping the selected events onto a task by dropping them there, and
// its popup menu ("Expand 'task' nodes", "Delete"). Mapping and deleting go
// onto the capture's undo stack.

#include <QGroupBox>

#include <filesystem>
#include <string>

class QAction;
class QMenu;
class QPushButton;

namespace gestalo::core {
class TreeNode;
}
namespace gestalo::platform {
class UserDialogs;
}

namespace gestalo::ui {

class EditorContext;
class TaskTreeView;

class TaskModelPane final : public QGroupBox {
    Q_OBJECT
public:
    TaskModelPane(EditorContext& context, platform::UserDialogs& dialogs, QWidget* parent = nullptr);

    TaskTreeView* view() const { return m_view; }
    QMenu* popupMenu() const { return m_popupMenu; }
    // "ExpandAll" or "Delete2".
    QAction* action(const QString& objectName) const;

    enum class ProjectCopy { IntoProjectFolder, None };
    // Asks for a ".usi" file and loads it, telling the operator what went
    // wrong; false when none was loaded.
    bool chooseAndLoadTaskModel();
    struct Loading {
        bool loaded = false;
        // For the operator: why the file could not be read, or not copied.
        std::string problem;
    };
    // Replaces the tree by the task model in file and makes it the active
    // one; a file that cannot be read leaves the tree empty. With a project
    // folder, the file is also copied there.
    Loading loadTaskModelFile(const std::filesystem::path& file, ProjectCopy copy);

    // Expands every "task" node with all that lies below it.
    void expandTaskNodes();
    // Deletes the selected node with its subtree; nothing when none is selected.
    void deleteTaskNode();
    // A drop on the tree at target (nullptr: no node there): maps the
    // selected events onto a task node, refuses any other node. True when
    // something was mapped.
    bool dropOnTaskNode(core::TreeNode* target);

signals:
    // A task model was loaded: there is something to save now.
    void taskModelLoaded();

private:
    EditorContext& m_context;
    platform::UserDialogs& m_dialogs;
    TaskTreeView* m_view = nullptr;
    QMenu* m_popupMenu = nullptr;
    QPushButton* m_loadTaskModel = nullptr;
    QPushButton* m_saveTree = nullptr;
};

} // namespace gestalo::ui

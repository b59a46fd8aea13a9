#pragma once

// The task model (scenario) tree of the capture.

#include <QGroupBox>

class QPushButton;
class QTreeView;

namespace gestalo::ui {

class EditorContext;

class TaskModelPane final : public QGroupBox {
    Q_OBJECT
public:
    explicit TaskModelPane(EditorContext& context, QWidget* parent = nullptr);

    QTreeView* view() const { return m_view; }

private:
    QTreeView* m_view = nullptr;
    QPushButton* m_loadTaskModel = nullptr;
    QPushButton* m_saveTree = nullptr;
};

} // namespace gestalo::ui

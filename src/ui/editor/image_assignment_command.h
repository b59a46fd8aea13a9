#pragma once

// Assigning a screenshot to events by dropping it on the event tree or on the
// "Before:" and "After:" fields. The rules are core functions; this applies
// their text changes as one undoable command and keeps the tree, its icons
// and the fields in step.

#include "core/editor/image_assignment.h"

#include <QObject>
#include <QUndoCommand>

#include <vector>

class QLineEdit;

namespace gestalo::core {
class BitmapList;
}

namespace gestalo::ui {

class EditorContext;

class ImageAssignCommand final : public QUndoCommand {
public:
    ImageAssignCommand(EditorContext& context, std::vector<core::NodeTextChange> changes, const QString& text);

    void redo() override;
    void undo() override;

private:
    void apply(bool forward);

    EditorContext& m_context;
    std::vector<core::NodeTextChange> m_changes;
};

class ImageDrops final : public QObject {
    Q_OBJECT
public:
    // Takes the tree's image drops from the event tree model and the drops on
    // the two fields, which must outlive this.
    ImageDrops(EditorContext& context, core::BitmapList& list, QLineEdit& beforeField, QLineEdit& afterField,
        QLineEdit* const (&hotAreaFields)[4], QObject* parent = nullptr);

    // A drop on a tree node; false (nothing changed) unless it is an empty
    // before or after child.
    bool dropOnTree(core::TreeNode& target, int imageNumber);
    void dropOnField(core::ImageSlot slot, int imageNumber);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    core::DroppedImage droppedImage(int imageNumber) const;

    EditorContext& m_context;
    core::BitmapList& m_list;
    QLineEdit& m_beforeField;
    QLineEdit& m_afterField;
    QLineEdit* m_hotAreaFields[4];
};

} // namespace gestalo::ui

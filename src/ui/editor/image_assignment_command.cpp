#include "ui/editor/image_assignment_command.h"

#include "core/base/tree_node.h"
#include "core/capture/snapshot_list.h"
#include "core/editor/node_edits.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/event_tree_model.h"
#include "ui/editor/image_drag.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QUndoStack>

namespace gestalo::ui {

ImageAssignCommand::ImageAssignCommand(
    EditorContext& context, std::vector<core::NodeTextChange> changes, const QString& text)
    : QUndoCommand(text)
    , m_context(context)
    , m_changes(std::move(changes))
{
}

void ImageAssignCommand::redo() { apply(true); }

void ImageAssignCommand::undo() { apply(false); }

void ImageAssignCommand::apply(bool forward)
{
    core::applyNodeTexts(m_context.capture(), forward ? core::forwardEdits(m_changes) : core::backwardEdits(m_changes),
        core::EventIcons::Recompute);
}

ImageDrops::ImageDrops(EditorContext& context, core::BitmapList& list, QLineEdit& beforeField, QLineEdit& afterField,
    QLineEdit* const (&hotAreaFields)[4], QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_list(list)
    , m_beforeField(beforeField)
    , m_afterField(afterField)
    , m_hotAreaFields { hotAreaFields[0], hotAreaFields[1], hotAreaFields[2], hotAreaFields[3] }
{
    for (QLineEdit* field : { &m_beforeField, &m_afterField }) {
        field->setAcceptDrops(true);
        field->installEventFilter(this);
    }
    m_context.eventTreeModel().setImageDropHandler(
        [this](core::TreeNode& target, int imageNumber) { return dropOnTree(target, imageNumber); });
}

core::DroppedImage ImageDrops::droppedImage(int imageNumber) const
{
    core::DroppedImage image { imageNumber };
    // A number beyond the list (another capture's drag) brings no hot area.
    if (imageNumber >= 0 && static_cast<size_t>(imageNumber) < m_list.size()) {
        const core::TSnap& snap = m_list[static_cast<size_t>(imageNumber)];
        image.X1 = snap.X1;
        image.Y1 = snap.Y1;
        image.X2 = snap.X2;
        image.Y2 = snap.Y2;
    }
    return image;
}

bool ImageDrops::dropOnTree(core::TreeNode& target, int imageNumber)
{
    auto changes = core::treeDropChanges(target, droppedImage(imageNumber));
    if (changes.empty())
        return false;
    const bool before = target.text().starts_with("before");
    m_context.undoStack().push(new ImageAssignCommand(m_context, std::move(changes), "Assign image"));
    (before ? m_beforeField : m_afterField).setText(QString::fromStdString(core::imageFileName(imageNumber)));
    m_context.selection().makeSelected(&target);
    m_context.notifySelectionChanged();
    return true;
}

void ImageDrops::dropOnField(core::ImageSlot slot, int imageNumber)
{
    const bool before = slot == core::ImageSlot::Before;
    (before ? m_beforeField : m_afterField).setText(QString::fromStdString(core::imageFileName(imageNumber)));
    auto changes = core::fieldDropChanges(m_context.selection().nodes(), slot, droppedImage(imageNumber));
    if (before) {
        // The hot-area fields show what the drop wrote into the children.
        const auto values = core::hotAreaValues(changes);
        for (size_t corner = 0; corner < values.size(); ++corner)
            if (values[corner] && m_hotAreaFields[corner])
                m_hotAreaFields[corner]->setText(QString::fromStdString(*values[corner]));
    }
    if (!changes.empty())
        m_context.undoStack().push(new ImageAssignCommand(m_context, std::move(changes), "Assign image"));
}

bool ImageDrops::eventFilter(QObject* watched, QEvent* event)
{
    const bool before = watched == &m_beforeField;
    if (!before && watched != &m_afterField)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Only images are taken; other drops would insert their text.
        if (imageNumberFrom(drag->mimeData())) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (const auto number = imageNumberFrom(drop->mimeData())) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            dropOnField(before ? core::ImageSlot::Before : core::ImageSlot::After, *number);
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace gestalo::ui

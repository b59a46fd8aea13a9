#include "ui/editor/caption_delegate.h"

#include "core/editor/event_caption.h"
#include "ui/editor/event_tree_model.h"

namespace gestalo::ui {

CaptionDelegate::CaptionDelegate(Caption caption, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_caption(caption)
{
}

void CaptionDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = caption(index);
}

QString eventRowCaption(const QModelIndex& index)
{
    const auto* model = qobject_cast<const EventTreeModel*>(index.model());
    const core::TreeNode* node = model ? model->nodeAt(index) : nullptr;
    if (!node)
        return index.data().toString();
    return QString::fromLatin1(core::eventCaption(*node));
}

} // namespace gestalo::ui

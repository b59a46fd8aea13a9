#pragma once

// Paints each row of a tree with a caption made from its node ("12
// LeftButtonDown (500, 400)", "task: Log in") while the model keeps the node
// texts that are edited and saved. The event tree and the task-model tree
// differ only in the caption function they hand over.

#include <QStyledItemDelegate>

namespace gestalo::ui {

class CaptionDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Caption = QString (*)(const QModelIndex& index);

    CaptionDelegate(Caption caption, QObject* parent);

    // The text the row is shown with.
    QString caption(const QModelIndex& index) const { return m_caption(index); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    Caption m_caption;
};

// An event as the operator thinks of it; other rows of the event tree by
// their text.
QString eventRowCaption(const QModelIndex& index);

} // namespace gestalo::ui

#pragma once

// Paints an event row with its caption ("12 LeftButtonDown (500, 400)")
// while the model keeps the node text "event" for editing and saving.

#include <QStyledItemDelegate>

namespace gestalo::ui {

class EventCaptionDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text a row is shown with.
    static QString caption(const QModelIndex& index);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace gestalo::ui

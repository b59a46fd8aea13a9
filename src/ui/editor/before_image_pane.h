#pragma once

// The before image of the shown event: the last screenshot taken at the
// event. It keeps what it shows when the event has none.

#include <QGroupBox>

class QScrollArea;

namespace gestalo::core {
class BitmapList;
class TreeNode;
} // namespace gestalo::core

namespace gestalo::ui {

class EditorContext;
class ImageLabel;

class BeforeImagePane final : public QGroupBox {
    Q_OBJECT
public:
    BeforeImagePane(EditorContext& context, core::BitmapList& list, QWidget* parent = nullptr);

    ImageLabel* image() const { return m_image; }
    // Image number shown, -1 while none is.
    int shownImage() const;
    void showImagesOf(core::TreeNode* node);
    void setDragEnabled(bool enabled);

signals:
    // The shown screenshot was double-clicked (to zoom it).
    void imageDoubleClicked(int imageNumber);

private:
    EditorContext& m_context;
    core::BitmapList& m_list;
    QScrollArea* m_scrollArea = nullptr;
    ImageLabel* m_image = nullptr;
};

} // namespace gestalo::ui

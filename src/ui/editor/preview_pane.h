#pragma once

// The capture's preview picture, moved by dragging it, and its small
// thumbnail beside the metadata.

#include <QFrame>
#include <QPoint>

class QLabel;

namespace gestalo::ui {

class EditorContext;

class PreviewPane final : public QFrame {
    Q_OBJECT
public:
    explicit PreviewPane(EditorContext& context, QWidget* parent = nullptr);

    // The thumbnail panel; the window places it.
    QFrame* thumbnailPanel() const { return m_thumbnailPanel; }
    QLabel* image() const { return m_image; }
    // The left button went down on the picture and has not come up yet.
    bool isDragging() const { return m_dragging; }

signals:
    void thumbnailDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPreview();

    EditorContext& m_context;
    QLabel* m_image = nullptr;
    QFrame* m_thumbnailPanel = nullptr;
    QLabel* m_thumbnail = nullptr;
    // Where in the picture the drag started.
    QPoint m_dragStart;
    bool m_dragging = false;
};

} // namespace gestalo::ui

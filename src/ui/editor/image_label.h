#pragma once

// A picture of one screenshot that can be dragged out when dragging is
// enabled; the drag carries the screenshot's image number.

#include <QLabel>
#include <QPoint>

#include <string>

namespace gestalo::ui {

class ImageLabel final : public QLabel {
    Q_OBJECT
public:
    // dragImage receives the number of each drag that starts here.
    explicit ImageLabel(std::string& dragImage, QWidget* parent = nullptr);

    // -1 while no screenshot is shown.
    int imageNumber() const { return m_imageNumber; }
    void setImageNumber(int imageNumber);
    bool isDragEnabled() const { return m_dragEnabled; }
    void setDragEnabled(bool enabled) { m_dragEnabled = enabled; }

signals:
    // For the zoom window; carries the shown image number.
    void doubleClicked(int imageNumber);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::string& m_dragImage;
    int m_imageNumber = -1;
    bool m_dragEnabled = false;
    QPoint m_pressedAt;
    bool m_pressed = false;
};

} // namespace gestalo::ui

#include "ui/editor/image_label.h"

#include "ui/editor/image_drag.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>

namespace gestalo::ui {

ImageLabel::ImageLabel(std::string& dragImage, QWidget* parent)
    : QLabel(parent)
    , m_dragImage(dragImage)
{
}

void ImageLabel::setImageNumber(int imageNumber)
{
    m_imageNumber = imageNumber;
    setProperty("tag", imageNumber);
    setToolTip(imageNumber >= 0 ? QString::number(imageNumber) + ".jpg" : QString());
}

void ImageLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    if (m_imageNumber >= 0)
        emit doubleClicked(m_imageNumber);
}

void ImageLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressedAt = event->position().toPoint();
    QLabel::mousePressEvent(event);
}

void ImageLabel::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    if (!m_dragEnabled || !m_pressed || m_imageNumber < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressed = false;
    m_dragImage = std::to_string(m_imageNumber);
    auto* drag = new QDrag(this);
    drag->setMimeData(imageDragData(m_imageNumber));
    if (!pixmap().isNull())
        drag->setPixmap(pixmap().scaled(85, 65));
    drag->exec(Qt::CopyAction);
}

} // namespace gestalo::ui

#include "ui/capture/joystick_test_area.h"

#include "core/capture/joystick_capture.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSlider>

#include <cmath>

namespace gestalo::ui {

namespace {

constexpr int kPictureSize = 64;

// Picture 0 is a dot (centred stick); 1..8 point right, left, up, down,
// up-right, up-left, down-right, down-left.
QPixmap directionPixmap(int picture)
{
    QPixmap pixmap(kPictureSize, kPictureSize);
    pixmap.fill(Qt::black);
    if (picture < 0)
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::yellow, 4));
    painter.setBrush(Qt::yellow);
    const QPointF centre(kPictureSize / 2.0, kPictureSize / 2.0);
    if (picture == 0) {
        painter.drawEllipse(centre, 6, 6);
        return pixmap;
    }
    static const QPointF directions[9]
        = { {}, { 1, 0 }, { -1, 0 }, { 0, -1 }, { 0, 1 }, { 1, -1 }, { -1, -1 }, { 1, 1 }, { -1, 1 } };
    QPointF d = directions[picture];
    d /= std::hypot(d.x(), d.y());
    const QPointF tip = centre + d * 26;
    painter.drawLine(centre - d * 20, tip);
    const QPointF side(-d.y(), d.x());
    painter.drawPolygon(QPolygonF({ tip + d * 4, tip - d * 10 + side * 9, tip - d * 10 - side * 9 }));
    return pixmap;
}

QSlider* slider(Qt::Orientation orientation, const QString& name, QWidget* parent)
{
    auto* s = new QSlider(orientation, parent);
    s->setObjectName(name);
    s->setRange(0, 64);
    s->setValue(32);
    return s;
}

void colourLamp(QLabel* lamp, bool held)
{
    lamp->setStyleSheet(QString("background-color: %1; border: 1px solid black;").arg(held ? "red" : "lime"));
    lamp->setProperty("held", held);
}

} // namespace

JoystickTestArea::JoystickTestArea(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("JoystickTest");
    m_status = new QLabel(this);
    m_status->setObjectName("JoystickStatus");
    m_status->setWordWrap(true);
    m_picture = new QLabel(this);
    m_picture->setObjectName("Image1");
    m_picture->setFixedSize(kPictureSize, kPictureSize);
    m_picture->setPixmap(directionPixmap(-1));
    m_sliderX = slider(Qt::Horizontal, "TrackBar3", this);
    m_sliderY = slider(Qt::Vertical, "TrackBar2", this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_status, 0, 0, 1, 4);
    layout->addWidget(m_picture, 1, 0, 1, 3, Qt::AlignCenter);
    layout->addWidget(m_sliderY, 1, 3);
    layout->addWidget(m_sliderX, 2, 0, 1, 3);
    const char* captions[4] = { "Primary", "Secondary", "Third", "Forth" };
    for (int i = 0; i < 4; ++i) {
        auto* lamp = new QLabel(this);
        lamp->setObjectName(QString("Shape%1").arg(i + 1));
        lamp->setFixedSize(16, 16);
        colourLamp(lamp, false);
        m_lamps[static_cast<size_t>(i)] = lamp;
        auto* caption = new QLabel(captions[i], this);
        layout->addWidget(lamp, 3 + i, 0);
        layout->addWidget(caption, 3 + i, 1, 1, 3);
    }
    setJoystickPresent(false);
    setCaptureEnabled(false);
}

void JoystickTestArea::showView(const core::JoystickView& view)
{
    for (int i = 0; i < 4; ++i)
        colourLamp(m_lamps[static_cast<size_t>(i)], view.held[static_cast<size_t>(i)]);
    m_sliderX->setValue(view.sliderX);
    m_sliderY->setValue(view.sliderY);
    if (view.picture != m_shownPicture) {
        m_shownPicture = view.picture;
        m_picture->setPixmap(directionPixmap(view.picture));
    }
}

void JoystickTestArea::setCaptureEnabled(bool enabled)
{
    m_sliderX->setEnabled(enabled);
    m_sliderY->setEnabled(enabled);
}

void JoystickTestArea::setJoystickPresent(bool present)
{
    m_status->setText(present ? "A joystick is connected." : "No joystick found. Recording goes on without it.");
}

} // namespace gestalo::ui

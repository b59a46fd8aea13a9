#include "ui/capture/tray_icon.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace gestalo::ui {

namespace {

constexpr int kSize = 32;
constexpr int kFrameMs = 250;

QPixmap blank()
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The light round badge the recording and pause pictures sit on.
void drawBadge(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(235, 235, 235));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(Qt::NoPen);
}

// Recording: a red dot that pulses.
QIcon recordingFrame(int step)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    drawBadge(p);
    const double radius = 7.0 + step * 1.5;
    p.setBrush(QColor(210, 30, 30));
    p.drawEllipse(QPointF(16, 16), radius, radius);
    return QIcon(pixmap);
}

// An extra screenshot was taken: a camera whose flash blinks.
QIcon cameraFrame(int step)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 2));
    p.setBrush(QColor(70, 70, 90));
    p.drawRoundedRect(QRectF(3, 9, 26, 18), 3, 3);
    p.drawRect(QRectF(10, 5, 9, 5));
    p.setBrush(QColor(180, 200, 230));
    p.drawEllipse(QPointF(16, 18), 6, 6);
    if (step % 2 == 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 230, 60));
        p.drawEllipse(QPointF(25, 8), 4, 4);
    }
    return QIcon(pixmap);
}

// Paused: two bars, fading in and out.
QIcon pauseFrame(int step)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    drawBadge(p);
    p.setBrush(QColor(230, 140, 0, 140 + step * 35));
    p.drawRoundedRect(QRectF(10, 9, 4, 14), 1, 1);
    p.drawRoundedRect(QRectF(18, 9, 4, 14), 1, 1);
    return QIcon(pixmap);
}

// Self capture: a window with a turning highlight.
QIcon selfFrame(int step)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 60), 2));
    p.setBrush(QColor(51, 51, 153));
    p.drawRoundedRect(QRectF(3, 5, 26, 22), 2, 2);
    p.setBrush(QColor(235, 235, 245));
    p.drawRect(QRectF(6, 11, 20, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 30, 30));
    const QPointF corners[] = { { 10, 15 }, { 22, 15 }, { 22, 20 }, { 10, 20 } };
    p.drawEllipse(corners[step % 4], 3, 3);
    return QIcon(pixmap);
}

} // namespace

std::vector<QIcon> TrayIcon::images(core::TrayImageList list)
{
    std::vector<QIcon> frames;
    for (int step = 0; step < 4; ++step) {
        switch (list) {
        case core::TrayImageList::ImageListTrayIcon:
            frames.push_back(recordingFrame(step));
            break;
        case core::TrayImageList::ImageListCamera:
            frames.push_back(cameraFrame(step));
            break;
        case core::TrayImageList::ImageListTrayIconPause:
            frames.push_back(pauseFrame(step));
            break;
        case core::TrayImageList::ImageListTrayIconSelf:
            frames.push_back(selfFrame(step));
            break;
        }
    }
    return frames;
}

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
    , m_tray(new QSystemTrayIcon(this))
    , m_menu(new QMenu)
{
    for (auto list : { core::TrayImageList::ImageListTrayIcon, core::TrayImageList::ImageListCamera,
             core::TrayImageList::ImageListTrayIconPause, core::TrayImageList::ImageListTrayIconSelf })
        m_images[list] = images(list);

    m_menu->setObjectName("PopupMenuTrayIcon");
    QAction* stopGlobal = m_menu->addAction("Stop Global Hook (System)");
    stopGlobal->setObjectName("StopGlobalHook1");
    connect(stopGlobal, &QAction::triggered, this, &TrayIcon::stopGlobalHookRequested);
    QAction* stopLocal = m_menu->addAction("Stop Local Hook (Self)");
    stopLocal->setObjectName("StopLocalHookSelf1");
    connect(stopLocal, &QAction::triggered, this, &TrayIcon::stopLocalHookRequested);
    m_tray->setContextMenu(m_menu);
    m_tray->setToolTip("Gestalo-GUI");
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit stopGlobalHookRequested();
    });

    m_animation.setInterval(kFrameMs);
    connect(&m_animation, &QTimer::timeout, this, [this] {
        ++m_frame;
        showFrame();
    });
    showFrame();
}

TrayIcon::~TrayIcon() { delete m_menu; }

void TrayIcon::setImageList(core::TrayImageList list)
{
    m_list = list;
    m_frame = 0;
    showFrame();
}

void TrayIcon::showFrame()
{
    const auto& frames = m_images[m_list];
    m_tray->setIcon(frames[m_frame % frames.size()]);
}

void TrayIcon::setVisible(bool visible)
{
    m_visible = visible;
    if (visible)
        m_animation.start();
    else
        m_animation.stop();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->setVisible(visible);
}

bool TrayIcon::isVisible() const { return m_visible; }

bool TrayIcon::acceptsBalloons() const
{
    return QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
}

void TrayIcon::showBalloon(const std::string& title, const std::string& text, int timeoutMs)
{
    m_tray->showMessage(
        QString::fromLatin1(title.c_str()), QString::fromLatin1(text.c_str()), QSystemTrayIcon::NoIcon, timeoutMs);
}

} // namespace gestalo::ui

#pragma once

#include "core/capture/recorder_host.h"

#include <QIcon>
#include <QObject>
#include <QTimer>

#include <map>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace gestalo::ui {

// The recorder's notification-area icon: animated through the pictures of
// the image list in use, with its stop menu. Works, silently, where the
// desktop has no notification area.
class TrayIcon final : public QObject, public core::TrayIcon {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    void setImageList(core::TrayImageList list) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    bool acceptsBalloons() const override;
    void showBalloon(const std::string& title, const std::string& text, int timeoutMs) override;

    core::TrayImageList imageList() const { return m_list; }
    // The pictures of one image list, drawn by the program.
    static std::vector<QIcon> images(core::TrayImageList list);

signals:
    // "Stop Global Hook (System)" or a click on the icon.
    void stopGlobalHookRequested();
    // "Stop Local Hook (Self)".
    void stopLocalHookRequested();

private:
    void showFrame();

    QSystemTrayIcon* m_tray;
    QMenu* m_menu;
    QTimer m_animation;
    core::TrayImageList m_list = core::TrayImageList::ImageListTrayIcon;
    std::map<core::TrayImageList, std::vector<QIcon>> m_images;
    size_t m_frame = 0;
    bool m_visible = false;
};

} // namespace gestalo::ui

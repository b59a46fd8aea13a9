#pragma once

// What the global recorder needs from the windows around it. The UI
// implements these; tests use simple recording fakes.

#include <string>

namespace gestalo::core {

class Capture;

// The image lists the tray icon cycles through, one per recorder state.
enum class TrayImageList {
    ImageListTrayIcon, // recording
    ImageListCamera, // an extra screenshot was just taken
    ImageListTrayIconPause, // paused while F10 is held
    ImageListTrayIconSelf, // self capture
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual void setImageList(TrayImageList list) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // False where the desktop has no notification area.
    virtual bool acceptsBalloons() const = 0;
    virtual void showBalloon(const std::string& title, const std::string& text, int timeoutMs) = 0;
};

class RecorderHost {
public:
    virtual ~RecorderHost() = default;
    // Shows the main window maximized and gives it the focus.
    virtual void showMainWindowMaximized() = 0;
    // Maximizes the main window and brings it to the foreground.
    virtual void bringMainWindowToFront() = 0;
    virtual void closeCaptureAreaForm() = 0;
    virtual void setStatusPanelText(const std::string& text) = 0;
    // The save timer fired after a recording: save the capture recorded into.
    virtual void startProjectSave(Capture& capture) = 0;
    virtual bool selfCaptureRunning() const { return false; }
};

} // namespace gestalo::core

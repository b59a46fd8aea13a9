#pragma once

// Capture > Begin Self Capture and Pause Self Capture, and the tray's Stop
// Local Hook (Self): recording the program's own windows into a session of
// its own, handed on when the capture pauses.

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace gestalo::core {
class CaptureSession;
class SelfCapturer;
} // namespace gestalo::core

namespace gestalo::ui {

struct AppContext;
class SelfCaptureFilter;
class TrayIcon;

class SelfCaptureCommands final : public QObject {
    Q_OBJECT
public:
    // handOver receives the records of a paused self capture; frame is the
    // window whose place the capture records.
    using HandOver = std::function<void(std::unique_ptr<core::CaptureSession>)>;
    SelfCaptureCommands(AppContext& context, TrayIcon& tray, QWidget& frame, HandOver handOver);
    ~SelfCaptureCommands() override;

    void beginSelfCapture();
    void pauseSelfCapture();
    // Nothing recorded is kept.
    void stopLocalHook();

    core::SelfCapturer& selfCapturer() { return *m_selfCapturer; }

private:
    QWidget& m_frame;
    HandOver m_handOver;
    std::unique_ptr<core::SelfCapturer> m_selfCapturer;
    // What a running self capture records into, until it is handed on.
    std::unique_ptr<core::CaptureSession> m_session;
    std::unique_ptr<SelfCaptureFilter> m_filter;
};

} // namespace gestalo::ui

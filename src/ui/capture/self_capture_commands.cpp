#include "ui/capture/self_capture_commands.h"

#include "core/base/program_state.h"
#include "core/capture/self_capture.h"
#include "core/session/capture_session.h"
#include "ui/capture/self_capture_filter.h"
#include "ui/capture/tray_icon.h"
#include "ui/common/app_context.h"

#include <QWidget>

namespace gestalo::ui {

SelfCaptureCommands::SelfCaptureCommands(AppContext& context, TrayIcon& tray, QWidget& frame, HandOver handOver)
    : QObject(&frame)
    , m_frame(frame)
    , m_handOver(std::move(handOver))
    , m_selfCapturer(std::make_unique<core::SelfCapturer>(
          context.state, tray, core::SelfCapturePlatform { context.grabber, context.clock, context.dialogs }))
    , m_filter(std::make_unique<SelfCaptureFilter>(*m_selfCapturer, context.state.SelfCapture))
{
    connect(&tray, &TrayIcon::stopLocalHookRequested, this, &SelfCaptureCommands::stopLocalHook);
}

// The filter sees every event until then: it goes before the capturer.
SelfCaptureCommands::~SelfCaptureCommands() { m_filter.reset(); }

void SelfCaptureCommands::beginSelfCapture()
{
    const QRect frame = m_frame.frameGeometry();
    // A session of its own: the self capture never touches an open capture's
    // pictures, event numbers or log.
    auto session = std::make_unique<core::CaptureSession>();
    if (m_selfCapturer->beginSelfCapture(
            core::Rect { frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height() },
            session->recordingTarget()))
        m_session = std::move(session);
}

void SelfCaptureCommands::pauseSelfCapture()
{
    if (!m_selfCapturer->pauseSelfCapture())
        return;
    m_selfCapturer->forgetTarget();
    if (!m_session)
        return;
    m_session->capture().notifyEventTreeReset();
    if (m_session->capture().eventTree().hasChildren())
        m_session->markModified();
    m_handOver(std::move(m_session));
}

void SelfCaptureCommands::stopLocalHook()
{
    m_selfCapturer->stopLocalHook();
    m_selfCapturer->forgetTarget();
    m_session.reset();
}

} // namespace gestalo::ui

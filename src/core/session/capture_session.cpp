#include "core/session/capture_session.h"

namespace gestalo::core {

CaptureSession::CaptureSession(SnapEncoder& encoder)
    : m_bitmapList(encoder)
{
    m_capture.addListener(*this);
}

CaptureSession::~CaptureSession() { m_capture.removeListener(*this); }

void CaptureSession::eventNodeAdded(TreeNode&) { markModified(); }

void CaptureSession::setEditPosition(int position)
{
    const bool was = isModified();
    m_position = position;
    changeModified(was);
}

void CaptureSession::editHistoryCleared()
{
    const bool was = isModified();
    m_position = 0;
    m_savedPosition = was ? kUnreachable : 0;
    changeModified(was);
}

void CaptureSession::markModified()
{
    const bool was = isModified();
    m_savedPosition = kUnreachable;
    changeModified(was);
}

void CaptureSession::markSaved()
{
    const bool was = isModified();
    m_savedPosition = m_position;
    changeModified(was);
}

void CaptureSession::changeModified(bool wasModified)
{
    if (wasModified != isModified())
        m_capture.notifyModifiedChanged();
}

} // namespace gestalo::core

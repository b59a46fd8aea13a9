#pragma once

// One capture and everything that belongs to it alone: its snapshot list,
// its report log, where it is stored, and whether it holds work that is not
// on disk. Recorders record into the session they were started with and
// windows show a session, so captures open side by side never share
// pictures, event numbers or logs.

#include "core/base/program_state.h"
#include "core/capture/capture.h"
#include "core/capture/recording_target.h"
#include "core/capture/report_log.h"
#include "core/capture/snapshot_list.h"

namespace gestalo::core {

class CaptureSession final : private CaptureListener {
public:
    explicit CaptureSession(SnapEncoder& encoder = SnapEncoder::shared());
    ~CaptureSession() override;
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    Capture& capture() { return m_capture; }
    const Capture& capture() const { return m_capture; }
    BitmapList& bitmapList() { return m_bitmapList; }
    const BitmapList& bitmapList() const { return m_bitmapList; }
    ReportLog& reportLog() { return m_reportLog; }
    const ReportLog& reportLog() const { return m_reportLog; }
    // What a recorder started on this session writes into.
    RecordingTarget recordingTarget() { return { m_capture, m_bitmapList, m_reportLog }; }
    OpenProject& project() { return m_project; }
    const OpenProject& project() const { return m_project; }

    // Modified: the capture holds work a save would write and that is not
    // on disk. The edit history (the undo stack) reports where it stands;
    // going back to where it stood at the last save clears the mark.
    bool isModified() const { return m_position != m_savedPosition; }
    // Where the edit history stands now (the undo stack's index).
    void setEditPosition(int position);
    // The edit history was emptied; what it held stays modified until saved.
    void editHistoryCleared();
    // A change no undo can take back (a recording, a recovery, images
    // deleted from the folder): modified until the next save.
    void markModified();
    // Everything shown is on disk now.
    void markSaved();

private:
    void changeModified(bool wasModified);
    // A recorded event is new work.
    void eventNodeAdded(TreeNode& node) override;

    static constexpr int kUnreachable = -1;

    Capture m_capture;
    BitmapList m_bitmapList;
    ReportLog m_reportLog;
    OpenProject m_project;
    int m_position = 0;
    int m_savedPosition = 0;
};

} // namespace gestalo::core

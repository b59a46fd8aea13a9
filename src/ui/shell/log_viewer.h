#pragma once

// The log viewer: a read-only view of the report log of one capture. The
// log itself is the session's core::ReportLog; this window follows its
// changes. A capture whose log is empty in memory shows its project's file.

#include <QWidget>

#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace gestalo::core {
class CaptureSession;
}

namespace gestalo::ui {

struct AppContext;

class LogViewer final : public QWidget {
    Q_OBJECT
public:
    explicit LogViewer(AppContext& context, QWidget* parent = nullptr);
    ~LogViewer() override;

    QPlainTextEdit* logText() const { return m_memo; }
    QPushButton* closeButton() const { return m_close; }

    // Capture > Log file viewer...: without a capture only a message;
    // otherwise shows the capture's log (from the project's file when the
    // log is empty, saying so when there is none). Takes the log's change
    // notification until another session is shown or this one is forgotten.
    void openViewer(core::CaptureSession* session);
    void showCurrentLog();
    // The session goes away.
    void forgetSession(const core::CaptureSession& session);
    // "Close": hides the window; the log stays.
    void closeClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reportLogChanged();
    void showLog();

    void follow(core::CaptureSession* session);

    AppContext& m_context;
    core::CaptureSession* m_session = nullptr;
    QPlainTextEdit* m_memo;
    QPushButton* m_close;
    std::vector<std::string> m_shown; // the lines the memo holds
    bool m_stale = true;
};

} // namespace gestalo::ui

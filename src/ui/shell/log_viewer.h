#pragma once

// The log viewer: a read-only view of the program-wide report log. The log
// itself is core::ReportLog; this window follows its changes and, each time
// it is opened, reloads it from the open project's log file.

#include <QWidget>

#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace gestalo::ui {

struct AppContext;

class LogViewer final : public QWidget {
    Q_OBJECT
public:
    // Takes the report log's change notification until it is destroyed.
    explicit LogViewer(AppContext& context, QWidget* parent = nullptr);
    ~LogViewer() override;

    QPlainTextEdit* logText() const { return m_memo; }
    QPushButton* closeButton() const { return m_close; }

    // Capture > Log file viewer...: without an open capture only a message;
    // otherwise reloads the log from the project's file (saying so when
    // there is none) and shows the window.
    void openViewer(bool captureOpen);
    void FormShow();
    // "Close": hides the window; the log stays.
    void closeClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reportLogChanged();
    void showLog();

    AppContext& m_context;
    QPlainTextEdit* m_memo;
    QPushButton* m_close;
    std::vector<std::string> m_shown; // the lines the memo holds
    bool m_stale = true;
};

} // namespace gestalo::ui

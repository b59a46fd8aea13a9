#include "ui/shell/log_viewer.h"

#include "core/session/capture_session.h"

#include "core/base/error.h"
#include "core/capture/report_log.h"
#include "core/shell/log_file.h"
#include "platform/user_dialogs.h"
#include "ui/common/app_context.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace gestalo::ui {

LogViewer::LogViewer(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
    , m_memo(new QPlainTextEdit(this))
    , m_close(new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "Close", this))
{
    setObjectName("FormLogFile");
    setWindowTitle("LogFile preview");
    resize(760, 520);

    m_memo->setObjectName("Memo1");
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    m_close->setObjectName("BitBtn1");
    connect(m_close, &QPushButton::clicked, this, &LogViewer::closeClicked);

    auto* panel = new QHBoxLayout;
    panel->addStretch(1);
    panel->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addLayout(panel);
}

LogViewer::~LogViewer() { follow(nullptr); }

void LogViewer::follow(core::CaptureSession* session)
{
    if (m_session == session)
        return;
    if (m_session)
        m_session->reportLog().setOnChanged({});
    m_session = session;
    m_shown.clear();
    m_memo->clear();
    m_stale = true;
    if (m_session)
        m_session->reportLog().setOnChanged([this] { reportLogChanged(); });
}

void LogViewer::forgetSession(const core::CaptureSession& session)
{
    if (m_session == &session) {
        follow(nullptr);
        hide();
    }
}

void LogViewer::openViewer(core::CaptureSession* session)
{
    if (!session) {
        m_context.dialogs.showMessage(std::string(core::kNoCaptureForLogMessage));
        return;
    }
    follow(session);
    showCurrentLog();
    show();
    raise();
    activateWindow();
}

void LogViewer::showCurrentLog()
{
    if (!m_session)
        return;
    // The log in memory is what the next save writes, evaluation included;
    // the file stands in only for a log that is not in memory.
    if (m_session->reportLog().lines().empty()) {
        try {
            if (core::reloadReportLog(m_session->project(), m_session->reportLog()) == core::LogFileLoad::NotFound)
                m_context.dialogs.showMessage(std::string(core::kNoLogFileMessage));
        } catch (const core::Error& e) {
            m_context.dialogs.showMessage(e.what());
        }
    }
    showLog();
}

void LogViewer::closeClicked() { hide(); }

void LogViewer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale)
        showLog();
}

void LogViewer::reportLogChanged()
{
    // A hidden viewer catches up when it is shown, not once per recorded event.
    if (isVisible())
        showLog();
    else
        m_stale = true;
}

void LogViewer::showLog()
{
    m_stale = false;
    static const std::vector<std::string> kNone;
    const std::vector<std::string>& lines = m_session ? m_session->reportLog().lines() : kNone;
    // While recording, the log only grows at its end: append rather than redraw it all.
    const bool grown = lines.size() >= m_shown.size() && !m_shown.empty()
        && std::equal(m_shown.begin(), m_shown.end(), lines.begin());
    if (grown) {
        for (size_t i = m_shown.size(); i < lines.size(); ++i) {
            m_memo->appendPlainText(QString::fromLatin1(lines[i]));
            m_shown.push_back(lines[i]);
        }
        return;
    }
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        text.push_back(QString::fromLatin1(line));
    m_memo->setPlainText(text.join('\n'));
    m_shown = lines;
}

} // namespace gestalo::ui

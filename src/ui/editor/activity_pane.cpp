#include "ui/editor/activity_pane.h"

#include "ui/editor/editor_context.h"
#include "ui/editor/pane_layout.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace gestalo::ui {

ActivityPane::ActivityPane(EditorContext& context, QWidget* parent)
    : QGroupBox("User Input description", parent)
    , m_context(context)
{
    setObjectName("GroupBoxActivity");
    m_lines = new QPlainTextEdit;
    m_lines->setObjectName("MemoActivity");
    m_lines->setReadOnly(true);
    m_lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_lines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lines);

    // Parented by the layout the window puts it in.
    m_chart = new QFrame;
    m_chart->setObjectName("Chart1");
    m_chart->setFrameShape(QFrame::StyledPanel);
    m_chart->setMinimumHeight(kMinimumPaneSize);
    m_chartTitle = new QLabel;
    m_chartTitle->setObjectName("Chart1Title");
    m_chartTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* chartLayout = new QVBoxLayout(m_chart);
    chartLayout->addWidget(m_chartTitle);

    connect(&m_context, &EditorContext::activityLineAppended, m_lines, [this](const QString& line) {
        m_lines->appendPlainText(line);
        keepNewestLineAtLeftEdge();
    });
    connect(&m_context, &EditorContext::activityLinesReset, this, &ActivityPane::showActivity);
}

void ActivityPane::showChartTitle() { m_chartTitle->setText("User Activity"); }

void ActivityPane::showActivity()
{
    QString text;
    for (const std::string& line : m_context.capture().MemoActivity()) {
        if (!text.isEmpty())
            text += '\n';
        text += QString::fromLatin1(line);
    }
    m_lines->setPlainText(text);
    keepNewestLineAtLeftEdge();
}

// The cursor at the start of the last line: the view follows the newest
// line without scrolling sideways to its end.
void ActivityPane::keepNewestLineAtLeftEdge()
{
    QTextCursor cursor = m_lines->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock);
    m_lines->setTextCursor(cursor);
    m_lines->horizontalScrollBar()->setValue(0);
}

} // namespace gestalo::ui

#include "ui/editor/activity_pane.h"

#include "core/base/tree_node.h"
#include "core/capture/event_records.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/pane_layout.h"
#include "ui/visual/activity_chart_view.h"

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
    m_chart = new ActivityChartView(ActivityChartView::Zooming::Off);
    m_chart->setObjectName("Chart1");
    m_chart->setMinimumHeight(kMinimumPaneSize);
    connect(m_chart, &ActivityChartView::doubleClicked, this, &ActivityPane::bigChartRequested);
    connect(m_chart, &ActivityChartView::eventClicked, this, &ActivityPane::selectEvent);
    connect(&m_context, &EditorContext::nodeShown, this, &ActivityPane::followShownNode);
    connect(&m_context, &EditorContext::treeReset, this, [this] { m_chart->highlightEvent(-1); });

    connect(&m_context, &EditorContext::activityLineAppended, m_lines, [this](const QString& line) {
        m_lines->appendPlainText(line);
        keepNewestLineAtLeftEdge();
    });
    connect(&m_context, &EditorContext::activityLinesReset, this, &ActivityPane::showActivity);
}

void ActivityPane::showChartTitle() { m_chart->setTitle(QString::fromLatin1(core::kChartTitle)); }

std::string ActivityPane::UpDateChart()
{
    auto activity
        = std::make_shared<core::ActivityChart>(core::buildActivityChart(m_context.capture().simulationLines()));
    std::string error = activity->error;
    m_activity = std::move(activity);
    m_chart->showActivity(m_activity);
    followShownNode(m_context.shownNode());
    return error;
}

namespace {

// n of an event node's id "event" + n; -1 for anything else.
int64_t eventNumberOf(const core::TreeNode& node)
{
    const std::string id = core::ExtractValueFromTTreeNode(node, "id");
    if (node.text() != "event" || !id.starts_with("event") || id.size() == 5)
        return -1;
    int64_t number = 0;
    for (char c : id.substr(5)) {
        if (c < '0' || c > '9' || number > (INT64_MAX - 9) / 10)
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

} // namespace

bool ActivityPane::selectEvent(qint64 eventNumber)
{
    core::TreeNode& root = m_context.capture().eventTree();
    for (int i = 0; i < root.childCount(); ++i)
        if (eventNumberOf(root.child(i)) == eventNumber) {
            m_context.showNode(&root.child(i));
            emit eventSelected();
            return true;
        }
    return false;
}

void ActivityPane::followShownNode(core::TreeNode* node)
{
    // An attribute child shows its event's bars.
    while (node && node->parent() && node->parent()->parent())
        node = node->parent();
    m_chart->highlightEvent(node ? eventNumberOf(*node) : -1);
}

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

#pragma once

// The capture's activity lines ("User Input description") and its activity
// chart. The chart is rebuilt only when UpDateChart is called (after a
// recording, opening, saving), not on every recorded event.

#include "core/visual/activity_chart.h"

#include <QGroupBox>

#include <memory>
#include <string>

class QPlainTextEdit;

namespace gestalo::core {
class TreeNode;
}

namespace gestalo::ui {

class ActivityChartView;
class EditorContext;

class ActivityPane final : public QGroupBox {
    Q_OBJECT
public:
    explicit ActivityPane(EditorContext& context, QWidget* parent = nullptr);

    // The chart; the window places it.
    ActivityChartView* chart() const { return m_chart; }
    void showChartTitle();
    // Rebuilds the chart from the capture's simulation document. Returns why
    // the chart stayed empty, or an empty text.
    std::string UpDateChart();
    const std::shared_ptr<const core::ActivityChart>& activity() const { return m_activity; }
    // Selects and shows the event node numbered eventNumber; false when the
    // tree has none.
    bool selectEvent(qint64 eventNumber);

signals:
    // The chart was double-clicked: the big chart is to show it.
    void bigChartRequested();
    // A click on a bar selected and showed its event.
    void eventSelected();

private:
    void keepNewestLineAtLeftEdge();
    void showActivity();

    EditorContext& m_context;
    QPlainTextEdit* m_lines = nullptr;
    void followShownNode(core::TreeNode* node);

    ActivityChartView* m_chart = nullptr;
    std::shared_ptr<const core::ActivityChart> m_activity;
};

} // namespace gestalo::ui

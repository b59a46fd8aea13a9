#pragma once

// The capture's activity lines ("User Input description") and the area of
// its activity chart.

#include <QGroupBox>

class QFrame;
class QLabel;
class QPlainTextEdit;

namespace gestalo::ui {

class EditorContext;

class ActivityPane final : public QGroupBox {
    Q_OBJECT
public:
    explicit ActivityPane(EditorContext& context, QWidget* parent = nullptr);

    // The chart area; the window places it.
    QFrame* chart() const { return m_chart; }
    void showChartTitle();

private:
    void keepNewestLineAtLeftEdge();
    void showActivity();

    EditorContext& m_context;
    QPlainTextEdit* m_lines = nullptr;
    QFrame* m_chart = nullptr;
    QLabel* m_chartTitle = nullptr;
};

} // namespace gestalo::ui

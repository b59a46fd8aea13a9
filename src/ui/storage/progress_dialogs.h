#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace gestalo::ui {

// A small window shown while a long job runs: a bold line, a progress bar
// and the program's memory figure. It does not block the rest of the program.
class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    ProgressWindow(const QString& objectName, const QString& caption, const QString& text,
        const QString& memoryLabelName, QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_label; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* memoryLabel() const { return m_memory; }

    // Position done of total: bar at the truncation of done * 100 / total,
    // memory label refreshed.
    void setProgress(int done, int total);
    void setPercent(int percent);

private:
    QLabel* m_label;
    QProgressBar* m_progress;
    QLabel* m_memory;
};

class SavingProgressDialog final : public ProgressWindow {
    Q_OBJECT
public:
    explicit SavingProgressDialog(QWidget* parent = nullptr);
};

class OpeningProgressDialog final : public ProgressWindow {
    Q_OBJECT
public:
    explicit OpeningProgressDialog(QWidget* parent = nullptr);
};

} // namespace gestalo::ui

#pragma once

#include <QMainWindow>

class QLabel;
class QMdiArea;

namespace gestalo::ui {

// The program's frame: a multiple-document area holding the capture window
// and the other child windows, and a status bar with one panel.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // Maximized, also where no window manager honours the request.
    void showMaximizedOnScreen();

    QMdiArea* mdiArea() const { return m_mdiArea; }
    // The status bar's single panel.
    void setStatusPanelText(const QString& text);
    QString statusPanelText() const;

private:
    QMdiArea* m_mdiArea = nullptr;
    QLabel* m_statusPanel = nullptr;
};

} // namespace gestalo::ui

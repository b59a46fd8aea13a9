#include "ui/shell/main_window.h"

#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>

namespace gestalo::ui {

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName("Form1");
    setWindowTitle("Orvanta GUI Simulation Editor (Gestalo-GUI)");
    resize(1024, 768);

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName("MdiArea");
    m_mdiArea->setBackground(QBrush(QColor(51, 51, 153)));
    setCentralWidget(m_mdiArea);

    m_statusPanel = new QLabel(this);
    m_statusPanel->setObjectName("StatusPanel0");
    statusBar()->addWidget(m_statusPanel, 1);
}

void TForm1::showMaximizedOnScreen()
{
    if (QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    showMaximized();
}

void TForm1::setStatusPanelText(const QString& text) { m_statusPanel->setText(text); }

QString TForm1::statusPanelText() const { return m_statusPanel->text(); }

} // namespace gestalo::ui

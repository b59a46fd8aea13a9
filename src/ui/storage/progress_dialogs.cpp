#include "ui/storage/progress_dialogs.h"

#include "core/base/error.h"
#include "core/storage/memory_usage.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace gestalo::ui {

ProgressWindow::ProgressWindow(const QString& objectName, const QString& caption, const QString& text,
    const QString& memoryLabelName, QWidget* parent)
    : QDialog(parent)
    , m_label(new QLabel(text, this))
    , m_progress(new QProgressBar(this))
    , m_memory(new QLabel(this))
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(false);
    m_label->setObjectName("Label1");
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    m_progress->setObjectName("ProgressBar1");
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_memory->setObjectName(memoryLabelName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(10);
    layout->addWidget(m_label);
    layout->addWidget(m_progress);
    layout->addWidget(m_memory);
    setFixedSize(380, 130);
}

void ProgressWindow::setPercent(int percent) { m_progress->setValue(percent); }

void ProgressWindow::setProgress(int done, int total)
{
    setPercent(total > 0 ? static_cast<int>(static_cast<int64_t>(done) * 100 / total) : 0);
    try {
        m_memory->setText(QString::fromLatin1(core::memoryUsedText(core::CurrentMemoryUsage()).c_str()));
    } catch (const core::Error&) {
        m_memory->clear(); // the figure is a courtesy; the job goes on without it
    }
}

SavingProgressDialog::SavingProgressDialog(QWidget* parent)
    : ProgressWindow("FormSaving", "Saving...", "Saving files. Please wait...", "LabelSaveMemory", parent)
{
}

OpeningProgressDialog::OpeningProgressDialog(QWidget* parent)
    : ProgressWindow("FormOpening", "Opening files...", "Loading files. Please wait...", "LabelMemory", parent)
{
}

} // namespace gestalo::ui

#include "ui/system/resolution_change.h"

#include "core/base/program_state.h"
#include "core/system/resolution_rules.h"
#include "platform/desktop_settings.h"
#include "ui/common/warning_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace gestalo::ui {

namespace {

QString countdownText(int seconds)
{
    return QString("Keep the new screen resolution? The previous resolution returns in %1 seconds.").arg(seconds);
}

} // namespace

KeepResolutionDialog::KeepResolutionDialog(QWidget* parent)
    : QDialog(parent)
    , m_label(new QLabel(countdownText(15), this))
    , m_timer(new QTimer(this))
{
    setObjectName("KeepResolutionDialog");
    setWindowTitle("Screen Resolution");
    setModal(true);
    setMinimumWidth(380);
    m_label->setObjectName("LabelCountdown");
    m_label->setWordWrap(true);
    m_label->setMinimumWidth(340);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* keep = buttons->addButton("Keep", QDialogButtonBox::AcceptRole);
    keep->setObjectName("ButtonKeep");
    // The safe answer is the default: Enter pressed blindly brings the old mode back.
    QPushButton* revert = buttons->addButton("Revert", QDialogButtonBox::RejectRole);
    revert->setObjectName("ButtonRevert");
    revert->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(buttons);

    m_timer->setObjectName("TimerCountdown");
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &KeepResolutionDialog::tick);
    m_timer->start();
}

void KeepResolutionDialog::tick()
{
    if (--m_secondsLeft <= 0) {
        expire();
        return;
    }
    m_label->setText(countdownText(m_secondsLeft));
}

void KeepResolutionDialog::expire()
{
    m_timer->stop();
    m_secondsLeft = 0;
    reject();
}

int ChangeResolution(platform::DesktopSettings& desktop, uint32_t XRes, uint32_t YRes, QWidget* parent)
{
    const int oldWidth = desktop.screenWidth();
    const int oldHeight = desktop.screenHeight();
    const int result = desktop.changeResolution(static_cast<int>(XRes), static_cast<int>(YRes));
    if (result != platform::kResolutionChanged)
        return result;
    if (oldWidth == static_cast<int>(XRes) && oldHeight == static_cast<int>(YRes))
        return result;
    KeepResolutionDialog keep(parent);
    // Centred on the new screen: the parent may now lie outside it.
    keep.adjustSize();
    keep.move(std::max(0, (static_cast<int>(XRes) - keep.width()) / 2),
        std::max(0, (static_cast<int>(YRes) - keep.height()) / 2));
    if (keep.exec() == QDialog::Accepted)
        return result;
    desktop.changeResolution(oldWidth, oldHeight);
    return platform::kResolutionFailed;
}

void ResolutionCheckAndWarning(
    const core::OpenProject& project, platform::DesktopSettings& desktop, WarningDialog& warning, QWidget* parent)
{
    const auto question
        = core::resolutionWarningText(desktop.screenWidth(), desktop.screenHeight(), project.iResW, project.iResH);
    if (!question)
        return;
    warning.setText(QString::fromStdString(*question));
    if (warning.exec() == QDialog::Accepted)
        ChangeResolution(desktop, project.iResW, project.iResH, parent);
}

} // namespace gestalo::ui

#include "ui/common/warning_dialog.h"

#include "core/system/tone_generator.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace gestalo::ui {

WarningDialog::WarningDialog(platform::SoundPlayer& sound, platform::UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_sound(sound)
    , m_dialogs(dialogs)
    , m_label(new QLabel(this))
{
    setObjectName("FormWarning");
    setWindowTitle("WARNING");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    setMinimumWidth(380);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));
    icon->setAlignment(Qt::AlignTop);
    m_label->setObjectName("Label1");
    m_label->setWordWrap(true);
    m_label->setMinimumWidth(300);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    m_ok->setObjectName("ButtonOK");
    m_ok->setDefault(true);
    m_cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    m_cancel->setObjectName("ButtonCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(m_label, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

void WarningDialog::setText(const QString& text) { m_label->setText(text); }

bool WarningDialog::ask(const QString& text, DefaultAnswer defaultAnswer)
{
    setText(text);
    QPushButton* preferred = defaultAnswer == DefaultAnswer::Cancel ? m_cancel : m_ok;
    preferred->setDefault(true);
    preferred->setFocus();
    const bool accepted = exec() == QDialog::Accepted;
    m_ok->setDefault(true);
    m_ok->setFocus();
    return accepted;
}

void WarningDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // After the dialog has been painted, so the operator sees what the tones are about.
    QTimer::singleShot(0, this, [this] {
        core::MakeSound(m_sound, m_dialogs, 1200, 100, core::kToneVolume);
        core::MakeSound(m_sound, m_dialogs, 800, 150, core::kToneVolume);
    });
}

} // namespace gestalo::ui

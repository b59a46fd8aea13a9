#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace gestalo::platform {
class SoundPlayer;
class UserDialogs;
} // namespace gestalo::platform

namespace gestalo::ui {

// The confirmation box: the caller sets the text, shows it modally and acts
// on OK. Two short tones sound each time it is shown.
class WarningDialog final : public QDialog {
    Q_OBJECT
public:
    WarningDialog(platform::SoundPlayer& sound, platform::UserDialogs& dialogs, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_label; }
    void setText(const QString& text);

    enum class DefaultAnswer { Ok, Cancel };
    // Shows text modally with the given button as the one Enter presses;
    // true when the operator chose OK. OK is the default again afterwards.
    bool ask(const QString& text, DefaultAnswer defaultAnswer);

protected:
    void showEvent(QShowEvent* event) override;

private:
    platform::SoundPlayer& m_sound;
    platform::UserDialogs& m_dialogs;
    QLabel* m_label;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace gestalo::ui

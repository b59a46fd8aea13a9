#pragma once

#include <QDialog>

class QLabel;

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

    QLabel* Label1() const { return m_label; }
    void setText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    platform::SoundPlayer& m_sound;
    platform::UserDialogs& m_dialogs;
    QLabel* m_label;
};

} // namespace gestalo::ui

#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QTimer;

namespace gestalo::core {
struct OpenProject;
struct ProgramState;
}
namespace gestalo::platform {
class DesktopSettings;
}

namespace gestalo::ui {

class WarningDialog;

// Asks whether to keep a resolution just set; without an answer within
// 15 s the previous one comes back, so a mode the monitor cannot show
// undoes itself.
class KeepResolutionDialog final : public QDialog {
    Q_OBJECT
public:
    explicit KeepResolutionDialog(QWidget* parent = nullptr);
    // The time is up: the same as answering "Revert".
    void expire();
    int secondsLeft() const { return m_secondsLeft; }

private:
    void tick();
    QLabel* m_label;
    QTimer* m_timer;
    int m_secondsLeft = 15;
};

// Sets the display to width by height; on success asks whether to keep it
// and returns to the old size when the answer is not "Keep". The result is
// the desktop's code of the change (0 when the new size stays).
int ChangeResolution(platform::DesktopSettings& desktop, uint32_t XRes, uint32_t YRes, QWidget* parent);

// After a project is opened: offers to switch to the resolution it was
// recorded at when the screen differs.
void ResolutionCheckAndWarning(
    const core::OpenProject& project, platform::DesktopSettings& desktop, WarningDialog& warning, QWidget* parent);

} // namespace gestalo::ui

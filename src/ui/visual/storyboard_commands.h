#pragma once

// Capture > StoryBoarding and the play buttons: the active capture as a
// modal slide show over its capture area, the main window minimized
// meanwhile; and the Player tool bar's Step by Step switch.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace gestalo::core {
class CaptureSession;
}

namespace gestalo::ui {

struct AppContext;
class StoryboardWindow;

class StoryboardCommands final : public QObject {
    Q_OBJECT
public:
    // activeSession: the session shown and the object whose destruction
    // takes it away (its window), or nulls when no capture is open.
    struct Shown {
        core::CaptureSession* session = nullptr;
        QObject* owner = nullptr;
    };
    StoryboardCommands(AppContext& context, QWidget& frame, std::function<Shown()> activeSession);
    ~StoryboardCommands() override;

    // Also minimized while the slides show.
    void setCaptureAreaForm(QWidget* form) { m_captureAreaForm = form; }
    void playStoryboard();
    // Returns the new StepByStep.
    bool toggleStepByStep();

    StoryboardWindow* storyboardWindow() const { return m_storyboard; }

private:
    AppContext& m_context;
    QWidget& m_frame;
    std::function<Shown()> m_activeSession;
    QPointer<QWidget> m_captureAreaForm;
    StoryboardWindow* m_storyboard = nullptr;
};

} // namespace gestalo::ui

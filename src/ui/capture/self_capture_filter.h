#pragma once

// Watches the messages of the program's own windows for self capture: every
// event the window system hands to one of the program's top-level windows
// (QWindow), before any widget sees it, translated to a message number.
//
//   Qt event                         message number
//   KeyPress / KeyRelease            256 / 257
//   MouseMove                        512
//   left press / release / double    513 / 514 / 515
//   right press / release / double   516 / 517 / 518
//   middle press / release / double  519 / 520 / 521
//   Wheel                            522
//   other button press / release     523 / 524
//   any other event of type T        1024 + T (QEvent::Type)
//
// Only 256, 257, 512, 513, 514, 516, 517, 519 and 520 become events; the
// others appear as numbers in the activity lines.

#include <QObject>

#include <cstdint>

class QEvent;

namespace gestalo::core {
class SelfCapturer;
struct SelfMessage;
} // namespace gestalo::core

namespace gestalo::ui {

// The message number and values of an event, as the table above says.
core::SelfMessage selfMessageOf(const QEvent& event);

class SelfCaptureFilter final : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application until destroyed.
    SelfCaptureFilter(core::SelfCapturer& capturer, const bool& running, QObject* parent = nullptr);
    ~SelfCaptureFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    core::SelfCapturer& m_capturer;
    const bool& m_running;
};

} // namespace gestalo::ui

#pragma once

// The live test area of the settings window's "Joystick Events" page: the
// direction picture, the two position sliders and the four button lamps.

#include <QWidget>

#include <array>

class QLabel;
class QSlider;

namespace gestalo::core {
struct JoystickView;
}

namespace gestalo::ui {

class JoystickTestArea final : public QWidget {
    Q_OBJECT
public:
    explicit JoystickTestArea(QWidget* parent = nullptr);

    void showView(const core::JoystickView& view);
    // "Capturer Enabled": the sliders follow it.
    void setCaptureEnabled(bool enabled);
    // Whether a joystick is there to test.
    void setJoystickPresent(bool present);

    QLabel* directionPicture() const { return m_picture; }
    QSlider* xSlider() const { return m_sliderX; }
    QSlider* ySlider() const { return m_sliderY; }
    QLabel* lamp(int index) const { return m_lamps[static_cast<size_t>(index)]; }
    QLabel* statusLabel() const { return m_status; }
    int shownPicture() const { return m_shownPicture; }

private:
    QLabel* m_status;
    QLabel* m_picture;
    QSlider* m_sliderX;
    QSlider* m_sliderY;
    std::array<QLabel*, 4> m_lamps {};
    int m_shownPicture = -1;
};

} // namespace gestalo::ui

#pragma once

// The after images of the shown event: the strip, the "Show all images from
// current point to the end" switch and the smart search controls it reveals.

#include <QGroupBox>

class QCheckBox;
class QScrollArea;
class QSlider;

namespace gestalo::ui {

class EditorContext;

class ImageStrip final : public QGroupBox {
    Q_OBJECT
public:
    explicit ImageStrip(EditorContext& context, QWidget* parent = nullptr);

    QScrollArea* strip() const { return m_strip; }
    QCheckBox* showAllBox() const { return m_showAll; }
    QWidget* sensitivityPanel() const { return m_sensitivityPanel; }
    QSlider* sensitivitySlider() const { return m_sensitivity; }
    QCheckBox* smartSearchBox() const { return m_smartSearch; }

    // Sets the show-all switch from the program-wide one.
    void followShowAllToTheEnd();

private:
    void showAllToggled(bool checked);

    EditorContext& m_context;
    QCheckBox* m_showAll = nullptr;
    QWidget* m_sensitivityPanel = nullptr;
    QSlider* m_sensitivity = nullptr;
    QCheckBox* m_smartSearch = nullptr;
    QScrollArea* m_strip = nullptr;
};

} // namespace gestalo::ui

#pragma once

// The before image of the shown event.

#include <QGroupBox>

class QLabel;
class QScrollArea;

namespace gestalo::ui {

class BeforeImagePane final : public QGroupBox {
    Q_OBJECT
public:
    explicit BeforeImagePane(QWidget* parent = nullptr);

    QLabel* image() const { return m_image; }
    // The snapshot number the before image shows (its property "tag"); -1
    // while it shows none, or no picture.
    int shownSnapshot() const;

private:
    QScrollArea* m_scrollArea = nullptr;
    QLabel* m_image = nullptr;
};

} // namespace gestalo::ui

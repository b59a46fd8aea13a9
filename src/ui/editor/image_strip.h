#pragma once

// The after images of the shown event: the strip, the "Show all images from
// current point to the end" switch and the smart search controls it reveals.

#include <QGroupBox>
#include <QPixmap>
#include <QPointer>

#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QScrollArea;
class QSlider;
class QToolButton;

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

    // The snapshot numbers of the strip's pictures in strip order: its
    // picture labels carry theirs in the property "tag".
    std::vector<int> shownSnapshots() const;
    // Frames the first picture of that snapshot in red and scrolls the strip
    // so that it starts at its left edge; clears any earlier frame.
    void markFound(int snapshotIndex);
    void clearFound();

    // To be called after the strip was filled anew in "Show all" mode: asks
    // for the smart search when it is switched on.
    void smartSearchAfterRebuild();
    // Shows how far a running smart search got; a total of 0 hides it.
    void showSearchProgress(int compared, int total);
    QProgressBar* searchProgress() const { return m_searchProgress; }
    QToolButton* cancelSearchButton() const { return m_cancelSearch; }

signals:
    // A smart search over the strip is to run now.
    void smartSearchRequested();
    void smartSearchCancelRequested();

private:
    void showAllToggled(bool checked);
    QLabel* pictureOf(int snapshotIndex) const;

    EditorContext& m_context;
    QCheckBox* m_showAll = nullptr;
    QWidget* m_sensitivityPanel = nullptr;
    QSlider* m_sensitivity = nullptr;
    QCheckBox* m_smartSearch = nullptr;
    QScrollArea* m_strip = nullptr;
    QProgressBar* m_searchProgress = nullptr;
    QToolButton* m_cancelSearch = nullptr;
    // The framed picture and what it showed before the frame.
    QPointer<QLabel> m_framed;
    QPixmap m_unframed;
};

} // namespace gestalo::ui

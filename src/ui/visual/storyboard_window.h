#pragma once

// The storyboard: the open capture as a slide show, one slide per event,
// each the event's before screenshot with its hot area, in a window placed
// exactly over the recorded capture area.
//
//   +------------------------------------------------------+
//   | slide (ZoomView "Image1"), the size of its picture   |
//   |                                                      |
//   |                                                      |
//   +------------------------------------------------------+
//   | "Navigation Tools": First Previous  3 / 12  Next Last|  shown while the
//   |                                         Export...    |  pointer is near
//   +------------------------------------------------------+  the bottom
//
// What a slide shows and how steps go are core rules (core/visual/storyboard.h).

#include "core/base/program_state.h"
#include "core/visual/storyboard.h"
#include "ui/visual/slide_picture_loader.h"
#include "ui/visual/storyboard_export.h"

#include <QDialog>

#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;

namespace gestalo::core {
class CaptureSession;
class TreeNode;
} // namespace gestalo::core

namespace gestalo::ui {

struct AppContext;
class ZoomView;

class StoryboardWindow final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNavigationBarHeight = 49;

    explicit StoryboardWindow(AppContext& context, QWidget* parent = nullptr);
    ~StoryboardWindow() override;

    // Reads the slides of the capture and goes back to the first one; the
    // capture must stay while the window shows (it is modal). The window
    // is placed over the capture area, not shown.
    void start(const core::CaptureSession& session);
    // Forgets the slides, e.g. when their capture goes.
    void forgetCapture();

    // Draws the slide at StoryBoardIndex.
    void StoryBoardUpDate();
    void showFirstSlide();
    void showPreviousSlide();
    void showNextSlide();
    void showLastSlide();
    // Asks for a folder, then writes every slide into it as a numbered PNG.
    void chooseFolderAndExport();
    // Starts writing the slides into folder, with a progress window while
    // it takes long; slidesExported follows with the files written, after a
    // failure is shown to the operator. Refused while an export runs.
    void exportSlidesTo(const QString& folder);

    int slideCount() const { return static_cast<int>(m_slides.size()); }
    int currentIndex() const;
    // The picture shown: its image name, empty when the slide shows none.
    QString shownImage() const { return m_shownImage; }
    core::Rect area() const { return m_area; }
    ZoomView& slideView() const { return *m_view; }
    QLabel& indexLabel() const { return *m_indexLabel; }
    QGroupBox& navigationBar() const { return *m_navigation; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void slidesExported(int written);

private:
    void step(core::StoryboardCommand command);
    void placeOverCaptureArea();
    void showNavigationBarFor(int y);
    void showBlank();
    // Shows a message now, or once the window is up while it is being shown.
    void report(const std::string& text);
    void prefetchAround(int index);
    SlideDrawing drawingOf(int index) const;

    AppContext& m_context;
    std::vector<const core::TreeNode*> m_slides; // TreeNodeArray
    core::Rect m_area;
    QString m_shownImage;
    // The last pointer position over the slide.
    int m_curX = 0;
    int m_curY = 0;
    bool m_deferMessages = false;
    SlidePictureLoader m_pictures;
    ZoomView* m_view;
    QGroupBox* m_navigation;
    QLabel* m_indexLabel;
    QPushButton* m_export;
    bool m_exporting = false;
    const core::CaptureSession* m_session = nullptr;
};

} // namespace gestalo::ui

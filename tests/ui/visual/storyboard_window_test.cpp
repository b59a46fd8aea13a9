#include "ui/visual/storyboard_window.h"

#include "core/base/atomic_file.h"
#include "core/base/tree_node.h"
#include "core/capture/capture.h"
#include "core/capture/jpeg_codec.h"
#include "core/capture/snapshot_list.h"
#include "core/storage/storage_test_support.h"
#include "ui/fake_app_context.h"
#include "ui/ui_test_app.h"
#include "ui/visual/zoom_view.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

// Readable failures: QString's own namespace is the global one.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using namespace gestalo;
using testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// A flat picture: its colour says which snapshot a slide shows.
std::vector<uint8_t> flatJpeg(int width, int height, QColor color)
{
    uint8_t* data = nullptr;
    platform::Frame frame = platform::Frame::allocate(width, height, &data);
    for (int i = 0; i < width * height; ++i) {
        data[4 * i] = static_cast<uint8_t>(color.blue());
        data[4 * i + 1] = static_cast<uint8_t>(color.green());
        data[4 * i + 2] = static_cast<uint8_t>(color.red());
    }
    return core::encodeJpeg(frame, 95);
}

bool near(QRgb pixel, QColor color)
{
    return std::abs(qRed(pixel) - color.red()) < 12 && std::abs(qGreen(pixel) - color.green()) < 12
        && std::abs(qBlue(pixel) - color.blue()) < 12;
}

// The capture area is 200 x 150 at (100, 50); three snapshots of that size in
// three colours; events before 0.jpg (hot area), 2.jpg and 1.jpg.
class StoryboardWindowTest : public testing::Test, protected gestalo::test::FakeAppContext {
protected:
    StoryboardWindowTest()
    {
        gestalo::test::testApplication();
        capture.setSimulationLines({ "<simulation id=\"1\" name=\"Shop\" x=\"100\" y=\"50\" w=\"200\" h=\"150\" "
                                     "description=\"\" resw=\"1920\" resh=\"1080\">",
            "</simulation>" });
        for (const QColor& color : colors) {
            core::TSnap snap;
            snap.SnapShoot = core::SnapImage::fromJpeg(flatJpeg(200, 150, color));
            snap.FileName = std::to_string(snaps.size()) + ".jpg";
            snap.Color = 0x0000FF; // red
            snaps.append(std::move(snap));
        }
        // Screen (130, 80)-(170, 120) is slide (30, 30)-(70, 70).
        addEvent("0.jpg", { "130", "80", "170", "120" });
        addEvent("2.jpg", { "0", "0", "0", "0" });
        addEvent("1.jpg", { "", "", "", "" });
    }

    core::TreeNode& addEvent(const std::string& before, const std::vector<std::string>& corners)
    {
        core::TreeNode& event = capture.eventTree().addChild("event");
        event.addChild("id=\"event" + std::to_string(capture.eventTree().childCount()) + "\"");
        event.addChild("before=\"" + before + "\"");
        const char* names[] = { "x1", "y1", "x2", "y2" };
        for (size_t i = 0; i < 4; ++i)
            event.addChild(std::string(names[i]) + "=\"" + corners[i] + "\"");
        return event;
    }

    // Waits for the export the window runs in the background.
    int exportTo(const fs::path& folder)
    {
        QSignalSpy exported(&window, &ui::StoryboardWindow::slidesExported);
        window.exportSlidesTo(QString::fromStdString(folder.string()));
        if (!exported.wait(10000))
            return -1;
        return exported.front().front().toInt();
    }

    void open()
    {
        window.start(*firstSession);
        window.show();
    }

    void click(const char* button) { window.findChild<QPushButton*>(button)->click(); }

    void moveTo(int y)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(50, y), QPointF(50, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window.slideView(), &move);
    }

    // The colour of the picture shown, away from the hot area.
    QRgb shownColor() const { return window.slideView().composed().pixel(150, 120); }

    const std::vector<QColor> colors { QColor(200, 60, 60), QColor(60, 200, 60), QColor(60, 60, 200) };
    core::Capture& capture = firstSession->capture();
    ui::StoryboardWindow window { (gestalo::test::testApplication(), context) };
};

TEST_F(StoryboardWindowTest, OpensOverTheCaptureAreaOnTheFirstSlide)
{
    state.StoryBoardIndex = 2; // left from an earlier run
    open();
    EXPECT_EQ(window.geometry(), QRect(100, 50, 200, 150));
    EXPECT_EQ(window.windowTitle(), "FormStoryBoarding");
    EXPECT_EQ(window.currentIndex(), 0);
    EXPECT_EQ(window.indexLabel().text(), "1 / 3");
    EXPECT_EQ(window.shownImage(), "0.jpg");
    EXPECT_FALSE(window.navigationBar().isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(StoryboardWindowTest, ButtonsAndArrowKeysStepWithinTheSlides)
{
    open();
    struct Step {
        std::function<void()> act;
        const char* label;
        const char* shown;
        int colour;
    };
    auto key = [this](Qt::Key k) { return [this, k] { QTest::keyClick(&window, k); }; };
    auto button = [this](const char* name) { return [this, name] { click(name); }; };
    const std::vector<Step> steps {
        { button("BitBtnPrevious"), "1 / 3", "0.jpg", 0 }, // the first slide stays
        { button("BitBtnNext"), "2 / 3", "2.jpg", 2 },
        { key(Qt::Key_Right), "3 / 3", "1.jpg", 1 },
        { key(Qt::Key_Right), "3 / 3", "1.jpg", 1 }, // the last slide stays
        { button("BitBtnNext"), "3 / 3", "1.jpg", 1 },
        { key(Qt::Key_Left), "2 / 3", "2.jpg", 2 },
        { button("BitBtnFirst"), "1 / 3", "0.jpg", 0 },
        { button("BitBtnLast"), "3 / 3", "1.jpg", 1 },
        { button("BitBtnPrevious"), "2 / 3", "2.jpg", 2 },
        // Other keys do nothing, Enter included.
        { key(Qt::Key_Up), "2 / 3", "2.jpg", 2 },
        { key(Qt::Key_Down), "2 / 3", "2.jpg", 2 },
        { key(Qt::Key_Return), "2 / 3", "2.jpg", 2 },
        { key(Qt::Key_Space), "2 / 3", "2.jpg", 2 },
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].act();
        EXPECT_EQ(window.indexLabel().text(), steps[i].label) << "step " << i;
        EXPECT_EQ(window.shownImage(), steps[i].shown) << "step " << i;
        EXPECT_TRUE(near(shownColor(), colors[static_cast<size_t>(steps[i].colour)])) << "step " << i;
        EXPECT_EQ(state.StoryBoardIndex, window.currentIndex()) << "step " << i;
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(StoryboardWindowTest, HotAreaIsHatchedInItsColourAtWindowCoordinates)
{
    open();
    const QImage slide = window.slideView().composed();
    // Black outline on slide x 30 and 70, y 30 and 70: screen minus (100, 50).
    for (const QPoint& edge : { QPoint(30, 50), QPoint(70, 50), QPoint(50, 30), QPoint(50, 70) })
        EXPECT_EQ(slide.pixel(edge), qRgb(0, 0, 0)) << edge.x() << "," << edge.y();
    for (const QPoint& outside : { QPoint(29, 50), QPoint(71, 50), QPoint(50, 29), QPoint(50, 71) })
        EXPECT_TRUE(near(slide.pixel(outside), colors[0])) << outside.x() << "," << outside.y();
    // Hatched, not filled: hatch lines in the snapshot's red, the picture between them.
    int red = 0, picture = 0;
    for (int y = 31; y < 70; ++y)
        for (int x = 31; x < 70; ++x) {
            red += slide.pixel(x, y) == qRgb(255, 0, 0);
            picture += near(slide.pixel(x, y), colors[0]);
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(picture, 600);

    // Copied zeros and empty corners draw nothing.
    click("BitBtnNext");
    EXPECT_FALSE(window.slideView().hotArea().has_value());
    click("BitBtnNext");
    EXPECT_FALSE(window.slideView().hotArea().has_value());
}

TEST_F(StoryboardWindowTest, NavigationBarShowsNearTheBottomOnly)
{
    open();
    // The bar's height above the window's outer bottom edge, frame included.
    const int from = window.frameGeometry().height() - 49;
    ASSERT_GT(from, 60);
    ASSERT_LT(from, 150);
    const std::vector<std::pair<int, bool>> moves { { 20, false }, { from - 1, false }, { from, true }, { 149, true },
        { 60, false } };
    for (const auto& [y, shown] : moves) {
        moveTo(y);
        EXPECT_EQ(window.navigationBar().isVisible(), shown) << y;
    }
    moveTo(149);
    // Along the bottom of the slide, over the picture.
    EXPECT_EQ(window.navigationBar().geometry(), QRect(0, 101, 200, 49));
}

TEST_F(StoryboardWindowTest, SlidesWithoutPicturesSayWhy)
{
    capture.eventTree().child(1).child(1).setText("before=\"\"");
    open();
    click("BitBtnNext");
    EXPECT_THAT(dialogs.messages, ElementsAre("No images have been defined!"));
    // The label names the slide reached; the previous picture is not left standing.
    EXPECT_EQ(window.indexLabel().text(), "2 / 3");
    EXPECT_EQ(window.shownImage(), "");
    EXPECT_FALSE(near(shownColor(), colors[0]));
    click("BitBtnNext");
    EXPECT_EQ(window.shownImage(), "1.jpg");

    // On the first slide the message waits until the window is up.
    window.hide();
    dialogs.messages.clear();
    capture.eventTree().child(0).child(1).setText("before=\"\"");
    open();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window.indexLabel().text(), "1 / 3");
    QTRY_COMPARE(dialogs.messages.size(), size_t { 1 });
    EXPECT_EQ(dialogs.messages[0], "No images have been defined!");

    // A capture without events has no slides.
    core::CaptureSession empty;
    dialogs.messages.clear();
    window.start(empty);
    window.StoryBoardUpDate();
    click("BitBtnLast");
    EXPECT_EQ(window.indexLabel().text(), "/");
    EXPECT_EQ(state.StoryBoardIndex, 0);
    EXPECT_THAT(dialogs.messages, ElementsAre("No images have been defined!", "No images have been defined!"));
}

TEST_F(StoryboardWindowTest, PicturesNotInTheListAreReadFromTheProjectFolder)
{
    testing_support::TempFolder temp;
    project.OpenFileDirectory = temp.path().string() + "/";
    const auto green = flatJpeg(200, 150, colors[1]);
    testing_support::putFile(temp.path() / "images" / "7.jpg", std::string(green.begin(), green.end()));
    testing_support::putFile(temp.path() / "images" / "8.jpg", "not a picture");
    capture.eventTree().child(1).child(1).setText("before=\"7.jpg\"");
    capture.eventTree().child(2).child(1).setText("before=\"9.jpg\"");
    addEvent("8.jpg", { "", "", "", "" });
    addEvent("../7.jpg", { "", "", "", "" });
    open();

    click("BitBtnNext");
    EXPECT_EQ(window.shownImage(), "7.jpg");
    EXPECT_TRUE(near(shownColor(), colors[1]));
    EXPECT_TRUE(dialogs.messages.empty());
    const std::string images = (temp.path() / "images").string();
    click("BitBtnNext");
    click("BitBtnNext");
    click("BitBtnNext");
    EXPECT_EQ(window.indexLabel().text(), "5 / 5");
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[0], "Cannot show the picture \"" + images + "/9.jpg\": the file does not exist");
    EXPECT_THAT(dialogs.messages[1], testing::StartsWith("Cannot show the picture \"" + images + "/8.jpg\": "));
    EXPECT_EQ(dialogs.messages[2], "Cannot show the picture \"../7.jpg\": it is not a file name in the images folder.");
    EXPECT_EQ(window.shownImage(), "");
}

TEST_F(StoryboardWindowTest, ExportWritesOneNumberedPictureASlide)
{
    testing_support::TempFolder temp;
    const fs::path folder = temp.path();
    testing_support::putFile(folder / "notes.txt", "mine");
    testing_support::putFile(folder / "slide_002.png", "old");
    capture.eventTree().child(1).child(1).setText("before=\"\"");
    open();

    EXPECT_EQ(exportTo(folder), 3);

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(testing_support::fileText(folder / "notes.txt"), "mine");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("notes.txt", "slide_001.png", "slide_002.png", "slide_003.png"));
    const QImage first(QString::fromStdString((folder / "slide_001.png").string()));
    ASSERT_EQ(first.size(), QSize(200, 150));
    EXPECT_EQ(first.pixel(30, 50), qRgb(0, 0, 0)); // the hot area's outline
    EXPECT_TRUE(near(first.pixel(150, 120), colors[0]));
    // The slide without a picture is there too, at the capture area's size.
    EXPECT_EQ(QImage(QString::fromStdString((folder / "slide_002.png").string())).size(), QSize(200, 150));
    EXPECT_TRUE(near(QImage(QString::fromStdString((folder / "slide_003.png").string())).pixel(150, 120), colors[1]));
    // Stepping is unchanged by the export.
    EXPECT_EQ(window.indexLabel().text(), "1 / 3");
}

TEST_F(StoryboardWindowTest, ExportThatCannotWriteNamesTheFile)
{
    testing_support::TempFolder temp;
    const fs::path missing = temp.path() / "gone";
    open();
    EXPECT_EQ(exportTo(missing), 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_THAT(dialogs.messages[0], testing::HasSubstr("\"" + (missing / "slide_001.png").string() + "\""));
    EXPECT_FALSE(fs::exists(missing));
}

} // namespace

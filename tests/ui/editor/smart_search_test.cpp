#include "editor_fixture.h"

#include "core/capture/jpeg_codec.h"
#include "core/capture/snap_image.h"
#include "ui/editor/before_image_pane.h"
#include "ui/editor/frame_image.h"
#include "ui/editor/image_strip.h"
#include "ui/editor/smart_search_runner.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gestalo::ui::test {
namespace {

enum class Shot { Grey, Changed };

platform::Frame shotFrame(Shot shot, int width, int height)
{
    uint8_t* data = nullptr;
    platform::Frame frame = platform::Frame::allocate(width, height, &data);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = data + static_cast<size_t>(y) * frame.strideBytes + x * 4;
            // A changed screen: a dark window opened over the left half.
            const uint8_t value = (shot == Shot::Changed && x < width / 2) ? 20 : 180;
            p[0] = p[1] = p[2] = value;
        }
    }
    return frame;
}

class SmartSearchTest : public EditorTest {
protected:
    ImageStrip& strip() { return window->afterImageStrip(); }
    SmartSearchRunner& runner() { return window->smartSearchRunner(); }

    // Appends snapshots of these kinds; their numbers are their places here.
    void addSnapshots(const std::vector<Shot>& shots, int width = 64, int height = 48)
    {
        for (Shot shot : shots) {
            auto image = core::SnapImage::fromJpeg(core::encodeJpeg(shotFrame(shot, width, height), 90));
            core::PushBitmap(snaps, "event1", image, "", 0, 0, 0, 0, 0, 0, 255, 0, 1, "LeftButtonDown");
        }
    }

    void showBefore(int snapshot)
    {
        QLabel* image = window->beforeImagePane().image();
        image->setPixmap(QPixmap::fromImage(frameToImage(snaps[static_cast<size_t>(snapshot)].SnapShoot->pixels())));
        image->setProperty("tag", snapshot);
    }

    // Puts pictures of these snapshots into the strip as it lays them out.
    void fillStrip(const std::vector<int>& snapshots)
    {
        QWidget* canvas = strip().strip()->widget();
        std::map<const core::SnapImage*, QPixmap> shown;
        int place = 0;
        for (int snapshot : snapshots) {
            auto* label = new QLabel(canvas);
            label->setGeometry(350 * place++, 1, 340, 260);
            label->setScaledContents(true);
            const auto& image = snaps[static_cast<size_t>(snapshot)].SnapShoot;
            if (!shown.count(image.get()))
                shown[image.get()] = QPixmap::fromImage(frameToImage(image->pixels()));
            label->setPixmap(shown[image.get()]);
            label->setProperty("tag", snapshot);
            label->show();
        }
        canvas->resize(350 * place, 262);
    }

    QList<QLabel*> stripPictures()
    {
        QList<QLabel*> pictures = strip().strip()->widget()->findChildren<QLabel*>();
        std::sort(pictures.begin(), pictures.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        return pictures;
    }

    static bool isFramed(const QLabel* label)
    {
        const QImage picture = label->pixmap().toImage();
        return picture.pixelColor(2, 2) == QColor(255, 0, 0)
            && picture.pixelColor(2, picture.height() / 2) == QColor(255, 0, 0);
    }

    // Waits until the running search has reported; the finished place, or
    // nothing when it was cancelled.
    std::optional<int> waitForSearch()
    {
        QSignalSpy finished(&runner(), &SmartSearchRunner::finished);
        QSignalSpy cancelled(&runner(), &SmartSearchRunner::cancelled);
        const QDeadlineTimer guard(60000);
        while (finished.isEmpty() && cancelled.isEmpty() && !guard.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_FALSE(runner().isRunning());
        if (!finished.isEmpty())
            return finished.first().first().toInt();
        EXPECT_FALSE(cancelled.isEmpty()) << "the search never reported";
        return std::nullopt;
    }
};

struct SearchCase {
    std::string name;
    int before; // -1: the before image shows nothing
    std::vector<int> strip;
    int place;
};

TEST_F(SmartSearchTest, FramesTheFirstChangedPictureAndScrollsToIt)
{
    // Snapshots 0 and 1 show the same screen, 2 and 3 the changed one.
    addSnapshots({ Shot::Grey, Shot::Grey, Shot::Changed, Shot::Changed });
    window->resize(1200, 800);
    window->show();
    window->showEditPage();
    const std::vector<SearchCase> cases {
        { "first changed of two", 0, { 1, 1, 1, 2, 3 }, 3 },
        { "the same picture again", 0, { 0, 1 }, -1 },
        { "no before image", -1, { 2, 3 }, -1 },
        { "empty strip", 0, {}, -1 },
        { "changed before, unchanged strip", 2, { 3, 0, 3, 3, 3 }, 1 },
    };
    for (const SearchCase& c : cases) {
        if (c.before >= 0)
            showBefore(c.before);
        else {
            window->beforeImagePane().image()->setPixmap(QPixmap());
            window->beforeImagePane().image()->setProperty("tag", QVariant());
        }
        qDeleteAll(stripPictures());
        strip().strip()->horizontalScrollBar()->setValue(0);
        fillStrip(c.strip);

        strip().smartSearchBox()->click();
        EXPECT_EQ(waitForSearch(), c.place) << c.name;
        const QList<QLabel*> pictures = stripPictures();
        for (int place = 0; place < pictures.size(); ++place)
            EXPECT_EQ(isFramed(pictures[place]), place == c.place) << c.name << ", place " << place;
        if (c.place >= 0) {
            QScrollBar* bar = strip().strip()->horizontalScrollBar();
            EXPECT_EQ(bar->value(), std::min(350 * c.place, bar->maximum())) << c.name;
            EXPECT_EQ(bar->value() > 0, c.place > 0) << c.name;
        }
        EXPECT_FALSE(strip().searchProgress()->isVisible()) << c.name;
    }
}

TEST_F(SmartSearchTest, EveryClickOnTheBoxSearchesButRebuildsOnlyWhenItIsTicked)
{
    addSnapshots({ Shot::Grey, Shot::Changed });
    showBefore(0);
    fillStrip({ 0, 1 });
    QSignalSpy requests(&strip(), &ImageStrip::smartSearchRequested);

    strip().smartSearchBox()->click();
    ASSERT_TRUE(strip().smartSearchBox()->isChecked());
    EXPECT_EQ(waitForSearch(), 1);
    strip().smartSearchBox()->click();
    ASSERT_FALSE(strip().smartSearchBox()->isChecked());
    // Unticking ran it once more; the frame is drawn anew, not doubled.
    EXPECT_EQ(waitForSearch(), 1);
    EXPECT_EQ(requests.count(), 2);

    strip().smartSearchAfterRebuild();
    EXPECT_EQ(requests.count(), 2);
    strip().smartSearchBox()->setChecked(true);
    strip().smartSearchAfterRebuild();
    EXPECT_EQ(requests.count(), 3);
    EXPECT_EQ(waitForSearch(), 1);
}

TEST_F(SmartSearchTest, ALongSearchShowsProgressAndCanBeCancelled)
{
    // Many full pictures of one screen: the search has to go through them all.
    addSnapshots({ Shot::Grey }, 640, 480);
    for (int i = 0; i < 600; ++i)
        core::PushBitmap(snaps, "event1", snaps[0].SnapShoot, "", 0, 0, 0, 0, 0, 0, 255, 0, 1, "LeftButtonDown");
    addSnapshots({ Shot::Changed }, 640, 480);
    showBefore(0);
    std::vector<int> all(snaps.size() - 1);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i + 1);
    fillStrip(all);
    strip().showAllBox()->setChecked(true);
    window->show();
    window->showEditPage();

    strip().smartSearchBox()->click();
    EXPECT_TRUE(runner().isRunning());
    EXPECT_TRUE(strip().searchProgress()->isVisible());
    EXPECT_EQ(strip().searchProgress()->maximum(), static_cast<int>(all.size()));
    strip().cancelSearchButton()->click();
    EXPECT_EQ(waitForSearch(), std::nullopt);
    EXPECT_FALSE(strip().searchProgress()->isVisible());
    for (QLabel* picture : stripPictures())
        ASSERT_FALSE(isFramed(picture));

    // Run to the end, it finds the one changed picture, the last.
    strip().smartSearchBox()->click();
    EXPECT_EQ(waitForSearch(), static_cast<int>(all.size()) - 1);
}

TEST_F(SmartSearchTest, AStripFilledAnewDuringTheSearchIsNotFramed)
{
    addSnapshots({ Shot::Grey, Shot::Changed });
    showBefore(0);
    fillStrip({ 0, 1 });
    strip().smartSearchBox()->click();
    qDeleteAll(stripPictures());
    fillStrip({ 1, 0 });
    EXPECT_EQ(waitForSearch(), std::nullopt);
    for (QLabel* picture : stripPictures())
        EXPECT_FALSE(isFramed(picture));
}

} // namespace
} // namespace gestalo::ui::test

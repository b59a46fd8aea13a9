#include "core/visual/storyboard.h"

#include "core/base/tree_node.h"
#include "core/capture/jpeg_codec.h"
#include "core/capture/snapshot_list.h"
#include "core/capture/synthetic_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gestalo::core {

// Only this test compares areas.
bool operator==(const Rect& a, const Rect& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}
void PrintTo(const Rect& r, std::ostream* out)
{
    *out << r.Left << "," << r.Top << " - " << r.Right << "," << r.Bottom;
}
void PrintTo(const HotAreaRect& r, std::ostream* out)
{
    *out << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
}

namespace {

// An event node with the given attribute children.
TreeNode& addEvent(TreeNode& root, const std::vector<std::string>& children)
{
    TreeNode& event = root.addChild("event");
    for (const std::string& text : children)
        event.addChild(text);
    return event;
}

TEST(StoryboardSlides, OneSlidePerTopLevelNodeInTreeOrder)
{
    TreeNode root;
    EXPECT_TRUE(ReadSiblingNodes(root).empty());
    TreeNode& first = addEvent(root, { "id=\"event0\"" });
    TreeNode& second = addEvent(root, { "id=\"event1\"" });
    // A node dropped below an event is no slide of its own.
    second.addChild("event").addChild("id=\"event9\"");
    TreeNode& third = root.addChild("event");
    EXPECT_EQ(ReadSiblingNodes(root), (std::vector<const TreeNode*> { &first, &second, &third }));
}

TEST(StoryboardSlides, BeforeChildAndHotAreaOfAnEvent)
{
    struct Case {
        const char* what;
        std::vector<std::string> children;
        SlidePicture picture;
        std::string name;
        std::optional<int> number;
        std::optional<HotAreaRect> hotArea;
    };
    const std::vector<Case> cases {
        { "assigned picture with hot area",
            { "id=\"event3\"", "before=\"12.jpg\"", "after=\"13.jpg\"", "x1=\"300\"", "y1=\"200\"", "x2=\"400\"",
                "y2=\"260\"" },
            SlidePicture::Named, "12.jpg", 12, HotAreaRect { 300, 200, 400, 260 } },
        { "as recorded: nothing assigned yet",
            { "before=\"\"", "after=\"\"", "x1=\"\"", "y1=\"\"", "x2=\"\"", "y2=\"\"" }, SlidePicture::Undefined, "",
            std::nullopt, std::nullopt },
        { "no before child at all reads snapshot 0", { "id=\"event0\"" }, SlidePicture::None, "", 0, std::nullopt },
        { "an empty before child wins over a later named one", { "before=\"\"", "before=\"4.jpg\"" },
            SlidePicture::Undefined, "", std::nullopt, std::nullopt },
        { "a name that is no number has no snapshot", { "before=\"shot.jpg\"" }, SlidePicture::Named, "shot.jpg",
            std::nullopt, std::nullopt },
        { "a name without extension", { "before=\"7\"" }, SlidePicture::Named, "7", 7, std::nullopt },
        { "picture without hot area: copied zeros count as none",
            { "before=\"2.jpg\"", "x1=\"0\"", "y1=\"0\"", "x2=\"0\"", "y2=\"0\"" }, SlidePicture::Named, "2.jpg", 2,
            std::nullopt },
        { "one corner missing: no rectangle", { "before=\"2.jpg\"", "x1=\"10\"", "y1=\"\"", "x2=\"30\"", "y2=\"40\"" },
            SlidePicture::Named, "2.jpg", 2, std::nullopt },
        { "one corner not a number: no rectangle",
            { "before=\"2.jpg\"", "x1=\"10\"", "y1=\"2x\"", "x2=\"30\"", "y2=\"40\"" }, SlidePicture::Named, "2.jpg", 2,
            std::nullopt },
        { "drawn leftwards: corners kept as stored",
            { "before=\"1.jpg\"", "x1=\"400\"", "y1=\"260\"", "x2=\"300\"", "y2=\"200\"" }, SlidePicture::Named,
            "1.jpg", 1, HotAreaRect { 400, 260, 300, 200 } },
    };
    for (const Case& c : cases) {
        TreeNode root;
        const StoryboardSlide slide = storyboardSlide(addEvent(root, c.children));
        EXPECT_EQ(slide.picture, c.picture) << c.what;
        EXPECT_EQ(slide.imageName, c.name) << c.what;
        EXPECT_EQ(slide.snapshotNumber, c.number) << c.what;
        EXPECT_EQ(slide.hotArea, c.hotArea) << c.what;
    }
}

TEST(StoryboardSlides, HotAreaLandsOnTheSlideShiftedByTheCaptureArea)
{
    struct Case {
        HotAreaRect screen;
        Rect captureArea;
        HotAreaRect onSlide;
    };
    const std::vector<Case> cases {
        { { 300, 200, 400, 260 }, { 100, 50, 900, 650 }, { 200, 150, 300, 210 } },
        { { 400, 260, 300, 200 }, { 100, 50, 900, 650 }, { 200, 150, 300, 210 } },
        { { 5, 6, 7, 8 }, { 0, 0, 1920, 1080 }, { 5, 6, 7, 8 } },
        { { -1200, 10, -1100, 50 }, { -1280, -20, 0, 1004 }, { 80, 30, 180, 70 } },
    };
    for (const Case& c : cases) {
        StoryboardSlide slide;
        slide.hotArea = c.screen;
        EXPECT_EQ(slideHotArea(slide, c.captureArea), c.onSlide);
    }
    EXPECT_EQ(slideHotArea(StoryboardSlide {}, { 100, 50, 900, 650 }), std::nullopt);
}

TEST(StoryboardArea, FromTheSimulationHeaderElseTheOpenOrRecordedArea)
{
    const std::string header = "<simulation id=\"1\" name=\"Shop\" x=\"100\" y=\"50\" w=\"800\" h=\"600\" "
                               "description=\"x=&quot;5&quot;\" resw=\"1920\" resh=\"1080\">";
    EXPECT_EQ(simulationCaptureArea(header), (Rect { 100, 50, 900, 650 }));
    EXPECT_EQ(
        simulationCaptureArea("<simulation x=\"-1280\" y=\"0\" w=\"1280\" h=\"1024\">"), (Rect { -1280, 0, 0, 1024 }));
    for (const char* bad : { "<simulation x=\"100\" y=\"50\" w=\"800\">",
             "<simulation x=\"1a\" y=\"5\" w=\"8\" h=\"6\">", "<simulation x=\"1\" y=\"5\" w=\"0\" h=\"6\">", "" })
        EXPECT_EQ(simulationCaptureArea(bad), std::nullopt) << bad;

    ProgramState state;
    OpenProject project;
    state.RecordAreaRect = { 1, 2, 3, 4 };
    EXPECT_EQ(storyboardArea({ header, "</simulation>" }, state, project), (Rect { 100, 50, 900, 650 }));
    EXPECT_EQ(storyboardArea({}, state, project), (Rect { 1, 2, 3, 4 }));
    project.PlayAreaRect = { 10, 20, 30, 40 };
    EXPECT_EQ(storyboardArea({ "<simulation x=\"\">" }, state, project), (Rect { 10, 20, 30, 40 }));
}

TEST(StoryboardPicture, SnapshotEntryWhenItHoldsTheNamedPictureElseTheProjectFile)
{
    SnapEncoder encoder;
    BitmapList list(encoder);
    const auto picture = SnapImage::fromJpeg(encodeJpeg(testing_support::syntheticFrame(8, 6), 80));
    auto add = [&](std::string fileName, std::shared_ptr<SnapImage> image, uint32_t color) {
        TSnap snap;
        snap.FileName = std::move(fileName);
        snap.SnapShoot = std::move(image);
        snap.Color = color;
        list.append(std::move(snap));
    };
    add("0.jpg", picture, 0x00FF0000); // opened or saved
    add("", picture, 0x0000FF00); // recorded, not saved yet
    add("2.jpg", SnapImage::fromJpeg({}), 0x000000FF); // its file was unreadable when opened
    add("9.jpg", picture, 0x00123456); // a list that does not follow the numbering

    const std::string folder = "/p/Shop/";
    struct Case {
        std::string name;
        bool fromSnapshot;
        std::string file;
        uint32_t color;
    };
    const std::vector<Case> cases {
        { "0.jpg", true, "", 0x00FF0000 },
        { "1.jpg", true, "", 0x0000FF00 },
        { "2.jpg", false, "/p/Shop/images/2.jpg", 0x000000FF },
        { "3.jpg", false, "/p/Shop/images/3.jpg", 0x00123456 },
        { "4.jpg", false, "/p/Shop/images/4.jpg", kDefaultSlideHotAreaColor },
        { "-1.jpg", false, "/p/Shop/images/-1.jpg", kDefaultSlideHotAreaColor },
        { "picture.jpg", false, "/p/Shop/images/picture.jpg", kDefaultSlideHotAreaColor },
        // Names that would lead out of the images folder give no source at all.
        { "../0.jpg", false, "", kDefaultSlideHotAreaColor },
        { "..", false, "", kDefaultSlideHotAreaColor },
    };
    for (const Case& c : cases) {
        TreeNode root;
        const StoryboardSlide slide = storyboardSlide(addEvent(root, { "before=\"" + c.name + "\"" }));
        const SlidePictureSource source = slidePictureSource(slide, list, folder);
        EXPECT_EQ(source.snapshot != nullptr, c.fromSnapshot) << c.name;
        EXPECT_EQ(source.file.string(), c.file) << c.name;
        EXPECT_EQ(slideHotAreaColor(slide, list), c.color) << c.name;
    }
    TreeNode root;
    EXPECT_TRUE(slidePictureSource(storyboardSlide(addEvent(root, { "before=\"\"" })), list, folder).empty());
    // Without a before child there is nothing to load, but snapshot 0 gives the colour.
    const StoryboardSlide bare = storyboardSlide(addEvent(root, { "id=\"event1\"" }));
    EXPECT_TRUE(slidePictureSource(bare, list, folder).empty());
    EXPECT_EQ(slideHotAreaColor(bare, list), 0x00FF0000u);
}

TEST(StoryboardNavigation, StepsStayWithinTheSlides)
{
    using C = StoryboardCommand;
    struct Case {
        C command;
        int index;
        int count;
        int after;
    };
    const std::vector<Case> cases {
        { C::Next, 0, 5, 1 },
        { C::Next, 4, 5, 4 }, // the last slide stays
        { C::Previous, 3, 5, 2 },
        { C::Previous, 0, 5, 0 }, // the first slide stays
        { C::First, 3, 5, 0 },
        { C::Last, 0, 5, 4 },
        { C::Next, 0, 1, 0 },
        { C::Last, 0, 1, 0 },
        // No slides: every step stays at 0 rather than naming slide -1.
        { C::Last, 0, 0, 0 },
        { C::Next, 0, 0, 0 },
        { C::Previous, 0, 0, 0 },
        // An index left from a longer capture is brought back into range.
        { C::Next, 9, 3, 2 },
        { C::None, 2, 5, 2 },
        { C::Close, 2, 5, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(storyboardIndexAfter(c.command, c.index, c.count), c.after)
            << static_cast<int>(c.command) << " at " << c.index << " of " << c.count;

    const std::vector<std::pair<int, C>> keys { { 37, C::Previous }, { 39, C::Next }, { 27, C::Close }, { 38, C::None },
        { 40, C::None }, { 13, C::None }, { 36, C::None }, { 0, C::None } };
    for (const auto& [key, command] : keys)
        EXPECT_EQ(storyboardKeyCommand(key), command) << key;
}

TEST(StoryboardNavigation, IndexLabelBarAndSlideFileNames)
{
    EXPECT_EQ(storyboardIndexText(0, 5), "1 / 5");
    EXPECT_EQ(storyboardIndexText(11, 12), "12 / 12");
    EXPECT_EQ(storyboardIndexText(0, 0), "/");

    // A 600 pixel window with a 49 pixel bar: from y 551 on.
    EXPECT_FALSE(navigationBarShown(550, 600, 49));
    EXPECT_TRUE(navigationBarShown(551, 600, 49));
    EXPECT_TRUE(navigationBarShown(599, 600, 49));
    EXPECT_FALSE(navigationBarShown(0, 600, 49));

    EXPECT_EQ(storyboardSlideFileName(0, 5), "slide_001.png");
    EXPECT_EQ(storyboardSlideFileName(41, 999), "slide_042.png");
    EXPECT_EQ(storyboardSlideFileName(41, 1000), "slide_0042.png");
    EXPECT_EQ(storyboardSlideFileName(9999, 10000), "slide_10000.png");
}

} // namespace
} // namespace gestalo::core

/*
 * Tests the steps that start a recording: preparing the state and capture document, parsing and
 * listing capture sizes, the on-screen countdown, and the start tone. The PrepareRecordingTest
 * fixture holds one program state, project, capture, fake pointer confiner and size list, and
 * sends every call through record(). That helper passes the project only when a capture is given
 * and always reports a 1920x1080 screen. The tests check that the area reaches both state and
 * project, that Task drops to -1, that the simulation lines become a single header, that a new
 * size is listed once, and that only iOOA 2 confines the pointer.
 */
#include "core/capture/capture_start.h"

#include "core/capture/capture.h"
#include "core/system/tone_generator.h"
#include "platform/fake/fake_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace gestalo::core {
namespace {

using testing::ElementsAre;

class PrepareRecordingTest : public testing::Test {
protected:
    // Captions are set here so the header built from them can be checked, and Task starts at 12 so
    // its reset to -1 shows.
    PrepareRecordingTest()
    {
        capture.LabelID = "17";
        capture.LabelName = "Checkout";
        capture.LabelDescription = "Pay by card";
        state.Task = 12;
    }

    // The project is passed only alongside a capture, so a null capture also leaves the project
    // alone; the fixed 1920x1080 becomes resw and resh in the header.
    void record(const Rect& bounds, Capture* target)
    {
        prepareRecording(state, target, target ? &project : nullptr, bounds, platform::Size { 1920, 1080 }, confiner,
            sizes);
    }

    ProgramState state;
    OpenProject project;
    Capture capture;
    // Fake whose isConfined() and left/top/right/bottom the confinement test reads after
    // recording.
    platform::fake::FakePointerConfiner confiner;
    // Starts with the preset items, and record() may append the recorded size to it.
    CaptureSizeList sizes;
};

TEST_F(PrepareRecordingTest, FixesTheAreaAndStartsTheDocumentWithItsHeader)
{
    // Lines already present show that recording replaces the document rather than adding to it:
    // only the header is left.
    capture.appendSimulationLine("<task id=\"task0\"/>");
    capture.appendSimulationLine("</simulation>");

    record({ 100, 50, 900, 650 }, &capture);

    EXPECT_EQ(state.Task, -1);
    EXPECT_EQ(state.RecordAreaRect.Left, 100);
    EXPECT_EQ(state.RecordAreaRect.Top, 50);
    EXPECT_EQ(state.RecordAreaRect.Right, 900);
    EXPECT_EQ(state.RecordAreaRect.Bottom, 650);
    EXPECT_EQ(project.PlayAreaRect.Left, state.RecordAreaRect.Left);
    EXPECT_EQ(project.PlayAreaRect.Top, state.RecordAreaRect.Top);
    EXPECT_EQ(project.PlayAreaRect.Right, state.RecordAreaRect.Right);
    EXPECT_EQ(project.PlayAreaRect.Bottom, state.RecordAreaRect.Bottom);
    // w and h come from the bounds: 900 - 100 = 800 and 650 - 50 = 600. Note the two blanks before
    // x.
    EXPECT_THAT(capture.simulationLines(),
        ElementsAre("<simulation id=\"17\" name=\"Checkout\"  x=\"100\" y=\"50\" w=\"800\" h=\"600\" "
                    "description=\"Pay by card\" resw=\"1920\" resh=\"1080\">"));
}

TEST_F(PrepareRecordingTest, HeaderCarriesTheCaptionsOfTheMomentOfEachRecording)
{
    // The second call replaces the first header and uses the captions as they are at that moment.
    // Bounds -8..1928 by -8..1088 give w 1936 and h 1096, and the empty description stays as an
    // empty attribute.
    record({ 0, 0, 320, 240 }, &capture);
    capture.LabelName = "Renamed";
    capture.LabelDescription = "";
    record({ -8, -8, 1928, 1088 }, &capture);

    EXPECT_THAT(capture.simulationLines(),
        ElementsAre("<simulation id=\"17\" name=\"Renamed\"  x=\"-8\" y=\"-8\" w=\"1936\" h=\"1096\" "
                    "description=\"\" resw=\"1920\" resh=\"1080\">"));
}

TEST_F(PrepareRecordingTest, WithoutACaptureOnlyTheStateIsSet)
{
    record({ 10, 20, 330, 260 }, nullptr);

    EXPECT_EQ(state.Task, -1);
    EXPECT_EQ(state.RecordAreaRect.Right, 330);
    // A default project still has 0 here, so any copy of the area would show.
    EXPECT_EQ(project.PlayAreaRect.Bottom, 0) << "no capture's project is touched";
}

TEST_F(PrepareRecordingTest, ARecordedSizeIsListedOnce)
{
    // Counting the presets keeps the test independent of how many there are.
    const size_t presets = sizes.items().size();

    // 800x600 is already a preset ("800-600"), so nothing is added; the next call gives 710 - 10 =
    // 700 by 510 - 10 = 500, written "700-500".
    record({ 10, 10, 810, 610 }, &capture); // a preset size
    record({ 10, 10, 710, 510 }, &capture);
    record({ 40, 40, 740, 540 }, &capture); // the same size elsewhere

    ASSERT_EQ(sizes.items().size(), presets + 1);
    EXPECT_EQ(sizes.items()[presets], "700-500");
    // The appended item sits at index presets, and choosing it parses the text back into a Resize
    // to 700x500.
    const SizeChoice appended = sizes.choice(static_cast<int>(presets));
    EXPECT_EQ(appended.kind, SizeChoiceKind::Resize);
    EXPECT_EQ(appended.size.width, 700);
    EXPECT_EQ(appended.size.height, 500);
}

// Reuses the recording fixture, run once for each value of the out-of-area switch.
class ConfinementTest : public PrepareRecordingTest, public testing::WithParamInterface<int> { };

TEST_P(ConfinementTest, PointerIsConfinedToTheOuterBoundsOnlyWhenKeptInTheArea)
{
    state.iOOA = GetParam();

    record({ 100, 50, 900, 650 }, &capture);

    // Only value 2 confines the pointer, and then to the recorded bounds; 0, 1 and 3 leave the
    // confiner untouched.
    const bool confinedWanted = GetParam() == 2;
    EXPECT_EQ(confiner.isConfined(), confinedWanted);
    if (confinedWanted) {
        EXPECT_EQ(confiner.left, 100);
        EXPECT_EQ(confiner.top, 50);
        EXPECT_EQ(confiner.right, 900);
        EXPECT_EQ(confiner.bottom, 650);
    }
}

INSTANTIATE_TEST_SUITE_P(OutOfAreaSwitch, ConfinementTest, testing::Values(0, 1, 2, 3));

// An empty size means parseSizeItem must refuse the item.
struct SizeItemCase {
    std::string item;
    std::optional<platform::Size> size;
};

class SizeItemParsing : public testing::TestWithParam<SizeItemCase> { };

TEST_P(SizeItemParsing, SplitsAtTheFirstDashAndRefusesAnythingElse)
{
    const auto& c = GetParam();
    const auto size = parseSizeItem(c.item);
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.item;
    if (size) {
        EXPECT_EQ(size->width, c.size->width);
        EXPECT_EQ(size->height, c.size->height);
    }
}

// Leading zeros are accepted ("0800-0600" gives 800x600). A zero side, a sign, a blank, a second
// dash, another separator, a missing side or a value too large to hold are all refused.
INSTANTIATE_TEST_SUITE_P(Items, SizeItemParsing,
    testing::Values(SizeItemCase { "640-480", platform::Size { 640, 480 } },
        SizeItemCase { "1280-1024", platform::Size { 1280, 1024 } },
        SizeItemCase { "0800-0600", platform::Size { 800, 600 } }, SizeItemCase { "{Please select}", std::nullopt },
        SizeItemCase { "Full Screen", std::nullopt }, SizeItemCase { "", std::nullopt },
        SizeItemCase { "-", std::nullopt }, SizeItemCase { "640", std::nullopt }, SizeItemCase { "640-", std::nullopt },
        SizeItemCase { "-480", std::nullopt }, SizeItemCase { "640--480", std::nullopt },
        SizeItemCase { "640-480-2", std::nullopt }, SizeItemCase { "640 -480", std::nullopt },
        SizeItemCase { "640-+480", std::nullopt }, SizeItemCase { "0-480", std::nullopt },
        SizeItemCase { "640x480", std::nullopt }, SizeItemCase { "99999999999-480", std::nullopt }));

TEST(CaptureSizeList, PresetsAndWhatChoosingThemDoes)
{
    CaptureSizeList sizes;
    // The first two items are not sizes; the five after them are parsed as sizes when chosen.
    EXPECT_THAT(sizes.items(),
        ElementsAre("{Please select}", "Full Screen", "320-240", "640-480", "800-600", "1024-768", "1280-1024"));

    EXPECT_EQ(sizes.choice(0).kind, SizeChoiceKind::Nothing);
    EXPECT_EQ(sizes.choice(1).kind, SizeChoiceKind::FullScreen);
    const SizeChoice first = sizes.choice(2);
    EXPECT_EQ(first.kind, SizeChoiceKind::Resize);
    EXPECT_EQ(first.size.width, 320);
    EXPECT_EQ(first.size.height, 240);
    // A cleared combo box reports -1.
    EXPECT_EQ(sizes.choice(-1).kind, SizeChoiceKind::Nothing);
    // Index 7 is one past the last item, so it falls back to Nothing just as -1 does.
    EXPECT_EQ(sizes.choice(7).kind, SizeChoiceKind::Nothing);
}

// begin() shows the stop hint at 36 points with T() at 4. Ticks then show 3, 2 and 1 at 100
// points, the fourth tick gives Start, and any further tick gives the idle step.
TEST(CaptureCountdown, ShowsTheStopHintThenThreeTwoOneAndStartsOnTheFourthTick)
{
    CaptureCountdown countdown;
    std::vector<std::string> shown;
    // Each step is flattened to a string so the whole sequence can be compared at once.
    auto show = [&](const CountdownStep& step) {
        if (step.kind == CountdownStep::Kind::Caption)
            shown.push_back(step.caption + "@" + std::to_string(step.fontPointSize));
        else if (step.kind == CountdownStep::Kind::Start)
            shown.push_back("start");
        else
            shown.push_back("idle");
    };

    show(countdown.begin());
    EXPECT_EQ(countdown.T(), 4);
    for (int tick = 0; tick < 5; ++tick)
        show(countdown.tick());

    // The fifth tick stands for a late timer event: nothing must start twice.
    EXPECT_THAT(shown, ElementsAre("Press Esc to stop.@36", "3@100", "2@100", "1@100", "start", "idle"));
    // Once Start has been given, the countdown no longer counts as running.
    EXPECT_FALSE(countdown.isRunning());
}

TEST(CaptureCountdown, RecordAgainRestartsFromFour)
{
    CaptureCountdown countdown;
    countdown.begin();
    countdown.tick();
    countdown.tick();

    // Calling begin() in the middle of a countdown starts again from the stop hint, so the next
    // tick shows 3 again.
    EXPECT_EQ(countdown.begin().caption, "Press Esc to stop.");
    EXPECT_EQ(countdown.tick().caption, "3");
}

TEST(StartRecording, PlaysTheStartToneBeforeStartingTheRecorder)
{
    platform::fake::FakeSoundPlayer sound;
    platform::fake::FakeUserDialogs dialogs;
    size_t tonesWhenStarted = 0;
    int starts = 0;

    // The recorder callback notes how many tones had already played, so a count of 1 proves the
    // tone came before the start.
    startRecording(sound, dialogs, [&] {
        tonesWhenStarted = sound.played.size();
        ++starts;
    });

    EXPECT_EQ(starts, 1);
    EXPECT_EQ(tonesWhenStarted, 1u);
    ASSERT_EQ(sound.played.size(), 1u);
    // The tone must equal makeToneWave(1200, 500, kToneVolume), and no dialog message may be
    // shown.
    EXPECT_EQ(sound.played[0], makeToneWave(1200, 500, kToneVolume));
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace gestalo::core

#include "platform/x11/x11_pointer_confiner.h"

// Before Xlib, whose None and Bool macros break gtest's templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

namespace {

using gestalo::platform::createX11PointerConfiner;
using gestalo::platform::PointerConfiner;

struct Position {
    int x = 0;
    int y = 0;
    bool operator==(const Position&) const = default;
};

void PrintTo(const Position& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

// The area every test confines to; edges inclusive.
constexpr int kLeft = 400;
constexpr int kTop = 300;
constexpr int kRight = 799;
constexpr int kBottom = 599;
constexpr Position kCentre { 600, 450 };

// Moves arrive from other clients (xdotool, the confiner's own connection):
// ask the server until the pointer is where expected, or give up after a while.
class PointerConfinerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X server in $DISPLAY";
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
        m_confiner = createX11PointerConfiner();
        ASSERT_NE(m_confiner, nullptr);
        xdotool("mousemove " + std::to_string(kCentre.x) + " " + std::to_string(kCentre.y));
        ASSERT_EQ(pointerSettlesAt(kCentre), kCentre);
    }

    void TearDown() override
    {
        m_confiner.reset();
        if (m_window)
            XDestroyWindow(m_display, m_window);
        if (m_display)
            XCloseDisplay(m_display);
    }

    static void xdotool(const std::string& arguments)
    {
        ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    }
    // Relative moves are what barriers hold back.
    static void moveBy(int dx, int dy)
    {
        xdotool("mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
    }
    // Absolute moves, like a tablet's, pass through barriers.
    static void moveTo(Position p) { xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)); }

    Position pointer()
    {
        Window root = 0;
        Window child = 0;
        Position p;
        int windowX = 0;
        int windowY = 0;
        unsigned int mask = 0;
        XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &p.x, &p.y, &windowX, &windowY, &mask);
        return p;
    }

    Position pointerSettlesAt(Position expected)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        Position p = pointer();
        while (p != expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            p = pointer();
        }
        return p;
    }

    void confineToArea() { m_confiner->confine(kLeft, kTop, kRight, kBottom); }

    // A warp of the confiner travels on its own connection, and a pointer that
    // was not moved looks just like one whose wrong move is still on its way.
    // confine() returns only when everything the confiner sent before has been
    // carried out; the whole screen moves nothing.
    Position pointerOnceTheConfinerIsDone()
    {
        m_confiner->confine(0, 0, DisplayWidth(m_display, 0) - 1, DisplayHeight(m_display, 0) - 1);
        return pointer();
    }

    Display* m_display = nullptr;
    Window m_window = 0;
    std::unique_ptr<PointerConfiner> m_confiner;
};

struct MoveCase {
    const char* name;
    int dx;
    int dy;
    Position expected;
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class RelativeMoveTest : public PointerConfinerTest, public ::testing::WithParamInterface<MoveCase> { };

TEST_P(RelativeMoveTest, StopsOnTheEdgeOfTheArea)
{
    confineToArea();
    moveBy(GetParam().dx, GetParam().dy);
    EXPECT_EQ(pointerSettlesAt(GetParam().expected), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Directions, RelativeMoveTest,
    ::testing::Values(MoveCase { "Right", 500, 0, { kRight, kCentre.y } },
        MoveCase { "Left", -500, 0, { kLeft, kCentre.y } }, MoveCase { "Up", 0, -500, { kCentre.x, kTop } },
        MoveCase { "Down", 0, 500, { kCentre.x, kBottom } }, MoveCase { "DownRight", 500, 500, { kRight, kBottom } },
        MoveCase { "UpLeft", -500, -500, { kLeft, kTop } }, MoveCase { "UpRight", 500, -500, { kRight, kTop } },
        MoveCase { "DownLeft", -500, 500, { kLeft, kBottom } },
        // Aimed exactly at the point just past the bottom-right corner.
        MoveCase { "ThroughCorner", kRight + 1 - kCentre.x + 100, kBottom + 1 - kCentre.y + 75, { kRight, kBottom } }),
    [](const auto& info) { return std::string(info.param.name); });

struct JumpCase {
    const char* name;
    Position target;
    Position expected;
};

void PrintTo(const JumpCase& c, std::ostream* out) { *out << c.name; }

class AbsoluteMoveTest : public PointerConfinerTest, public ::testing::WithParamInterface<JumpCase> { };

TEST_P(AbsoluteMoveTest, RecordedPositionOutsideWarpsToTheNearestPointInside)
{
    confineToArea();
    moveTo(GetParam().target);
    // Barriers cannot stop an absolute move; the recorder reports where it landed.
    ASSERT_EQ(pointerSettlesAt(GetParam().target), GetParam().target);
    m_confiner->pointerMoved(GetParam().target.x, GetParam().target.y);
    EXPECT_EQ(pointerOnceTheConfinerIsDone(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Jumps, AbsoluteMoveTest,
    ::testing::Values(JumpCase { "AboveLeft", { 100, 100 }, { kLeft, kTop } },
        JumpCase { "Right", { 1000, 450 }, { kRight, 450 } }, JumpCase { "Above", { 600, 50 }, { 600, kTop } },
        JumpCase { "BelowRight", { 1500, 1000 }, { kRight, kBottom } },
        JumpCase { "JustPastRightEdge", { kRight + 1, 500 }, { kRight, 500 } },
        JumpCase { "OnBottomEdge", { 500, kBottom }, { 500, kBottom } },
        JumpCase { "Inside", { 500, 500 }, { 500, 500 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerConfinerTest, ConfiningBringsAPointerOutsideIntoTheArea)
{
    moveTo({ 1200, 100 });
    ASSERT_EQ(pointerSettlesAt({ 1200, 100 }), Position({ 1200, 100 }));
    confineToArea();
    EXPECT_TRUE(m_confiner->isConfined());
    EXPECT_EQ(pointerSettlesAt({ kRight, kTop }), Position({ kRight, kTop }));
}

TEST_F(PointerConfinerTest, ClicksInsideReachOtherClientsWindows)
{
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask;
    m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 450, 350, 100, 100, 0, CopyFromParent,
        InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(m_display, m_window);
    XSync(m_display, False);

    confineToArea();
    // A pointer grab by the confiner would make this fail with AlreadyGrabbed.
    ASSERT_EQ(XGrabPointer(
                  m_display, m_window, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
        GrabSuccess);
    XUngrabPointer(m_display, CurrentTime);
    XSync(m_display, False);

    moveTo({ 500, 400 });
    xdotool("click 1");
    XEvent event {};
    bool pressed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!pressed && std::chrono::steady_clock::now() < deadline) {
        if (XCheckWindowEvent(m_display, m_window, ButtonPressMask, &event))
            pressed = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(pressed);
    EXPECT_EQ(event.xbutton.button, 1u);
    EXPECT_EQ(event.xbutton.x_root, 500);
    EXPECT_EQ(event.xbutton.y_root, 400);
}

enum class Ending { Release, Destroy, WiderConfinement };

void PrintTo(Ending ending, std::ostream* out)
{
    *out << (ending == Ending::Release ? "Release" : ending == Ending::Destroy ? "Destroy" : "WiderConfinement");
}

class EndingTest : public PointerConfinerTest, public ::testing::WithParamInterface<Ending> { };

TEST_P(EndingTest, PointerMayLeaveAfterwards)
{
    confineToArea();
    switch (GetParam()) {
    case Ending::Release:
        m_confiner->release();
        EXPECT_FALSE(m_confiner->isConfined());
        break;
    case Ending::Destroy:
        m_confiner.reset();
        break;
    case Ending::WiderConfinement:
        m_confiner->confine(0, 0, DisplayWidth(m_display, 0) - 1, DisplayHeight(m_display, 0) - 1);
        break;
    }
    moveBy(500, 0);
    EXPECT_EQ(pointerSettlesAt({ kCentre.x + 500, kCentre.y }), Position({ kCentre.x + 500, kCentre.y }));
    if (m_confiner) {
        // Nor is it warped back.
        m_confiner->pointerMoved(kCentre.x + 500, kCentre.y);
        EXPECT_EQ(pointerOnceTheConfinerIsDone(), Position({ kCentre.x + 500, kCentre.y }));
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTest,
    ::testing::Values(Ending::Release, Ending::Destroy, Ending::WiderConfinement), [](const auto& info) {
        return info.param == Ending::Release ? "Release" : info.param == Ending::Destroy ? "Destroy" : "Wider";
    });

} // namespace

#include "repaint_client.h"

#include <X11/Xlib.h>

#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr unsigned long kPalette[] = { 0xd02020, 0x20c020, 0x2040e0, 0xe0e020, 0x20d0d0, 0xd020d0, 0xf0f0f0, 0x101010 };
constexpr int kPaletteSize = sizeof(kPalette) / sizeof(kPalette[0]);

class XlibRepaintClient final : public RepaintClient {
public:
    XlibRepaintClient(Display* display, int x, int y, int width, int height)
        : m_display(display)
        , m_width(width)
        , m_height(height)
    {
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.event_mask = ButtonPressMask | KeyPressMask | ExposureMask;
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), x, y, width, height, 0, CopyFromParent,
            InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
        m_gc = XCreateGC(m_display, m_window, 0, nullptr);
        XMapRaised(m_display, m_window);
        fill();
        XSetInputFocus(m_display, m_window, RevertToPointerRoot, CurrentTime);
        XSync(m_display, False);
        m_thread = std::thread([this] { run(); });
    }
    ~XlibRepaintClient() override
    {
        m_stop = true;
        m_thread.join();
        XCloseDisplay(m_display);
    }

    std::optional<Press> waitForPress(int number, int timeoutMs) override
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                [&] { return static_cast<int>(m_presses.size()) >= number; }))
            return std::nullopt;
        return m_presses[number - 1];
    }

    void setAnimating(bool animating) override { m_animating = animating; }

private:
    void fill()
    {
        XSetForeground(m_display, m_gc, kPalette[m_colour % kPaletteSize]);
        XFillRectangle(m_display, m_window, m_gc, 0, 0, m_width, m_height);
        XFlush(m_display);
    }

    void run()
    {
        while (!m_stop) {
            pollfd fd { ConnectionNumber(m_display), POLLIN, 0 };
            if (XPending(m_display) == 0 && poll(&fd, 1, 16) <= 0) {
                if (m_animating) {
                    ++m_frame;
                    XSetForeground(m_display, m_gc, (m_frame * 0x010305) & 0xffffff);
                    XFillRectangle(m_display, m_window, m_gc, 0, 0, m_width / 2, m_height / 2);
                    XFlush(m_display);
                }
                continue;
            }
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == Expose) {
                    fill();
                } else if (event.type == ButtonPress || event.type == KeyPress) {
                    const auto now = std::chrono::steady_clock::now();
                    const uint32_t before = static_cast<uint32_t>(kPalette[m_colour % kPaletteSize]);
                    ++m_colour;
                    fill();
                    {
                        std::lock_guard lock(m_mutex);
                        m_presses.push_back({ now, before });
                    }
                    m_changed.notify_all();
                }
            }
        }
    }

    Display* m_display;
    Window m_window = 0;
    GC m_gc = nullptr;
    int m_width;
    int m_height;
    int m_colour = 0;
    unsigned long m_frame = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_animating { false };
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Press> m_presses;
};

} // namespace

void initXlibThreads() { XInitThreads(); }

std::unique_ptr<RepaintClient> RepaintClient::open(int x, int y, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return std::make_unique<XlibRepaintClient>(display, x, y, width, height);
}

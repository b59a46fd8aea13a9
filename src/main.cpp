#include "ui/shell/main_window.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool envSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Qt aborts when it cannot reach a display; say what to do instead.
bool displayAvailable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::strcmp(platform, "xcb") != 0)
        return true;
    if (envSet("DISPLAY"))
        return true;
    if (envSet("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
                     "gestalo-gui records through the X11 protocol, and this Wayland session offers no XWayland display.\n"
                     "Start XWayland (or log in to an X11 session) so that DISPLAY is set; under Wayland only\n"
                     "XWayland windows can be recorded.\n");
    } else {
        std::fprintf(stderr,
                     "gestalo-gui needs an X11 display, and DISPLAY is not set.\n"
                     "Run it in an X11 session, or under a virtual X server, for example:\n"
                     "    Xvfb :99 -screen 0 1920x1080x24 & DISPLAY=:99 gestalo-gui\n");
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (!displayAvailable())
        return 2;
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb"); // recording works only through X11

    QApplication app(argc, argv);
    QApplication::setApplicationName("Gestalo-GUI");

    gestalo::ui::TForm1 mainWindow;
    if (envSet("WAYLAND_DISPLAY"))
        mainWindow.setStatusPanelText("Wayland session: only XWayland windows can be recorded.");
    mainWindow.showMaximizedOnScreen();
    return app.exec();
}

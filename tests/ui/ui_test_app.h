#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <stdlib.h>

namespace gestalo::test {

// The widgets tests' application object. Never destroyed: at exit it would
// delete input devices that Qt Test's own statics still point to.
inline QApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "gestalo_ui_test";
    static char* argv[] = { name, nullptr };
    // Per-user settings (the capture window's split) stay inside the test run.
    static QTemporaryDir configHome;
    static const bool configSet = ::setenv("XDG_CONFIG_HOME", qPrintable(configHome.path()), 1) == 0;
    (void)configSet;
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace gestalo::test

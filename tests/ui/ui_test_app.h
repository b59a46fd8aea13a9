#pragma once

#include <QApplication>

namespace gestalo::test {

// The widgets tests' application object. Never destroyed: at exit it would
// delete input devices that Qt Test's own statics still point to.
inline QApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "gestalo_ui_test";
    static char* argv[] = { name, nullptr };
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace gestalo::test

#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// Runs Qt's event loop until done() holds or timeoutMs have passed; says
// whether done() holds in the end.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

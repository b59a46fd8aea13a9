// The activity charts and the storyboard, offscreen: one figure a line.

#include "figures.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    printChartFigures();
    printStoryboardFigures();
    return 0;
}

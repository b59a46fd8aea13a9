// The capture editor's benchmark: every figure of the editor, one a line.
//   editor_bench                 all figures
//   editor_bench A.jpg B.jpg     smart_search_pair_ms_median for that pair

#include "figures.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: editor_bench [IMAGE_A IMAGE_B]\n");
        return 2;
    }
    printSmartSearchFigures(argc, argv);
    if (argc == 3)
        return 0;
    printStripFigures();
    printScenarioFigures();
    printEventTreeFigures();
    return 0;
}

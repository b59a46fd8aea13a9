#include "figures.h"

void printChartFigures() { }

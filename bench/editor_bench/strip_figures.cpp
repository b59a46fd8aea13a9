#include "figures.h"

void printStripFigures() { }

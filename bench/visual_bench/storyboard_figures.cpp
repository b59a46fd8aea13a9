#include "figures.h"

void printStoryboardFigures() { }

#include "figures.h"

void printSmartSearchFigures(int, char**) { }

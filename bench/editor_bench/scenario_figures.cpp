#include "figures.h"

void printScenarioFigures() { }

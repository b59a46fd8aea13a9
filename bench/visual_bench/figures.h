#pragma once

// The visualisation figures, each printed as "figure: value" lines.

// chart_build_10000_events_ms.
void printChartFigures();
// storyboard_step_ms_median and the JPEG decode time it is measured against.
void printStoryboardFigures();

#pragma once

// The editor's figures, each printed as "figure: value" lines.

// smart_search_pair_ms_median, jpeg_decode_1080p_ms_median,
// smart_search_strip_3000_s; with two image paths (argc == 3) only the pair
// figure for those images.
void printSmartSearchFigures(int argc, char** argv);
// strip_show_all_3000_ms, strip_cache_mb_max.
void printStripFigures();
// scenario_save_10000_mapped_ms.
void printScenarioFigures();
// event_tree_append_10000_ms, event_tree_rebuild_10000_ms,
// event_tree_step_10000_ms.
void printEventTreeFigures();

#pragma once

// Evaluation of a saved report log: the accuracy and miss rate of the six
// summary elements and the valid flag of each action, taken from the valid
// flags of the event tree.

#include "core/base/tree_node.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace gestalo::core {

// Valid and non-valid events per summary element, counted over every node
// of the event tree that has a "valid=\"1\"" or "valid=\"0\"" child, by the
// kind in its third child.
struct ValidCounts {
    int valid = 0;
    int notValid = 0;
};

struct ReportLogCounts {
    ValidCounts mousePress;
    ValidCounts mouseRelease;
    ValidCounts keyboardPress;
    ValidCounts keyboardRelease;
    ValidCounts joystickBtnPress;
    ValidCounts joystickBtnRelease;
    // 0 or 1 for every node whose text is "valid=\"0\"" or "valid=\"1\"", in tree order.
    std::vector<int> Valids;
};

ReportLogCounts countValidFlags(const TreeNode& eventTree);

// The log text brought up to date; attributes keep their order, one element
// a line, CR LF. Throws Error naming sourceName when the text is not
// well-formed XML.
std::string updatedReportLogText(
    std::string_view logText, const ReportLogCounts& counts, const std::string& sourceName);

// Rewrites the log file FName (atomically) from the event tree. Throws
// Error, leaving the file as it was, when it cannot be read, parsed or written.
void UpDateLogFile(const std::filesystem::path& FName, const TreeNode& eventTree);

} // namespace gestalo::core

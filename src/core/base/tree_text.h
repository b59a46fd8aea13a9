#pragma once

// The file form of a tree (".tree", ".tsk"): one line per node in pre-order,
// the node text behind one TAB per level. Only texts are kept; icons are
// worked out again after loading.

#include "core/base/tree_node.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace gestalo::core {

// Deeper trees are refused when read: no event or task tree comes near it,
// and destroying a tree recurses once per level.
constexpr int kMaxTreeTextDepth = 1000;

// The nodes below root (root itself is not written), CR LF after each line.
// A line break inside a node text would split the node, so it becomes a blank.
std::string treeText(const TreeNode& root);

// An invisible root holding the nodes of the text; LF or CR LF line ends.
// Throws Error naming sourceName and the line when a line is indented more
// than one level below the one before it or deeper than kMaxTreeTextDepth.
std::unique_ptr<TreeNode> parseTreeText(std::string_view text, const std::string& sourceName);

// parseTreeText of a file; Error when it cannot be read.
std::unique_ptr<TreeNode> readTreeText(const std::filesystem::path& path);

// Replaces the children of target by those of source (none when null).
void adoptChildren(TreeNode& target, std::unique_ptr<TreeNode> source);

} // namespace gestalo::core

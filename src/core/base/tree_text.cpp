#include "core/base/tree_text.h"

#include "core/base/atomic_file.h"
#include "core/base/error.h"

#include <vector>

namespace gestalo::core {

std::string treeText(const TreeNode& root)
{
    std::string text;
    root.forEachDescendant([&text](const TreeNode& node, int level) {
        text.append(static_cast<size_t>(level), '\t');
        for (char c : node.text())
            text += c == '\r' || c == '\n' ? ' ' : c;
        text += "\r\n";
    });
    return text;
}

std::unique_ptr<TreeNode> parseTreeText(std::string_view text, const std::string& sourceName)
{
    auto root = std::make_unique<TreeNode>();
    // parents[d] is the node that takes children of level d.
    std::vector<TreeNode*> parents { root.get() };
    int lineNumber = 0;
    for (const std::string& line : splitLines(text)) {
        ++lineNumber;
        const size_t tabs = line.find_first_not_of('\t');
        const size_t level = tabs == std::string::npos ? line.size() : tabs;
        if (level >= parents.size())
            throw Error("\"" + sourceName + "\", line " + std::to_string(lineNumber)
                + ": the node is indented more than one level below the node before it.");
        if (level >= static_cast<size_t>(kMaxTreeTextDepth))
            throw Error("\"" + sourceName + "\", line " + std::to_string(lineNumber)
                + ": the tree is nested deeper than " + std::to_string(kMaxTreeTextDepth) + " levels.");
        TreeNode& node = parents[level]->addChild(line.substr(level));
        parents.resize(level + 1);
        parents.push_back(&node);
    }
    return root;
}

std::unique_ptr<TreeNode> readTreeText(const std::filesystem::path& path)
{
    return parseTreeText(readTextFile(path, kMaxProjectFileBytes), path.string());
}

void adoptChildren(TreeNode& target, std::unique_ptr<TreeNode> source)
{
    target.clearChildren();
    if (!source)
        return;
    // Taken from the back: taking the first child of a long list each time
    // would move all the others every time.
    std::vector<std::unique_ptr<TreeNode>> children;
    children.reserve(static_cast<size_t>(source->childCount()));
    while (source->hasChildren())
        children.push_back(source->takeChild(source->childCount() - 1));
    target.reserveChildren(children.size());
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        target.addChild(std::move(*it));
}

} // namespace gestalo::core

#include "core/editor/node_edits.h"

#include "core/base/tree_node.h"
#include "core/capture/capture.h"
#include "core/capture/event_records.h"
#include "core/editor/event_tree_rules.h"

#include <algorithm>

namespace gestalo::core {

void applyNodeTexts(Capture& capture, const std::vector<NodeTextEdit>& edits, EventIcons icons)
{
    std::vector<TreeNode*> changed;
    auto note = [&](TreeNode* node) {
        if (node && node != &capture.eventTree() && std::find(changed.begin(), changed.end(), node) == changed.end())
            changed.push_back(node);
    };
    for (const NodeTextEdit& edit : edits) {
        edit.node->setText(edit.text);
        note(edit.node);
        // A child's change shows on its event's row too.
        note(edit.node->parent());
    }
    for (TreeNode* node : changed)
        capture.notifyEventNodeChanged(*node);
    if (icons == EventIcons::Recompute)
        recomputeEventIcons(capture);
}

std::vector<NodeTextEdit> forwardEdits(const std::vector<NodeTextChange>& changes)
{
    std::vector<NodeTextEdit> edits;
    edits.reserve(changes.size());
    for (const NodeTextChange& change : changes)
        edits.push_back({ change.node, change.newText });
    return edits;
}

std::vector<NodeTextEdit> backwardEdits(const std::vector<NodeTextChange>& changes)
{
    std::vector<NodeTextEdit> edits;
    edits.reserve(changes.size());
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        edits.push_back({ it->node, it->oldText });
    return edits;
}

std::array<std::optional<std::string>, 4> hotAreaValues(const std::vector<NodeTextChange>& changes)
{
    static constexpr const char* kNames[] = { "x1", "y1", "x2", "y2" };
    std::array<std::optional<std::string>, 4> values;
    for (const NodeTextChange& change : changes)
        for (size_t corner = 0; corner < values.size(); ++corner)
            if (change.newText.starts_with(std::string(kNames[corner]) + "="))
                values[corner] = std::string(attributeChildValue(change.newText));
    return values;
}

void recomputeEventIcons(Capture& capture)
{
    UpDateTreeViewIcons(capture.eventTree());
    capture.notifyEventIconsChanged();
}

} // namespace gestalo::core

#pragma once

// The ordered multi-selection of the event tree. Several nodes can be
// selected together only when they are siblings; the order in which they were
// selected is kept because the flag commands write in that order.

#include <vector>

namespace gestalo::core {

class TreeNode;
struct ProgramState;

class EventSelection {
public:
    // In the order they were selected.
    const std::vector<TreeNode*>& nodes() const { return m_nodes; }
    // The node most recently selected; nullptr when none.
    TreeNode* selected() const { return m_current; }
    bool contains(const TreeNode* node) const;
    bool empty() const { return m_nodes.empty(); }

    void clear();
    // A plain click: the node alone (nullptr clears).
    void selectOnly(TreeNode* node);
    // Makes the node the selected one: it stays among the others when it is
    // selected already, otherwise it is selected alone.
    void makeSelected(TreeNode* node);
    // A Ctrl-click: adds a sibling of the selected nodes and makes it the
    // selected one. A node of another parent starts a new selection, and a
    // node already selected only becomes the selected one.
    void addSibling(TreeNode* node);

    // SelectFromToNodes: steps count times from lastNode to its previous
    // sibling, adding each as a Ctrl-click would; stops at the first sibling.
    void selectFromToNodes(TreeNode* lastNode, int count);

private:
    std::vector<TreeNode*> m_nodes;
    TreeNode* m_current = nullptr;
};

// The popup item "Select From-To": the next mouse-up ends the range.
void startFromToSelection(ProgramState& state, const EventSelection& selection);
// Every mouse-up in the event tree: ends a pending from-to selection at the
// node under the pointer (nullptr: none). The mouse-down of the same click has
// already made that node the selected one.
void finishFromToSelection(ProgramState& state, EventSelection& selection, TreeNode* underPointer);

} // namespace gestalo::core

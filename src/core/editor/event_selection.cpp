#include "core/editor/event_selection.h"

#include "core/base/program_state.h"
#include "core/base/tree_node.h"

#include <algorithm>

namespace gestalo::core {

bool EventSelection::contains(const TreeNode* node) const
{
    return std::find(m_nodes.begin(), m_nodes.end(), node) != m_nodes.end();
}

void EventSelection::clear()
{
    m_nodes.clear();
    m_current = nullptr;
}

void EventSelection::selectOnly(TreeNode* node)
{
    clear();
    if (!node)
        return;
    m_nodes.push_back(node);
    m_current = node;
}

void EventSelection::makeSelected(TreeNode* node)
{
    if (node && contains(node))
        m_current = node;
    else
        selectOnly(node);
}

void EventSelection::addSibling(TreeNode* node)
{
    if (!node)
        return;
    if (m_nodes.empty() || m_nodes.front()->parent() != node->parent()) {
        selectOnly(node);
        return;
    }
    if (!contains(node))
        m_nodes.push_back(node);
    m_current = node;
}

void EventSelection::selectFromToNodes(TreeNode* lastNode, int count)
{
    for (int i = 0; i < count && lastNode; ++i) {
        lastNode = lastNode->previousSibling();
        if (lastNode)
            addSibling(lastNode);
    }
}

void startFromToSelection(ProgramState& state, const EventSelection& selection)
{
    state.SelectFromTo = true;
    state.SelectFromNode = selection.selected();
}

void finishFromToSelection(ProgramState& state, EventSelection& selection, TreeNode* underPointer)
{
    if (!state.SelectFromTo)
        return;
    state.SelectFromTo = false;
    if (!underPointer || !state.SelectFromNode)
        return;
    const int count = underPointer->index() - state.SelectFromNode->index();
    selection.selectFromToNodes(underPointer, count);
}

} // namespace gestalo::core

#include "core/base/tree_node.h"

#include <algorithm>

namespace gestalo::core {

TreeNode::TreeNode(std::string text, int imageIndex)
    : m_text(std::move(text))
    , m_imageIndex(imageIndex)
{
}

TreeNode::~TreeNode() = default;

int TreeNode::depth() const
{
    int d = 0;
    for (const TreeNode* p = m_parent; p; p = p->m_parent)
        ++d;
    return d;
}

TreeNode* TreeNode::nextSibling() const
{
    if (!m_parent || m_index + 1 >= m_parent->childCount())
        return nullptr;
    return &m_parent->child(m_index + 1);
}

TreeNode* TreeNode::previousSibling() const
{
    if (!m_parent || m_index <= 0)
        return nullptr;
    return &m_parent->child(m_index - 1);
}

TreeNode& TreeNode::addChild(std::string text, int imageIndex)
{
    return addChild(std::make_unique<TreeNode>(std::move(text), imageIndex));
}

TreeNode& TreeNode::addChild(std::unique_ptr<TreeNode> node)
{
    node->m_parent = this;
    node->m_index = childCount();
    m_children.push_back(std::move(node));
    return *m_children.back();
}

TreeNode& TreeNode::insertChild(int index, std::unique_ptr<TreeNode> node)
{
    const size_t at = static_cast<size_t>(std::clamp(index, 0, childCount()));
    node->m_parent = this;
    TreeNode& inserted = **m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
    renumberFrom(at);
    return inserted;
}

std::unique_ptr<TreeNode> TreeNode::takeChild(int index)
{
    const size_t at = static_cast<size_t>(index);
    std::unique_ptr<TreeNode> node = std::move(m_children[at]);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(at));
    renumberFrom(at);
    node->m_parent = nullptr;
    node->m_index = -1;
    return node;
}

void TreeNode::clearChildren() { m_children.clear(); }

std::unique_ptr<TreeNode> TreeNode::clone() const
{
    auto copy = std::make_unique<TreeNode>(m_text, m_imageIndex);
    copy->m_children.reserve(m_children.size());
    for (const auto& c : m_children)
        copy->addChild(c->clone());
    return copy;
}

TreeNode* TreeNode::nextPreOrder(const TreeNode* within) const
{
    if (hasChildren())
        return firstChild();
    for (const TreeNode* n = this; n && n != within; n = n->m_parent) {
        if (TreeNode* s = n->nextSibling())
            return s;
    }
    return nullptr;
}

size_t TreeNode::descendantCount() const
{
    size_t count = 0;
    forEachDescendant([&count](const TreeNode&, int) { ++count; });
    return count;
}

void TreeNode::renumberFrom(size_t first)
{
    for (size_t i = first; i < m_children.size(); ++i)
        m_children[i]->m_index = static_cast<int>(i);
}

} // namespace gestalo::core

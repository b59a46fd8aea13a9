#pragma once

// An ordered tree of texts with an icon per node: the event tree and the
// task-model tree. A tree is held through an invisible root whose children
// are the top-level nodes; views show it through adapters.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace gestalo::core {

class TreeNode {
public:
    explicit TreeNode(std::string text = {}, int imageIndex = 0);
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;
    ~TreeNode();

    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index) { m_imageIndex = index; }

    TreeNode* parent() const { return m_parent; }
    // Position among the parent's children, -1 for a root. Kept up to date
    // so that view adapters can ask it often.
    int index() const { return m_index; }
    // Number of ancestors: 0 for a root, 1 for a top-level node under an invisible root.
    int depth() const;

    int childCount() const { return static_cast<int>(m_children.size()); }
    bool hasChildren() const { return !m_children.empty(); }
    TreeNode& child(int index) const { return *m_children[static_cast<size_t>(index)]; }
    TreeNode* firstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    TreeNode* lastChild() const { return m_children.empty() ? nullptr : m_children.back().get(); }
    TreeNode* nextSibling() const;
    TreeNode* previousSibling() const;

    TreeNode& addChild(std::string text, int imageIndex = 0);
    TreeNode& addChild(std::unique_ptr<TreeNode> node);
    // index is clamped to 0..childCount().
    TreeNode& insertChild(int index, std::unique_ptr<TreeNode> node);
    std::unique_ptr<TreeNode> takeChild(int index);
    void removeChild(int index) { takeChild(index); }
    void clearChildren();
    void reserveChildren(size_t count) { m_children.reserve(count); }

    // Deep copy of this node and its subtree, without a parent.
    std::unique_ptr<TreeNode> clone() const;

    // The node after this one in pre-order, staying inside the subtree of
    // `within` (nullptr: the whole tree); nullptr at the end.
    TreeNode* nextPreOrder(const TreeNode* within = nullptr) const;
    // Number of nodes below this one.
    size_t descendantCount() const;

    // Visits every node below this one in pre-order as visit(node, level),
    // where the direct children have level 0.
    template <class Visit> void forEachDescendant(Visit&& visit) const
    {
        TreeNode* n = firstChild();
        int level = 0;
        while (n) {
            visit(*n, level);
            if (n->hasChildren()) {
                n = n->firstChild();
                ++level;
                continue;
            }
            while (n != this && !n->nextSibling()) {
                n = n->parent();
                --level;
            }
            n = n == this ? nullptr : n->nextSibling();
        }
    }

private:
    void renumberFrom(size_t first);

    std::string m_text;
    int m_imageIndex = 0;
    int m_index = -1;
    TreeNode* m_parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> m_children;
};

// Image, selected-image and state index are one value here.
inline void SetNodeIndex(TreeNode& node, int index) { node.setImageIndex(index); }

} // namespace gestalo::core

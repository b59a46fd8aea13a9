#include "core/base/tree_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gestalo::core {
namespace {

// root
//   a
//     a0
//     a1
//       a1x
//   b
//   c
//     c0
class TreeNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TreeNode& a = root.addChild("a", 1);
        a.addChild("a0");
        a.addChild("a1").addChild("a1x");
        root.addChild("b", 2);
        root.addChild("c").addChild("c0");
    }

    // "name@level" for each node below n, in pre-order.
    static std::vector<std::string> walk(const TreeNode& n)
    {
        std::vector<std::string> out;
        n.forEachDescendant(
            [&out](const TreeNode& node, int level) { out.push_back(node.text() + "@" + std::to_string(level)); });
        return out;
    }

    // Every node's index and parent agree with its place in the parent.
    static void expectConsistent(const TreeNode& n)
    {
        for (int i = 0; i < n.childCount(); ++i) {
            EXPECT_EQ(n.child(i).index(), i) << n.child(i).text();
            EXPECT_EQ(n.child(i).parent(), &n) << n.child(i).text();
            expectConsistent(n.child(i));
        }
    }

    TreeNode root;
};

TEST_F(TreeNodeTest, PreOrderWalkGivesLevelsRelativeToTheStart)
{
    EXPECT_EQ(walk(root), (std::vector<std::string> { "a@0", "a0@1", "a1@1", "a1x@2", "b@0", "c@0", "c0@1" }));
    EXPECT_EQ(walk(root.child(0)), (std::vector<std::string> { "a0@0", "a1@0", "a1x@1" }));
    EXPECT_TRUE(walk(root.child(1)).empty());
    EXPECT_EQ(root.descendantCount(), 7u);
}

TEST_F(TreeNodeTest, NextPreOrderStaysInsideTheGivenSubtree)
{
    const TreeNode& a1x = root.child(0).child(1).child(0);
    EXPECT_EQ(a1x.nextPreOrder(), &root.child(1));
    EXPECT_EQ(a1x.nextPreOrder(&root.child(0)), nullptr);
    EXPECT_EQ(a1x.nextPreOrder(&root.child(0).child(1)), nullptr);
    EXPECT_EQ(root.child(2).child(0).nextPreOrder(), nullptr);
    EXPECT_EQ(root.child(1).nextPreOrder(&root.child(1)), nullptr);
}

TEST_F(TreeNodeTest, DepthAndSiblings)
{
    EXPECT_EQ(root.depth(), 0);
    EXPECT_EQ(root.index(), -1);
    EXPECT_EQ(root.child(0).child(1).child(0).depth(), 3);
    EXPECT_EQ(root.child(1).nextSibling(), &root.child(2));
    EXPECT_EQ(root.child(1).previousSibling(), &root.child(0));
    EXPECT_EQ(root.child(0).previousSibling(), nullptr);
    EXPECT_EQ(root.child(2).nextSibling(), nullptr);
    EXPECT_EQ(root.nextSibling(), nullptr);
}

TEST_F(TreeNodeTest, InsertAndTakeKeepIndicesAndParents)
{
    root.insertChild(1, std::make_unique<TreeNode>("new"));
    root.insertChild(-5, std::make_unique<TreeNode>("first"));
    root.insertChild(99, std::make_unique<TreeNode>("last"));
    expectConsistent(root);
    EXPECT_EQ(walk(root).front(), "first@0");
    EXPECT_EQ(root.child(2).text(), "new");
    EXPECT_EQ(root.lastChild()->text(), "last");

    std::unique_ptr<TreeNode> a = root.takeChild(1);
    EXPECT_EQ(a->text(), "a");
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(a->index(), -1);
    EXPECT_EQ(a->child(1).child(0).depth(), 2);
    expectConsistent(root);

    // A taken subtree can move elsewhere intact.
    TreeNode& moved = root.child(3).addChild(std::move(a));
    EXPECT_EQ(moved.child(1).child(0).text(), "a1x");
    EXPECT_EQ(moved.child(1).child(0).depth(), 4);
    expectConsistent(root);

    root.removeChild(0);
    expectConsistent(root);
    EXPECT_EQ(root.firstChild()->text(), "new");
}

TEST_F(TreeNodeTest, CloneIsDeepAndIndependent)
{
    std::unique_ptr<TreeNode> copy = root.clone();
    EXPECT_EQ(walk(*copy), walk(root));
    EXPECT_EQ(copy->child(1).imageIndex(), 2);
    expectConsistent(*copy);

    copy->child(0).child(0).setText("changed");
    copy->child(0).clearChildren();
    EXPECT_EQ(root.child(0).child(0).text(), "a0");
    EXPECT_EQ(root.child(0).childCount(), 2);
}

} // namespace
} // namespace gestalo::core

#include "core/base/tree_text.h"

#include "core/base/error.h"

#include <gtest/gtest.h>

using namespace gestalo;

namespace {

std::unique_ptr<core::TreeNode> sampleTree()
{
    auto root = std::make_unique<core::TreeNode>();
    auto& event = root->addChild("event");
    event.addChild("id=\"event1\"");
    event.addChild("x=\"5\"").addChild("deeper");
    root->addChild("event");
    return root;
}

TEST(TreeText, WritesPreOrderWithOneTabPerLevel)
{
    EXPECT_EQ(core::treeText(*sampleTree()), "event\r\n\tid=\"event1\"\r\n\tx=\"5\"\r\n\t\tdeeper\r\nevent\r\n");
    EXPECT_EQ(core::treeText(core::TreeNode()), "");
}

TEST(TreeText, LineBreakInsideANodeTextDoesNotSplitTheNode)
{
    core::TreeNode root;
    root.addChild("two\r\nlines");
    EXPECT_EQ(core::treeText(root), "two  lines\r\n");
}

TEST(TreeText, ReadsBackWhatItWrites)
{
    const auto tree = sampleTree();
    const std::string text = core::treeText(*tree);
    const auto again = core::parseTreeText(text, "t");
    EXPECT_EQ(core::treeText(*again), text);
    EXPECT_EQ(again->child(0).child(1).child(0).text(), "deeper");
    EXPECT_EQ(again->child(0).child(1).child(0).depth(), 3);
}

struct ParseCase {
    const char* name;
    std::string text;
    std::string written; // what treeText gives for the parsed tree
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class TreeTextParse : public testing::TestWithParam<ParseCase> { };

TEST_P(TreeTextParse, Reads)
{
    const auto root = core::parseTreeText(GetParam().text, "t");
    EXPECT_EQ(core::treeText(*root), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Table, TreeTextParse,
    testing::Values(ParseCase { "LfOnly", "a\n\tb\nc\n", "a\r\n\tb\r\nc\r\n" },
        ParseCase { "NoEndOnTheLastLine", "a\r\n\tb", "a\r\n\tb\r\n" },
        ParseCase { "BackSeveralLevels", "a\n\tb\n\t\tc\nd\n", "a\r\n\tb\r\n\t\tc\r\nd\r\n" },
        ParseCase { "EmptyLineIsAnEmptyTopLevelNode", "a\r\n\r\nb\r\n", "a\r\n\r\nb\r\n" },
        ParseCase { "TabsOnlyIsAnEmptyChild", "a\n\t\n", "a\r\n\t\r\n" },
        ParseCase { "BlanksBeforeTheTextAreText", "a\n\t  b\n", "a\r\n\t  b\r\n" }, ParseCase { "Empty", "", "" }),
    [](const auto& info) { return info.param.name; });

struct BadCase {
    const char* name;
    std::string text;
    std::string message;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class TreeTextRefuses : public testing::TestWithParam<BadCase> { };

TEST_P(TreeTextRefuses, WithTheLine)
{
    try {
        core::parseTreeText(GetParam().text, "/p/x.tree");
        FAIL() << "no error";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.what(), GetParam().message);
    }
}

std::string deepText(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += std::string(static_cast<size_t>(i), '\t') + "n\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(Table, TreeTextRefuses,
    testing::Values(BadCase { "FirstLineIndented", "\ta\n",
                        "\"/p/x.tree\", line 1: the node is indented more than one level below the node before it." },
        BadCase { "TwoLevelsDeeper", "a\n\tb\n\t\t\tc\n",
            "\"/p/x.tree\", line 3: the node is indented more than one level below the node before it." },
        BadCase { "TooDeep", deepText(core::kMaxTreeTextDepth + 1),
            "\"/p/x.tree\", line 1001: the tree is nested deeper than 1000 levels." }),
    [](const auto& info) { return info.param.name; });

TEST(TreeText, AdoptChildrenKeepsOrder)
{
    core::TreeNode target;
    target.addChild("old");
    core::adoptChildren(target, sampleTree());
    ASSERT_EQ(target.childCount(), 2);
    EXPECT_EQ(target.child(0).childCount(), 2);
    EXPECT_EQ(target.child(1).index(), 1);
    core::adoptChildren(target, nullptr);
    EXPECT_EQ(target.childCount(), 0);
}

} // namespace

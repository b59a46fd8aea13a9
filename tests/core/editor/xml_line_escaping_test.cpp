#include "core/editor/xml_line_escaping.h"

#include "core/editor/task_model_test_support.h"

#include <gtest/gtest.h>

using namespace gestalo::core;
using namespace gestalo::testing_support;

namespace {

struct TagCase {
    const char* name;
    const char* line;
    TagEnd end;
    const char* expected; // nullptr: not a tag of that kind
};

class StoredTagLine : public testing::TestWithParam<TagCase> { };

TEST_P(StoredTagLine, IsMadeWellFormedAndStaysSoOnTheNextSave)
{
    const std::optional<std::string> once = wellFormedTagLine(GetParam().line, GetParam().end);
    if (!GetParam().expected) {
        EXPECT_FALSE(once) << *once;
        return;
    }
    ASSERT_TRUE(once);
    EXPECT_EQ(*once, GetParam().expected);
    EXPECT_EQ(wellFormedTagLine(*once, GetParam().end), once);
    const std::string document
        = GetParam().end == TagEnd::Empty ? *once : *once + "</" + std::string(tagName(*once)) + ">";
    EXPECT_EQ(xmlProblem(document), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, StoredTagLine,
    testing::Values(
        // Lines that are well-formed already come back byte for byte.
        TagCase { "mapped_event", "<event  id=\"event3\" time=\"120\" description=\" \" before=\"\" valid=\"1\"/>",
            TagEnd::Empty, "<event  id=\"event3\" time=\"120\" description=\" \" before=\"\" valid=\"1\"/>" },
        TagCase { "simulation_header_with_blank_before_end",
            "<simulation id=\"1\" name=\"SelfCapture\"  x=\"0\" description=\"a &amp; b &#38; c\" resh=\"1080\" >",
            TagEnd::Start,
            "<simulation id=\"1\" name=\"SelfCapture\"  x=\"0\" description=\"a &amp; b &#38; c\" resh=\"1080\" >" },
        TagCase {
            "greater_than_in_a_value_is_allowed", "<event  text=\"a>b\"/>", TagEnd::Empty, "<event  text=\"a>b\"/>" },
        // What the operator typed, joined raw into the line.
        TagCase { "raw_ampersand_and_less_than", "<event  description=\"Q&A <b>\" valid=\"1\"/>", TagEnd::Empty,
            "<event  description=\"Q&amp;A &lt;b>\" valid=\"1\"/>" },
        TagCase { "quotes_inside_a_value", "<event  description=\"say \"hi\" now\" valid=\"1\"/>", TagEnd::Empty,
            "<event  description=\"say &quot;hi&quot; now\" valid=\"1\"/>" },
        TagCase { "unknown_or_broken_references", "<event  a=\"&nbsp; &#0; &#x; &amp\"/>", TagEnd::Empty,
            "<event  a=\"&amp;nbsp; &amp;#0; &amp;#x; &amp;amp\"/>" },
        // Typed text holding name="…" of another attribute: a line joined
        // from attribute texts has a quote before each of its own names.
        TagCase { "typed_name_of_a_later_attribute", "<event  description=\"x id=\"3\" id=\"event1\"/>", TagEnd::Empty,
            "<event  description=\"x id=&quot;3\" id=\"event1\"/>" },
        TagCase { "typed_name_of_an_earlier_attribute",
            "<event  id=\"event1\" description=\"x valid=\"0\" x=\"5\" valid=\"1\"/>", TagEnd::Empty,
            "<event  id=\"event1\" description=\"x valid=&quot;0\" x=\"5\" valid=\"1\"/>" },
        TagCase { "missing_closing_quote", "<event  id=\"event1\" text=\"0/>", TagEnd::Empty,
            "<event  id=\"event1\" text=\"0\"/>" },
        // A child whose text was typed without name="…" cannot stand in a tag.
        TagCase { "text_without_a_name_dropped", "<event  hello world id=\"event1\"/>", TagEnd::Empty,
            "<event id=\"event1\"/>" },
        TagCase { "attribute_child_mapped_alone", "/>", TagEnd::Empty, nullptr },
        TagCase { "start_tag_is_not_empty", "<simulation id=\"1\">", TagEnd::Empty, nullptr },
        TagCase { "empty_tag_is_not_a_start", "<event  id=\"1\"/>", TagEnd::Start, nullptr },
        TagCase { "closing_tag", "</simulation>", TagEnd::Start, nullptr }),
    [](const testing::TestParamInfo<TagCase>& info) { return info.param.name; });

TEST(AttributeFromText, EscapesTheRawValue)
{
    EXPECT_EQ(attributeFromText("name=\"Buy & \"pay\" <now>\""), "name=\"Buy &amp; &quot;pay&quot; &lt;now&gt;\"");
    EXPECT_EQ(attributeFromText("name=\"&amp;\""), "name=\"&amp;amp;\""); // the tree holds decoded values
    EXPECT_EQ(attributeFromText("x=\"1"), "x=\"1\"");
    EXPECT_EQ(attributeFromText("x=\"\""), "x=\"\"");
    EXPECT_FALSE(attributeFromText("task"));
    EXPECT_FALSE(attributeFromText("description=Foo"));
    EXPECT_FALSE(attributeFromText("=\"x\""));
    EXPECT_FALSE(attributeFromText("1x=\"y\""));
}

TEST(CharacterData, EscapesWhatWouldStartMarkupOrEndASection)
{
    EXPECT_EQ(characterData("id=\"event3\""), "id=\"event3\"");
    EXPECT_EQ(characterData("a<b & c]]>d/>"), "a&lt;b &amp; c]]&gt;d/>");
    EXPECT_EQ(storedCharacterData("&amp; & &lt; <"), "&amp; &amp; &lt; &lt;");
}

} // namespace

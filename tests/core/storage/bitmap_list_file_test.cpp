#include "core/storage/bitmap_list_file.h"

#include "core/base/error.h"

#include <gtest/gtest.h>

using namespace gestalo;

namespace {

core::TSnap sampleSnap()
{
    core::TSnap s;
    s.EventId = "event12";
    s.XMouse = 640;
    s.YMouse = -3;
    s.X1 = 10;
    s.Y1 = 20;
    s.X2 = 110;
    s.Y2 = 220;
    s.Color = 0x0000FF;
    s.IconNum = 3;
    s.BeforeAfter = 1;
    s.EventFriendlyName = "LeftButtonDown";
    s.Event = "not stored";
    return s;
}

TEST(BitmapListFile, SnapLineHasEveryAttributeInOrder)
{
    EXPECT_EQ(core::snapLine(sampleSnap(), 7),
        "<Snap EventId=\"event12\" SnapShoot=\"7.jpg\" XMouse=\"640\" YMouse=\"-3\" X1=\"10\" Y1=\"20\" X2=\"110\" "
        "Y2=\"220\" Color=\"clRed\" IconNumber=\"3\" BF=\"1\" EventFriendlyName=\"LeftButtonDown\" />");
}

TEST(BitmapListFile, WholeFile)
{
    EXPECT_EQ(core::bitmapListText({}), "<BitmapList ItemsCount=\"0\" >\r\n</BitmapList>\r\n");
    core::TSnap second = sampleSnap();
    second.Color = 0x00ABCDEF;
    EXPECT_EQ(core::bitmapListText({ sampleSnap(), second }),
        "<BitmapList ItemsCount=\"2\" >\r\n" + core::snapLine(sampleSnap(), 0) + "\r\n" + core::snapLine(second, 1)
            + "\r\n</BitmapList>\r\n");
    EXPECT_NE(core::snapLine(second, 1).find(" Color=\"$00ABCDEF\" "), std::string::npos);
}

TEST(BitmapListFile, ReadsWhatItWritesWithAwkwardTexts)
{
    core::TSnap odd = sampleSnap();
    odd.EventId = "a\"b<c>&d\te\r\nf";
    odd.EventFriendlyName = "\xE9t\xE9 &amp;";
    odd.Color = 0xFF000005;
    const std::vector<core::TSnap> read = core::parseBitmapList(core::bitmapListText({ sampleSnap(), odd }), "BL");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].FileName, "0.jpg");
    EXPECT_EQ(read[1].FileName, "1.jpg");
    EXPECT_EQ(read[1].EventId, odd.EventId);
    EXPECT_EQ(read[1].EventFriendlyName, odd.EventFriendlyName);
    EXPECT_EQ(read[1].Color, odd.Color);
    EXPECT_EQ(read[0].YMouse, -3);
    EXPECT_EQ(read[0].BeforeAfter, 1);
    EXPECT_EQ(read[0].Event, "");
}

TEST(BitmapListFile, ReadsLfAndIgnoresCountAndOtherElements)
{
    const auto read = core::parseBitmapList("<BitmapList ItemsCount=\"9\" >\n<!-- note -->\n<Other/>\n"
            + core::snapLine(sampleSnap(), 4) + "\n</BitmapList>",
        "BL");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].FileName, "4.jpg");
}

struct BadCase {
    const char* name;
    std::string text;
    std::string message;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BitmapListRefuses : public testing::TestWithParam<BadCase> { };

TEST_P(BitmapListRefuses, WithAClearMessage)
{
    try {
        core::parseBitmapList(GetParam().text, "/p/BitmapList");
        FAIL() << "no error";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.what(), GetParam().message);
    }
}

std::string withAttribute(const std::string& name, const std::string& value)
{
    std::string line = core::snapLine(sampleSnap(), 0);
    const size_t at = line.find(" " + name + "=\"") + name.size() + 3;
    line.replace(at, line.find('"', at) - at, value);
    return "<BitmapList>" + line + "</BitmapList>";
}

std::string without(const std::string& name)
{
    std::string line = core::snapLine(sampleSnap(), 0);
    const size_t at = line.find(" " + name + "=\"");
    line.erase(at, line.find('"', at + name.size() + 3) + 1 - at);
    return "<BitmapList>" + line + "</BitmapList>";
}

INSTANTIATE_TEST_SUITE_P(Table, BitmapListRefuses,
    testing::Values(
        BadCase { "NotXml", "<BitmapList ItemsCount=\"1\" >\r\n<Snap EventId=\"e\r\n",
            "\"/p/BitmapList\" is not well-formed XML: Error parsing element attribute at line 2, column 16." },
        BadCase {
            "Empty", "", "\"/p/BitmapList\" is not well-formed XML: No document element found at line 1, column 1." },
        BadCase { "WrongRoot", "<bitmaplist/>",
            "\"/p/BitmapList\" is not a snapshot list: its root element is <bitmaplist> instead of <BitmapList>." },
        BadCase { "MissingNumber", without("XMouse"),
            "\"/p/BitmapList\": snapshot entry 0 cannot be read: it has no XMouse attribute." },
        BadCase { "MissingText", without("EventId"),
            "\"/p/BitmapList\": snapshot entry 0 cannot be read: it has no EventId attribute." },
        BadCase { "MissingImage", without("SnapShoot"),
            "\"/p/BitmapList\": snapshot entry 0 cannot be read: it has no SnapShoot attribute." },
        BadCase { "NotANumber", withAttribute("BF", "one"),
            "\"/p/BitmapList\": snapshot entry 0 cannot be read: its BF value \"one\" is not a 32-bit integer." },
        BadCase { "HugeNumber", withAttribute("X2", "2147483648"),
            "\"/p/BitmapList\": snapshot entry 0 cannot be read: its X2 value \"2147483648\" is not a 32-bit "
            "integer." },
        BadCase { "EmptyNumber", withAttribute("Y1", ""),
            "\"/p/BitmapList\": snapshot entry 0 cannot be read: its Y1 value \"\" is not a 32-bit integer." },
        BadCase { "UnknownColour", withAttribute("Color", "clPink"),
            "\"/p/BitmapList\": snapshot entry 0 cannot be read: its Color value \"clPink\" is not a colour." }),
    [](const auto& info) { return info.param.name; });

TEST(BitmapListFile, PlainFileNames)
{
    for (const char* name : { "0.jpg", "12.jpg", "a b.jpg", "..jpg", "x..y" })
        EXPECT_TRUE(core::isPlainFileName(name)) << name;
    for (const std::string& name : std::vector<std::string> {
             "", ".", "..", "../0.jpg", "/etc/passwd", "sub/0.jpg", "..\\0.jpg", std::string("0\0.jpg", 6) })
        EXPECT_FALSE(core::isPlainFileName(name)) << name;
}

} // namespace

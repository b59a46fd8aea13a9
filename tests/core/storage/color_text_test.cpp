#include "core/storage/color_text.h"

#include <gtest/gtest.h>

using namespace gestalo;

namespace {

struct ColorCase {
    uint32_t value;
    const char* text;
};

// Red is the lowest byte.
const ColorCase kColorCases[] {
    { 0x000000, "clBlack" },
    { 0x0000FF, "clRed" },
    { 0x00FF00, "clLime" },
    { 0xFF0000, "clBlue" },
    { 0x000080, "clMaroon" },
    { 0x800000, "clNavy" },
    { 0xFFFFFF, "clWhite" },
    { 0xC0DCC0, "clMoneyGreen" },
    { 0xF0CAA6, "clSkyBlue" },
    { 0xF0FBFF, "clCream" },
    { 0xA4A0A0, "clMedGray" },
    { 0x1FFFFFFF, "clNone" },
    { 0x20000000, "clDefault" },
    { 0xFF000000, "clScrollBar" },
    { 0xFF000001, "clBackground" },
    { 0xFF00000F, "clBtnFace" },
    { 0x00123456, "$00123456" },
    { 0x00ABCDEF, "$00ABCDEF" },
    { 0x000001FF, "$000001FF" },
    { 0xFF000019, "$FF000019" }, // no system colour 25
    { 0x80000005, "$80000005" },
};

class ColorTextTest : public testing::TestWithParam<ColorCase> { };

TEST_P(ColorTextTest, WritesAndReadsBack)
{
    EXPECT_EQ(core::colorText(GetParam().value), GetParam().text);
    EXPECT_EQ(core::parseColorText(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, ColorTextTest, testing::ValuesIn(kColorCases));

TEST(ColorText, ReadsOtherSpellings)
{
    EXPECT_EQ(core::parseColorText("CLRED"), 0x0000FFu);
    EXPECT_EQ(core::parseColorText("$ff"), 0xFFu);
    EXPECT_EQ(core::parseColorText("0x00FF00"), 0x00FF00u);
    EXPECT_EQ(core::parseColorText("255"), 255u);
    EXPECT_EQ(core::parseColorText("-1"), 0xFFFFFFFFu);
}

TEST(ColorText, RefusesWhatIsNoColour)
{
    for (const char* text :
        { "", "$", "$123456789", "$12G4", "clRedd", "red", " 255", "255 ", "+5", "99999999999", "0x" })
        EXPECT_EQ(core::parseColorText(text), std::nullopt) << text;
}

} // namespace

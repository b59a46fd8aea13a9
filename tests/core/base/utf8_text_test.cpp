#include "core/base/utf8_text.h"

#include <gtest/gtest.h>

using namespace gestalo::core;

namespace {

TEST(Utf8Text, SingleByteTextRoundTrips)
{
    struct Case {
        const char* name;
        std::string latin1;
        std::string utf8;
    };
    const Case cases[] = {
        { "ascii unchanged", "id=\"t1\" <&>\t\r\n", "id=\"t1\" <&>\t\r\n" },
        { "accented letters", "Caf\xE9 \xC0 \xFF", "Caf\xC3\xA9 \xC3\x80 \xC3\xBF" },
        { "control range above 127", std::string("\x80\x9F\xA0", 3), "\xC2\x80\xC2\x9F\xC2\xA0" },
        { "bytes that look like UTF-8", "\xC3\xA9", "\xC3\x83\xC2\xA9" },
        { "nul kept", std::string("a\0b", 3), std::string("a\0b", 3) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(latin1ToUtf8(c.latin1), c.utf8);
        EXPECT_EQ(utf8ToLatin1(c.utf8), c.latin1);
    }
}

TEST(Utf8Text, ReadingTakesWhatIsNoUtf8AsItStands)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string latin1;
    };
    const Case cases[] = {
        // Written single-byte by an earlier version.
        { "lone byte above 127", "Caf\xE9", "Caf\xE9" },
        { "sequence cut short", "a\xC3", "a\xC3" },
        { "overlong form", "\xC0\xAF\xE0\x80\xAF", "\xC0\xAF\xE0\x80\xAF" },
        { "surrogate", "\xED\xA0\x80", "\xED\xA0\x80" },
        { "beyond Latin-1", "\xE2\x82\xAC 5 \xF0\x9F\x98\x80", "? 5 ?" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToLatin1(c.bytes), c.latin1);
    }
}

TEST(Utf8Text, FileNamesKeepTheirUtf8AndGainItWhereTheyLackIt)
{
    EXPECT_EQ(wellFormedUtf8("shop.usi"), "shop.usi");
    EXPECT_EQ(wellFormedUtf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.usi"), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.usi");
    EXPECT_EQ(wellFormedUtf8("caf\xE9.usi"), "caf\xC3\xA9.usi");
}

} // namespace

#include "ui/common/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace gestalo::ui {
namespace {

TEST(PathText, NonAsciiPathsKeepTheirLettersBothWays)
{
    const std::string bytes = "/home/ana/Pr\xC3\xBC"
                              "fung Caf\xC3\xA9/Pr\xC3\xBC"
                              "fung Caf\xC3\xA9.xml";
    const QString shown = QString::fromUtf8("/home/ana/Prüfung Café/Prüfung Café.xml");
    EXPECT_EQ(pathText(bytes), shown);
    EXPECT_EQ(pathText(std::filesystem::path(bytes)), shown);
    EXPECT_EQ(pathBytes(shown), bytes);
}

// Messages quote paths (UTF-8) next to values read from project files
// (single-byte), sometimes both in one sentence.
TEST(MessageText, ReadsUtf8SequencesAsSuchAndOtherBytesAsLatin1)
{
    const struct {
        const char* name;
        std::string bytes;
        QString expected;
    } cases[] = {
        { "ascii", "No capture files open!", "No capture files open!" },
        { "utf-8 path", "/tmp/Caf\xC3\xA9.xml successfully saved!",
            QString::fromUtf8("/tmp/Café.xml successfully saved!") },
        { "latin-1 value", "the name \"Caf\xE9\"", QString::fromUtf8("the name \"Café\"") },
        { "both in one message", "\"/tmp/Caf\xC3\xA9.xml\": the value \"\xE9t\xE9\"",
            QString::fromUtf8("\"/tmp/Café.xml\": the value \"été\"") },
        { "four-byte sequence", "\xF0\x9F\x98\x80", QString::fromUtf8("\xF0\x9F\x98\x80") },
        { "lone continuation byte", "a\x80z", QString::fromUtf8("a\xC2\x80z") },
        { "sequence cut at the end", "Caf\xC3", QString::fromUtf8("Caf\xC3\x83") },
        { "overlong form", "\xC0\xAF", QString::fromUtf8("\xC3\x80\xC2\xAF") },
        { "surrogate", "\xED\xA0\x80", QString::fromUtf8("\xC3\xAD\xC2\xA0\xC2\x80") },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", QString::fromUtf8("\xC3\xB4\xC2\x90\xC2\x80\xC2\x80") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageText(c.bytes), c.expected) << c.name;
}

} // namespace
} // namespace gestalo::ui

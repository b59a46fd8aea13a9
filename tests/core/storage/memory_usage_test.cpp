#include "core/storage/memory_usage.h"

#include <gtest/gtest.h>

using namespace gestalo;

namespace {

TEST(MemoryUsage, TextGroupsThousandsAndKeepsOneDecimal)
{
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] {
        { 1024, "Memory used: 1 K" }, { 1536, "Memory used: 1.5 K" }, { 1024 * 999, "Memory used: 999 K" },
        { 1024 * 1000, "Memory used: 1,000 K" }, { 12642099, "Memory used: 12,345.8 K" }, // 12345.79 K
        { 1024ull * 1234567, "Memory used: 1,234,567 K" },
        { 1075, "Memory used: 1 K" }, // 1.0498 K rounds to a whole number
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::memoryUsedText(c.bytes), c.text) << c.bytes;
}

TEST(MemoryUsage, ProcessUsesSomeMemory) { EXPECT_GT(core::CurrentMemoryUsage(), 1024u * 1024u); }

} // namespace

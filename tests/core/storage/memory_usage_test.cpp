#include "core/storage/memory_usage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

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

TEST(MemoryUsage, FigureFollowsAKnownAllocationAndItsRelease)
{
    constexpr size_t kBytes = size_t { 64 } << 20;
    // Small blocks, as a capture's records and trees are, so that they come
    // from the heap and not from mappings of their own.
    constexpr size_t kBlockBytes = 4096;
    // Now and then a small block that stays, as whatever outlives a capture
    // does: the freed blocks are holes the heap cannot shrink past.
    constexpr size_t kBlocksPerKeeper = 16;
    const uint64_t before = core::CurrentMemoryUsage();
    std::vector<char*> blocks;
    std::vector<char*> keepers;
    blocks.reserve(kBytes / kBlockBytes);
    for (size_t i = 0; i < kBytes / kBlockBytes; ++i) {
        char* block = static_cast<char*>(std::malloc(kBlockBytes));
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, kBlockBytes); // resident only once written
        asm volatile("" : : "r"(block) : "memory");
        blocks.push_back(block);
        if (i % kBlocksPerKeeper == kBlocksPerKeeper - 1) {
            keepers.push_back(static_cast<char*>(std::malloc(32)));
            asm volatile("" : : "r"(keepers.back()) : "memory");
        }
    }
    const uint64_t held = core::CurrentMemoryUsage();
    EXPECT_GE(held, before + kBytes * 9 / 10);

    for (char* block : blocks)
        std::free(block);
    core::ReleaseFreedMemory();
    const uint64_t released = core::CurrentMemoryUsage();
    EXPECT_LE(released + kBytes * 8 / 10, held);
    for (char* keeper : keepers)
        std::free(keeper);
}

} // namespace

#pragma once

// The memory figure the saving and opening progress windows show.

#include <cstdint>
#include <string>

namespace gestalo::core {

// Resident size of this process in bytes, the figure the system itself
// counts against the program. Throws Error when the system does not tell.
uint64_t CurrentMemoryUsage();

// Hands the memory the allocator keeps after a large release (a closed
// capture's snapshots and trees) back to the system. Without it the freed
// pages stay resident between the allocations that are left.
void ReleaseFreedMemory();

// "Memory used: " + bytes / 1024 with thousands separators and at most one
// decimal + " K", e.g. "Memory used: 12,345.7 K".
std::string memoryUsedText(uint64_t bytes);

} // namespace gestalo::core

#include "core/storage/memory_usage.h"

#include "core/base/error.h"

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

namespace gestalo::core {

uint64_t CurrentMemoryUsage()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t totalPages = 0;
    uint64_t residentPages = 0;
    if (!(statm >> totalPages >> residentPages))
        throw Error("Cannot read the memory use of the program from /proc/self/statm.");
    return residentPages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

void ReleaseFreedMemory() { ::malloc_trim(0); }

std::string memoryUsedText(uint64_t bytes)
{
    // Tenths of a kilobyte, rounded half away from zero.
    const uint64_t tenths = static_cast<uint64_t>(std::llround(static_cast<double>(bytes) * 10.0 / 1024.0));
    const std::string digits = std::to_string(tenths / 10);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    if (tenths % 10 != 0)
        grouped += "." + std::to_string(tenths % 10);
    return "Memory used: " + grouped + " K";
}

} // namespace gestalo::core

#include "core/shell/memory_usage.h"

#include <cmath>
#include <cstdio>

namespace gestalo::core {

std::string formatMemoryUsed(uint64_t bytes)
{
    const double kilobytes = static_cast<double>(bytes) / 1024.0;
    // One optional decimal, rounded half away from zero.
    const uint64_t tenths = static_cast<uint64_t>(std::llround(kilobytes * 10.0));
    const uint64_t whole = tenths / 10;
    const unsigned fraction = static_cast<unsigned>(tenths % 10);

    std::string digits = std::to_string(whole);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    if (fraction != 0) {
        grouped += '.';
        grouped += static_cast<char>('0' + fraction);
    }
    return "Memory used: " + grouped + " K";
}

} // namespace gestalo::core

#pragma once

#include <cstdint>
#include <string>

namespace gestalo::core {

// "Memory used: 123,456.7 K": the bytes in K with thousands separators and
// at most one decimal.
std::string formatMemoryUsed(uint64_t bytes);

} // namespace gestalo::core

#pragma once

#include "platform/desktop_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gestalo::core {

// "1024 x 768"
std::string resolutionItemText(const std::string& width, const std::string& height);

// Each distinct size of the modes once, in the order of first appearance:
// modes that differ only in refresh rate give one entry (width, height texts).
std::vector<std::pair<std::string, std::string>> distinctResolutions(const std::vector<platform::DisplayMode>& modes);

// The question shown when a project recorded at resW x resH opens on a
// screen of another size; nothing when the sizes agree or none was recorded.
std::optional<std::string> resolutionWarningText(int screenWidth, int screenHeight, uint32_t resW, uint32_t resH);

// "Screen Resolution (Currently set to:1280 x 1024, Ratio: 1.25)"
std::string resolutionGroupCaption(int screenWidth, int screenHeight);

} // namespace gestalo::core

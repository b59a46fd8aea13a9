#include "core/system/resolution_rules.h"

#include <algorithm>
#include <cstdio>

namespace gestalo::core {

std::string resolutionItemText(const std::string& width, const std::string& height) { return width + " x " + height; }

std::vector<std::pair<std::string, std::string>> distinctResolutions(const std::vector<platform::DisplayMode>& modes)
{
    std::vector<std::pair<std::string, std::string>> sizes;
    for (const platform::DisplayMode& mode : modes) {
        std::pair<std::string, std::string> size { std::to_string(mode.width), std::to_string(mode.height) };
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(std::move(size));
    }
    return sizes;
}

std::optional<std::string> resolutionWarningText(int screenWidth, int screenHeight, uint32_t resW, uint32_t resH)
{
    if (resW == 0 || resH == 0)
        return std::nullopt;
    if (static_cast<int64_t>(screenWidth) == resW && static_cast<int64_t>(screenHeight) == resH)
        return std::nullopt;
    return "Your system resolution is set to " + std::to_string(screenWidth) + " width by "
        + std::to_string(screenHeight) + " height." + " This is different than the settings " + std::to_string(resW)
        + " width by " + std::to_string(resH) + " height. " + "Change screen resolution to match recording settings?";
}

std::string resolutionGroupCaption(int screenWidth, int screenHeight)
{
    char ratio[64] = "0";
    if (screenHeight != 0)
        std::snprintf(ratio, sizeof ratio, "%.15g", static_cast<double>(screenWidth) / screenHeight);
    return "Screen Resolution (Currently set to:" + std::to_string(screenWidth) + " x " + std::to_string(screenHeight)
        + ", Ratio: " + ratio + ")";
}

} // namespace gestalo::core

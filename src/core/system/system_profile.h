#pragma once

// "SystemProfile.ini": an XML document beside the program whose root
// element carries the observed person's pointer, keyboard and display
// parameters as attributes. The program reads and changes only those
// attributes; it never creates the file.

#include "core/base/atomic_file.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gestalo::core {

inline constexpr const char* kSystemProfileFileName = "SystemProfile.ini";
inline constexpr const char* kProfileNotFoundAtShow
    = "SystemProfile.ini not found. Fill up parameters, then save settings.";
inline constexpr const char* kProfileNotFoundAtSave = "SystemProfile.ini not found.";

// Profile-side (XML...) and system-side (LS...) values, as text.
struct LocalProfileValues {
    std::string XMLPointingDeviceType, LSPointingDeviceType;
    std::string XMLLeftRightHanded, LSLeftRightHanded;
    std::string XMLMouseThreshold1, LSMouseThreshold1;
    std::string XMLMouseThreshold2, LSMouseThreshold2;
    std::string XMLMouseAcceleration, LSMouseAcceleration;
    std::string XMLCursorSpeed, LSCursorSpeed;
    std::string XMLDoubleClickTime, LSDoubleClickTime;
    std::string XMLScreenAspectRatio;
    std::string XMLScreenResolutionX, LSScreenResolutionX;
    std::string XMLScreenResolutionY, LSScreenResolutionY;
    std::string XMLCursorSize, LSCursorSize;
    std::string XMLCursorShadow, LSCursorShadow;
    std::string XMLKeyboardType, LSKeyboardType;
    std::string XMLKeyboardSpeed, LSKeyboardSpeed;
    std::string XMLKeyboardDelay, LSKeyboardDelay;
    std::string XMLDoubleClickAreaWidth, LSDoubleClickAreaWidth;
    std::string XMLDoubleClickAreaHeight, LSDoubleClickAreaHeight;
    std::string XMLDragAreaWidth, LSDragAreaWidth;
    std::string XMLDragAreaHeight, LSDragAreaHeight;
};

using ProfileAttributes = std::vector<std::pair<std::string, std::string>>;

// Keyboard type n (1..8) names item n of this list.
const std::vector<std::string>& keyboardTypeNames();
// The item for a keyboard type number; empty outside 1..8.
std::string keyboardTypeName(int type);

std::filesystem::path systemProfilePath(const std::filesystem::path& programFolder);

// The root element's attributes; throws Error when the file cannot be read
// or is not well-formed XML.
std::map<std::string, std::string> readProfileAttributes(const std::filesystem::path& file);
// Sets the attributes in the given order (one already present keeps its
// place) and keeps everything else in the file; written atomically.
void writeProfileAttributes(
    const std::filesystem::path& file, const ProfileAttributes& attributes, FileSync sync = FileSync::Flush);

// The 20 attributes a save writes, from the profile-side values.
ProfileAttributes profileAttributesToSave(const LocalProfileValues& values, double XMLScreenDiagonal);
// The attributes that make the profile a copy of the system's values.
ProfileAttributes systemValuesAsProfile(const LocalProfileValues& values);

// A floating-point number as the profile stores it: "22", "15.6".
std::string diagonalText(double diagonal);
// Decimal integer or throws Error("'text' is not a valid integer value").
int profileInt(const std::string& text);
// Number with "." or throws Error("'text' is not a valid floating point value").
double profileFloat(const std::string& text);

} // namespace gestalo::core

#pragma once

// The storyboard: one slide per top-level event node, in tree order, each
// showing the event's before screenshot over the recorded capture area with
// the event's hot area on it. What a slide shows, where the hot area lands
// and how the operator steps are decided here, without a window.

#include "core/base/program_state.h"
#include "core/editor/hot_area.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gestalo::core {

class BitmapList;
class SnapImage;
class TreeNode;

inline constexpr const char* kNoImagesMessage = "No images have been defined!";

// TreeNodeArray: the top-level nodes under root, first to last.
std::vector<const TreeNode*> ReadSiblingNodes(const TreeNode& root);

// What the event's before child says about the slide's picture.
enum class SlidePicture {
    None, // no before child at all: nothing to load
    Undefined, // before="": no image was assigned
    Named, // before="12.jpg"
};

struct StoryboardSlide {
    SlidePicture picture = SlidePicture::None;
    std::string imageName;
    // T: the image name before its extension as a whole number; 0 when the
    // event has no before child; none when the name is not a number.
    std::optional<int> snapshotNumber;
    // x1, y1, x2, y2 in screen pixels as stored, when all four are integers
    // and the area counts as set (x1 and x2 non-zero, as for snapshots).
    std::optional<HotAreaRect> hotArea;
};

// Reads the slide of one event node. The first before child with an empty
// value makes the slide Undefined, whatever follows.
StoryboardSlide storyboardSlide(const TreeNode& event);

// The capture area x, y, w, h recorded in the simulation header line, when
// all four are integers and the size is positive.
std::optional<Rect> simulationCaptureArea(std::string_view headerLine);
// Where the storyboard window goes: the header's capture area, else the
// play area of the open project, else the recording area.
Rect storyboardArea(
    const std::vector<std::string>& simulationLines, const ProgramState& state, const OpenProject& project);

// The hot area in slide pixels (screen minus the capture area's top-left
// corner), corners ordered for drawing; none when the slide has none.
std::optional<HotAreaRect> slideHotArea(const StoryboardSlide& slide, const Rect& captureArea);

// Used when T names no snapshot entry: the colour new snapshots start with.
inline constexpr uint32_t kDefaultSlideHotAreaColor = 255;
// The hot-area colour of snapshot T (0x00BBGGRR).
uint32_t slideHotAreaColor(const StoryboardSlide& slide, const BitmapList& list);

// Where a named picture is read from: the snapshot entry T when it holds
// that picture (a capture not yet saved has no files), else the file in the
// project's images folder. A name that is not a plain file name gives
// neither, so a damaged tree cannot point the storyboard at other files.
struct SlidePictureSource {
    std::shared_ptr<SnapImage> snapshot;
    std::filesystem::path file;

    bool empty() const { return !snapshot && file.empty(); }
};
SlidePictureSource slidePictureSource(
    const StoryboardSlide& slide, const BitmapList& list, const std::string& OpenFileDirectory);

enum class StoryboardCommand { None, First, Previous, Next, Last, Close };
// Keys by their virtual-key code: left 37 steps back, right 39 forward,
// Esc 27 closes; every other key does nothing.
StoryboardCommand storyboardKeyCommand(int virtualKey);
// StoryBoardIndex after the command, within 0 .. count - 1 (0 when count is 0).
int storyboardIndexAfter(StoryboardCommand command, int index, int count);
// "3 / 12": the 1-based position and the count; "/" without slides.
std::string storyboardIndexText(int index, int count);

// The navigation bar shows while the pointer is at least the bar's height
// above the window's outer bottom edge (frame and caption included).
bool navigationBarShown(int pointerY, int windowOuterHeight, int barHeight);

// "slide_007.png": numbered from 1, padded to the digits of the count (at
// least three), so that the files sort in slide order.
std::string storyboardSlideFileName(int index, int count);

} // namespace gestalo::core

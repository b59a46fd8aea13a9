/*
 * Turns each event node of the tree into a storyboard slide and decides, without any window, what
 * that slide shows and how the viewer moves between slides. storyboardSlide reads the before child
 * and the four corner children. slidePictureSource and slideHotAreaColor then look the slide's
 * number up in the snapshot list, and slideHotArea moves its corners into picture pixels relative
 * to the area chosen by storyboardArea. The key and index helpers keep the position within 0 ..
 * count - 1, and the caption and file name show it counted from 1.
 */
#include "core/visual/storyboard.h"

#include "core/base/number_text.h"
#include "core/base/tree_node.h"
#include "core/capture/event_records.h"
#include "core/capture/snapshot_list.h"
#include "core/editor/event_tree_rules.h"
#include "core/storage/bitmap_list_file.h"

#include <algorithm>

namespace gestalo::core {

namespace {

// The value of an attribute child; a text without a quote holds none.
std::string_view attributeValue(std::string_view text)
{
    // A child without any quote gives an empty view instead of going to attributeChildValue; for a
    // before child that makes the slide Undefined.
    return text.find('"') == std::string_view::npos ? std::string_view() : attributeChildValue(text);
}

} // namespace

std::vector<const TreeNode*> ReadSiblingNodes(const TreeNode& root)
{
    std::vector<const TreeNode*> nodes;
    // childCount is only a capacity hint; the list itself comes from following nextSibling until
    // it is null.
    nodes.reserve(static_cast<size_t>(root.childCount()));
    for (const TreeNode* node = root.firstChild(); node; node = node->nextSibling())
        nodes.push_back(node);
    return nodes;
}

StoryboardSlide storyboardSlide(const TreeNode& event)
{
    StoryboardSlide slide;
    // Set before the loop so an event without any before child keeps number 0; only a before child
    // can change or clear it.
    slide.snapshotNumber = 0;
    std::optional<int> corners[4];
    for (int i = 0; i < event.childCount(); ++i) {
        const std::string& text = event.child(i).text();
        if (text.starts_with("before")) {
            std::string name(attributeValue(text));
            if (name.empty()) {
                slide.picture = SlidePicture::Undefined;
                slide.imageName.clear();
                slide.snapshotNumber.reset();
                // Leaving the loop here means no child after this one is read, so corner children
                // that follow an empty before are ignored while those read before it still count.
                break;
            }
            // Without a dot rfind gives npos and substr keeps the whole name; with "12.jpg" the
            // text "12" is parsed, and a later before child overwrites all three fields.
            const size_t dot = name.rfind('.');
            slide.snapshotNumber = parseInt32(std::string_view(name).substr(0, dot));
            slide.imageName = std::move(name);
            slide.picture = SlidePicture::Named;
            continue;
        }
        static constexpr std::string_view names[] = { "x1=", "y1=", "x2=", "y2=" };
        // Every child is tested against all four prefixes; a repeated corner child overwrites the
        // value read earlier.
        for (int c = 0; c < 4; ++c)
            if (text.starts_with(names[c]))
                corners[c] = parseInt32(attributeValue(text));
    }
    // Example: x1=10 y1=20 x2=0 y2=40 gives no hot area because x2 is zero, even though all four
    // parsed.
    if (corners[0] && corners[1] && corners[2] && corners[3] && *corners[0] != 0 && *corners[2] != 0)
        slide.hotArea = HotAreaRect { *corners[0], *corners[1], *corners[2], *corners[3] };
    return slide;
}

std::optional<Rect> simulationCaptureArea(std::string_view headerLine)
{
    const std::optional<Rect> area = headerCaptureArea(headerLine);
    // A width or height of zero or less counts as no recorded area, so storyboardArea falls back
    // to the project's play area.
    if (!area || area->width() <= 0 || area->height() <= 0)
        return std::nullopt;
    return area;
}

Rect storyboardArea(
    const std::vector<std::string>& simulationLines, const ProgramState& state, const OpenProject& project)
{
    // Only the first simulation line is read as the header.
    if (!simulationLines.empty())
        if (const auto area = simulationCaptureArea(simulationLines.front()))
            return *area;
    if (project.PlayAreaRect.width() > 0 && project.PlayAreaRect.height() > 0)
        return project.PlayAreaRect;
    return state.RecordAreaRect;
}

std::optional<HotAreaRect> slideHotArea(const StoryboardSlide& slide, const Rect& captureArea)
{
    if (!slide.hotArea)
        return std::nullopt;
    // normalized orders the corners after the shift, so a hot area stored right to left still
    // draws with its top-left corner first.
    return screenToPicture(*slide.hotArea, captureArea).normalized();
}

uint32_t slideHotAreaColor(const StoryboardSlide& slide, const BitmapList& list)
{
    // Negative or out-of-range numbers, and slides whose name was not a number, get the default
    // colour: number 5 against a list of 3 entries gives kDefaultSlideHotAreaColor.
    if (!slide.snapshotNumber || *slide.snapshotNumber < 0 || static_cast<size_t>(*slide.snapshotNumber) >= list.size())
        return kDefaultSlideHotAreaColor;
    return list[static_cast<size_t>(*slide.snapshotNumber)].Color;
}

SlidePictureSource slidePictureSource(
    const StoryboardSlide& slide, const BitmapList& list, const std::string& OpenFileDirectory)
{
    if (slide.picture != SlidePicture::Named || !isPlainFileName(slide.imageName))
        return {};
    if (slide.snapshotNumber && *slide.snapshotNumber >= 0
        && static_cast<size_t>(*slide.snapshotNumber) < list.size()) {
        const TSnap& snap = list[static_cast<size_t>(*slide.snapshotNumber)];
        // The in-memory picture is used only when it holds pixels and the entry has no file name
        // yet or the slide's own; otherwise the file is tried, also when the number lies outside
        // the list.
        if (snap.SnapShoot && !snap.SnapShoot->empty() && (snap.FileName.empty() || snap.FileName == slide.imageName))
            return { snap.SnapShoot, {} };
    }
    // Example: directory /p and name 12.jpg give /p/images/12.jpg.
    return { nullptr, std::filesystem::path(OpenFileDirectory) / "images" / slide.imageName };
}

StoryboardCommand storyboardKeyCommand(int virtualKey)
{
    switch (virtualKey) {
    case 37:
        return StoryboardCommand::Previous;
    case 39:
        return StoryboardCommand::Next;
    case 27:
        return StoryboardCommand::Close;
    default:
        return StoryboardCommand::None;
    }
}

int storyboardIndexAfter(StoryboardCommand command, int index, int count)
{
    if (count <= 0)
        return 0;
    // Clamping first repairs an index left outside the range: index 15 with 12 slides becomes 11
    // before the command applies, so Next then stays at 11.
    index = std::clamp(index, 0, count - 1);
    switch (command) {
    case StoryboardCommand::First:
        return 0;
    case StoryboardCommand::Previous:
        // Previous on the first slide and Next on the last stay put instead of wrapping.
        return index > 0 ? index - 1 : index;
    case StoryboardCommand::Next:
        return index < count - 1 ? index + 1 : index;
    case StoryboardCommand::Last:
        return count - 1;
    case StoryboardCommand::None:
    case StoryboardCommand::Close:
        return index;
    }
    return index;
}

std::string storyboardIndexText(int index, int count)
{
    if (count <= 0)
        return "/";
    return decimal(index + 1) + " / " + decimal(count);
}

bool navigationBarShown(int pointerY, int windowOuterHeight, int barHeight)
{
    // True while the pointer is within the bottom barHeight rows of the outer window: with an
    // outer height of 600 and a bar of 40, for y of 560 or more.
    return pointerY >= windowOuterHeight - barHeight;
}

std::string storyboardSlideFileName(int index, int count)
{
    const std::string number = std::to_string(index + 1);
    // The width is the digit count of the slide count, never less than three; max(count, 1) keeps
    // a zero or negative count at one digit.
    const size_t width = std::max<size_t>(3, std::to_string(std::max(count, 1)).size());
    // Example: index 6 of 12 gives "7" padded to "slide_007.png", index 41 of 1500 gives
    // "slide_0042.png"; a number already wider than width gets no zeros.
    return "slide_" + std::string(width > number.size() ? width - number.size() : 0, '0') + number + ".png";
}

} // namespace gestalo::core

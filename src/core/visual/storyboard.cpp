#include "core/visual/storyboard.h"

#include "core/capture/event_records.h"
#include "core/capture/snapshot_list.h"
#include "core/editor/tree_node.h"
#include "core/storage/bitmap_list_file.h"

#include <algorithm>
#include <charconv>

namespace gestalo::core {

namespace {

std::optional<int> wholeNumber(std::string_view text)
{
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// The value between the first double quote and the text's last character.
std::string attributeValue(const std::string& text)
{
    const size_t quote = text.find('"');
    if (quote == std::string::npos || text.size() < quote + 2)
        return {};
    return text.substr(quote + 1, text.size() - quote - 2);
}

// The raw value of name="..." in a start tag; the values read here are
// plain numbers, so nothing needs unescaping.
std::optional<std::string_view> headerValue(std::string_view line, std::string_view name)
{
    const std::string key = " " + std::string(name) + "=\"";
    const size_t at = line.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    const size_t start = at + key.size();
    const size_t end = line.find('"', start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return line.substr(start, end - start);
}

} // namespace

std::vector<const TreeNode*> ReadSiblingNodes(const TreeNode& root)
{
    std::vector<const TreeNode*> nodes;
    nodes.reserve(static_cast<size_t>(root.childCount()));
    for (const TreeNode* node = root.firstChild(); node; node = node->nextSibling())
        nodes.push_back(node);
    return nodes;
}

StoryboardSlide storyboardSlide(const TreeNode& event)
{
    StoryboardSlide slide;
    slide.snapshotNumber = 0;
    std::optional<int> corners[4];
    for (int i = 0; i < event.childCount(); ++i) {
        const std::string& text = event.child(i).text();
        if (text.starts_with("before")) {
            std::string name = attributeValue(text);
            if (name.empty()) {
                slide.picture = SlidePicture::Undefined;
                slide.imageName.clear();
                slide.snapshotNumber.reset();
                break;
            }
            const size_t dot = name.rfind('.');
            slide.snapshotNumber = wholeNumber(std::string_view(name).substr(0, dot));
            slide.imageName = std::move(name);
            slide.picture = SlidePicture::Named;
            continue;
        }
        static constexpr std::string_view names[] = { "x1=", "y1=", "x2=", "y2=" };
        for (int c = 0; c < 4; ++c)
            if (text.starts_with(names[c]))
                corners[c] = wholeNumber(attributeValue(text));
    }
    if (corners[0] && corners[1] && corners[2] && corners[3] && *corners[0] != 0 && *corners[2] != 0)
        slide.hotArea = HotAreaRect { *corners[0], *corners[1], *corners[2], *corners[3] };
    return slide;
}

std::optional<Rect> simulationCaptureArea(std::string_view headerLine)
{
    std::optional<int> values[4];
    static constexpr std::string_view names[] = { "x", "y", "w", "h" };
    for (int i = 0; i < 4; ++i)
        if (const auto text = headerValue(headerLine, names[i]))
            values[i] = wholeNumber(*text);
    if (!values[0] || !values[1] || !values[2] || !values[3] || *values[2] <= 0 || *values[3] <= 0)
        return std::nullopt;
    return Rect { *values[0], *values[1], int64_t { *values[0] } + *values[2], int64_t { *values[1] } + *values[3] };
}

Rect storyboardArea(const std::vector<std::string>& simulationLines, const ProgramState& state)
{
    if (!simulationLines.empty())
        if (const auto area = simulationCaptureArea(simulationLines.front()))
            return *area;
    if (state.PlayAreaRect.width() > 0 && state.PlayAreaRect.height() > 0)
        return state.PlayAreaRect;
    return state.RecordAreaRect;
}

std::optional<HotAreaRect> slideHotArea(const StoryboardSlide& slide, const Rect& captureArea)
{
    if (!slide.hotArea)
        return std::nullopt;
    return screenToPicture(*slide.hotArea, captureArea).normalized();
}

uint32_t slideHotAreaColor(const StoryboardSlide& slide, const BitmapList& list)
{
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
        if (snap.SnapShoot && !snap.SnapShoot->empty() && (snap.FileName.empty() || snap.FileName == slide.imageName))
            return { snap.SnapShoot, {} };
    }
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
    index = std::clamp(index, 0, count - 1);
    switch (command) {
    case StoryboardCommand::First:
        return 0;
    case StoryboardCommand::Previous:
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
    return pointerY >= windowOuterHeight - barHeight;
}

std::string storyboardSlideFileName(int index, int count)
{
    const std::string number = std::to_string(index + 1);
    const size_t width = std::max<size_t>(3, std::to_string(std::max(count, 1)).size());
    return "slide_" + std::string(width > number.size() ? width - number.size() : 0, '0') + number + ".png";
}

} // namespace gestalo::core

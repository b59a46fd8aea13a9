#include "core/editor/image_assignment.h"

#include "core/base/tree_node.h"
#include "core/capture/snapshot_list.h"

#include <algorithm>
#include <map>

namespace gestalo::core {

std::optional<int> beforeCandidate(const BitmapList& list, std::string_view eventId)
{
    if (eventId.empty())
        return std::nullopt;
    std::optional<int> found;
    for (size_t c = 0; c < list.size(); ++c)
        if (list[c].EventId == eventId && list[c].BeforeAfter == 0)
            found = static_cast<int>(c);
    return found;
}

std::vector<int> afterStripEntries(const BitmapList& list, std::string_view eventId, int iCapturesPerEvent)
{
    std::vector<int> strip;
    int found = 0;
    if (!eventId.empty())
        for (size_t c = 0; c < list.size(); ++c)
            if (list[c].EventId == eventId && list[c].BeforeAfter == 1) {
                strip.push_back(static_cast<int>(c));
                found = static_cast<int>(c);
            }
    // The second run starts at the last after candidate itself, so that one shows twice.
    const int end = std::min<long long>(
        static_cast<long long>(found) + std::max(iCapturesPerEvent, 0), static_cast<long long>(list.size()));
    for (int c = found; c < end; ++c)
        strip.push_back(c);
    return strip;
}

std::vector<int> allToTheEndEntries(const BitmapList& list, std::string_view eventId)
{
    const int first = beforeCandidate(list, eventId).value_or(0) + 1;
    std::vector<int> strip;
    for (int c = first; c < static_cast<int>(list.size()); ++c)
        strip.push_back(c);
    return strip;
}

std::string imageFileName(int imageNumber) { return std::to_string(imageNumber) + ".jpg"; }

namespace {

bool startsWith(const std::string& text, std::string_view prefix) { return text.starts_with(prefix); }

std::string_view slotName(ImageSlot slot) { return slot == ImageSlot::Before ? "before" : "after"; }

// Collects changes in order; a node changed twice keeps one entry with
// its first old text and its last new text, and later rules see the new text.
class ChangeSet {
public:
    const std::string& textOf(TreeNode& node)
    {
        const auto at = m_index.find(&node);
        return at == m_index.end() ? node.text() : m_changes[at->second].newText;
    }
    void set(TreeNode& node, std::string text)
    {
        const auto at = m_index.find(&node);
        if (at != m_index.end()) {
            m_changes[at->second].newText = std::move(text);
            return;
        }
        if (node.text() == text)
            return;
        m_index.emplace(&node, m_changes.size());
        m_changes.push_back({ &node, node.text(), std::move(text) });
    }
    std::vector<NodeTextChange> take()
    {
        std::erase_if(m_changes, [](const NodeTextChange& c) { return c.oldText == c.newText; });
        return std::move(m_changes);
    }

private:
    std::map<TreeNode*, size_t> m_index;
    std::vector<NodeTextChange> m_changes;
};

std::string slotText(ImageSlot slot, int imageNumber)
{
    return std::string(slotName(slot)) + "=\"" + imageFileName(imageNumber) + "\"";
}

// Empty hot-area children take the image's hot area; one already written stays.
void fillHotArea(ChangeSet& changes, TreeNode& event, const DroppedImage& image, bool fillValid)
{
    const std::pair<std::string_view, int> corners[]
        = { { "x1", image.X1 }, { "y1", image.Y1 }, { "x2", image.X2 }, { "y2", image.Y2 } };
    for (int i = 0; i < event.childCount(); ++i) {
        TreeNode& child = event.child(i);
        const std::string& text = changes.textOf(child);
        for (const auto& [name, value] : corners)
            if (text == std::string(name) + "=\"\"") {
                changes.set(child, std::string(name) + "=\"" + std::to_string(value) + "\"");
                break;
            }
        if (fillValid && text == "valid=\"\"")
            changes.set(child, "valid=\"1\"");
    }
}

} // namespace

bool acceptsImageDrop(const TreeNode& node) { return node.text() == "before=\"\"" || node.text() == "after=\"\""; }

std::vector<NodeTextChange> treeDropChanges(TreeNode& target, const DroppedImage& image)
{
    ChangeSet changes;
    if (!acceptsImageDrop(target))
        return {};
    changes.set(target,
        slotText(startsWith(target.text(), "before") ? ImageSlot::Before : ImageSlot::After, image.imageNumber));
    if (TreeNode* event = target.parent())
        fillHotArea(changes, *event, image, true);
    return changes.take();
}

std::vector<NodeTextChange> fieldDropChanges(
    const std::vector<TreeNode*>& selection, ImageSlot slot, const DroppedImage& image)
{
    ChangeSet changes;
    const std::string_view name = slotName(slot);
    for (TreeNode* node : selection) {
        if (!node)
            continue;
        TreeNode* event = nullptr;
        if (startsWith(changes.textOf(*node), name)) {
            changes.set(*node, slotText(slot, image.imageNumber));
            event = node->parent();
        } else if (changes.textOf(*node) == "event") {
            for (int i = 0; i < node->childCount(); ++i)
                if (startsWith(changes.textOf(node->child(i)), name))
                    changes.set(node->child(i), slotText(slot, image.imageNumber));
            event = node;
        }
        if (event)
            fillHotArea(changes, *event, image, false);
    }
    return changes.take();
}

} // namespace gestalo::core

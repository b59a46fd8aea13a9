#include "core/editor/task_model_writer.h"

#include "core/base/utf8_text.h"
#include "core/base/xml_text.h"
#include "core/capture/event_records.h"
#include "core/capture/report_log.h"
#include "core/editor/xml_line_escaping.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>

namespace gestalo::core {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::optional<int64_t> numberAt(std::string_view& rest)
{
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc())
        return std::nullopt;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    return value;
}

// "x1:L, y1:T, x2:R, y2:B", the caption a capture shows between its
// recording and its first save, as the x, y, w and h attributes it stands for.
std::optional<std::string> areaFromCorners(std::string_view text)
{
    int64_t values[4] = {};
    const std::string_view labels[4] = { "x1:", "y1:", "x2:", "y2:" };
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (!startsWith(text, ", "))
                return std::nullopt;
            text.remove_prefix(2);
        }
        if (!startsWith(text, labels[i]))
            return std::nullopt;
        text.remove_prefix(labels[i].size());
        const std::optional<int64_t> value = numberAt(text);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    if (!text.empty())
        return std::nullopt;
    return "x=\"" + std::to_string(values[0]) + "\" y=\"" + std::to_string(values[1]) + "\" w=\""
        + std::to_string(values[2] - values[0]) + "\" h=\"" + std::to_string(values[3] - values[1]) + "\"";
}

bool isTypeLine(std::string_view text)
{
    return startsWith(text, "type=\"abstraction\"") || startsWith(text, "type=\"interaction\"");
}

// A row of a task that the mapping added or a save rebuilt: written right
// after the task's start tag, so that it stays in that task and not in a
// subtask that comes before it.
bool isMappedEvent(const std::string& text) { return text == "event" || tagName(text) == "event"; }

class TaskModelTextWriter {
public:
    TaskModelTextWriter(const TaskModelHeader& header, TaskModelWriterState& state)
        : m_header(header)
        , m_state(state)
    {
    }

    std::vector<std::string> write(const TreeNode& root)
    {
        m_state.LastOpenTag.clear();
        m_state.LastOpenLevel = 0;
        addLine("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        for (TreeNode* node = root.firstChild(); node; node = node->nextSibling())
            ProcessTreeItem(*node, 0);
        openRoot();
        while (!m_open.empty()) {
            addLine("</" + m_open.back().tag + ">");
            m_open.pop_back();
        }
        return std::move(m_lines);
    }

private:
    struct OpenElement {
        std::string tag;
        int level;
    };

    void ProcessTreeItem(const TreeNode& node, int level)
    {
        const std::string& text = node.text();
        if (text == "task") {
            writeTask(node, level);
            return;
        }
        if (text == "taskmodel") {
            // A second header would start a second root; the node's attributes still follow as plain lines.
            openRoot();
        } else if (startsWith(text, "event")) {
            addContent(level, text == "event" ? eventElementLine(node) : characterData(TakeString(node)));
        } else if (isTypeLine(text)) {
            addContent(level, characterData(text + ">"));
        } else if (startsWith(text, "enabling")) {
            closeFrom(level);
            openRoot();
            addLine("<enabling>");
            m_open.push_back({ "enabling", level });
            m_state.LastOpenLevel = level;
            m_state.LastOpenTag = "enabling";
        } else if (startsWith(text, "source") || startsWith(text, "target")) {
            if (startsWith(text, "sourceId") || startsWith(text, "targetId")) {
                const std::optional<std::string> attribute = attributeFromText(text);
                addContent(level, attribute ? "<" + text.substr(0, 6) + " " + *attribute + " />" : characterData(text));
            }
        } else if (startsWith(text, "<")) {
            // An event mapped since the last save: its element line as the mapping built it.
            const std::optional<std::string> tag = wellFormedTagLine(text, TagEnd::Empty);
            addContent(level, tag ? *tag : storedCharacterData(text));
        } else {
            addContent(level, characterData(text));
        }
        // Everything below a row is written, also below rows that are text:
        // a task there would otherwise be lost.
        for (TreeNode* child = node.firstChild(); child; child = child->nextSibling())
            ProcessTreeItem(*child, level + 1);
    }

    // "<task ", one line per attribute child wherever it stands among the
    // children, the type attribute last closing the start tag with ">"
    // (">" alone without one), then the mapped events, then the other
    // children in order.
    void writeTask(const TreeNode& task, int level)
    {
        closeFrom(level);
        openRoot();
        addLine("<task ");
        m_open.push_back({ "task", level });
        m_state.LastOpenTag = "task";
        m_state.LastOpenLevel = level;

        std::vector<const TreeNode*> attributes;
        const TreeNode* type = nullptr;
        std::vector<std::string> names;
        auto takeName = [&names](const std::string& text) {
            const std::string name = text.substr(0, text.find('='));
            if (std::find(names.begin(), names.end(), name) != names.end())
                return false;
            names.push_back(name);
            return true;
        };
        for (TreeNode* child = task.firstChild(); child; child = child->nextSibling()) {
            // Inside a start tag every name="value" text is an attribute,
            // whatever its name: a "sourceId" or "event…" row there would break the tag.
            if (!attributeFromText(child->text()) || !takeName(child->text()))
                continue;
            if (isTypeLine(child->text()))
                type = child;
            else
                attributes.push_back(child);
        }
        for (const TreeNode* attribute : attributes)
            addLine(*attributeFromText(attribute->text()));
        addLine(type ? *attributeFromText(type->text()) + ">" : ">");

        auto isAttribute = [&](const TreeNode* child) {
            return child == type || std::find(attributes.begin(), attributes.end(), child) != attributes.end();
        };
        for (TreeNode* child = task.firstChild(); child; child = child->nextSibling()) {
            if (!isAttribute(child) && isMappedEvent(child->text()))
                ProcessTreeItem(*child, level + 1);
        }
        for (TreeNode* child = task.firstChild(); child; child = child->nextSibling()) {
            if (isMappedEvent(child->text()))
                continue;
            if (!isAttribute(child)) {
                ProcessTreeItem(*child, level + 1);
                continue;
            }
            for (TreeNode* below = child->firstChild(); below; below = below->nextSibling())
                ProcessTreeItem(*below, level + 2);
        }
    }

    void openRoot()
    {
        if (!m_open.empty() || m_rootWritten)
            return;
        m_lines.push_back(taskModelHeaderLine(m_header, "taskmodel"));
        m_open.push_back({ "taskmodel", -1 });
        m_rootWritten = true;
    }

    // Closes the tasks and enablings opened at this level or deeper,
    // innermost first; the root stays open to the end.
    void closeFrom(int level)
    {
        while (m_open.size() > 1 && m_open.back().level >= level) {
            addLine("</" + m_open.back().tag + ">");
            m_open.pop_back();
        }
    }

    // A row's line goes into the element of its parent row, not into one
    // that a sibling before it opened.
    void addContent(int level, const std::string& line)
    {
        closeFrom(level);
        openRoot();
        addLine(line);
    }

    // The tree's text is single-byte; the file is UTF-8.
    void addLine(std::string_view line) { m_lines.push_back(latin1ToUtf8(line)); }

    const TaskModelHeader& m_header;
    TaskModelWriterState& m_state;
    std::vector<std::string> m_lines;
    std::vector<OpenElement> m_open;
    bool m_rootWritten = false;
};

} // namespace

std::string formatScreenDiagonal(double inches) { return formatDurationSeconds(inches); }

std::string taskModelHeaderLine(const TaskModelHeader& header, std::string_view element)
{
    const std::optional<std::string> area = areaFromCorners(header.LabelCaptureArea);
    std::string line;
    line.reserve(256);
    line += '<';
    line.append(element);
    line += " id=\"";
    appendXmlAttributeValue(line, latin1ToUtf8(header.LabelID));
    line += "\" name=\"";
    appendXmlAttributeValue(line, latin1ToUtf8(header.LabelName));
    line += "\" description=\"";
    appendXmlAttributeValue(line, latin1ToUtf8(header.LabelDescription));
    line += "\" ";
    line += latin1ToUtf8(area ? *area : wellFormedAttributeList(header.LabelCaptureArea));
    line += ' ';
    line += latin1ToUtf8(wellFormedAttributeList(header.LabelResolution));
    line += " diag=\"";
    line += formatScreenDiagonal(header.XMLScreenDiagonal);
    line += "\" path=\"";
    // A file name is in the file system's bytes, UTF-8 already.
    appendXmlAttributeValue(
        line, wellFormedUtf8(std::filesystem::path(header.ActiveTaskModelpath).filename().string()));
    line += "\" >";
    return line;
}

std::string eventElementLine(const TreeNode& event)
{
    std::string line = "<event ";
    std::vector<std::string_view> names;
    for (TreeNode* child = event.firstChild(); child; child = child->nextSibling()) {
        // Anything but name="value", or a name given twice, cannot stand inside the tag.
        const std::optional<std::string> attribute = attributeFromText(child->text());
        if (!attribute)
            continue;
        const std::string_view name = std::string_view(child->text()).substr(0, child->text().find('='));
        if (std::find(names.begin(), names.end(), name) != names.end())
            continue;
        names.push_back(name);
        line += ' ';
        line += *attribute;
    }
    line += "/>";
    return line;
}

std::vector<std::string> SaveTreeViewToXML3(
    const TreeNode& root, const TaskModelHeader& header, TaskModelWriterState& state)
{
    return TaskModelTextWriter(header, state).write(root);
}

} // namespace gestalo::core

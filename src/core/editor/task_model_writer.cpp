#include "core/editor/task_model_writer.h"

#include "core/capture/event_records.h"
#include "core/capture/report_log.h"
#include "core/editor/xml_line_escaping.h"
#include "core/storage/xml_text.h"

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
        m_lines.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        for (TreeNode* node = root.firstChild(); node; node = node->nextSibling())
            ProcessTreeItem(*node, 0);
        closeStartTag();
        openRoot();
        while (!m_open.empty()) {
            m_lines.push_back("</" + m_open.back().tag + ">");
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
        if (m_startTagOpen && !isTypeLine(text) && addAttribute(text)) {
            // Inside a start tag every name="value" text is an attribute,
            // whatever its name: a "sourceId" or "event…" row there would break the tag.
        } else if (text == "taskmodel") {
            // A second header would start a second root; the node's attributes still follow as plain lines.
            openRoot();
        } else if (text == "task") {
            closeFrom(level);
            openRoot();
            m_lines.push_back("<task ");
            m_open.push_back({ "task", level });
            m_startTagOpen = true;
            m_startTagNames.clear();
            m_state.LastOpenTag = "task";
            m_state.LastOpenLevel = level;
        } else if (startsWith(text, "event")) {
            addContent(text == "event" ? eventElementLine(node) : characterData(TakeString(node)));
            if (text.size() > 6)
                return;
        } else if (isTypeLine(text)) {
            if (m_startTagOpen && addAttribute(text)) {
                m_lines.back() += '>';
                m_startTagOpen = false;
            } else {
                addContent(characterData(text + ">"));
            }
        } else if (startsWith(text, "enabling")) {
            closeFrom(level);
            openRoot();
            m_lines.push_back("<enabling>");
            m_open.push_back({ "enabling", level });
            m_state.LastOpenLevel = level;
            m_state.LastOpenTag = "enabling";
        } else if (startsWith(text, "source") || startsWith(text, "target")) {
            if (startsWith(text, "sourceId") || startsWith(text, "targetId")) {
                const std::optional<std::string> attribute = attributeFromText(text);
                addContent(attribute ? "<" + text.substr(0, 6) + " " + *attribute + " />" : characterData(text));
            }
        } else if (startsWith(text, "<")) {
            // An event mapped since the last save: its element line as the mapping built it.
            const std::optional<std::string> tag = wellFormedTagLine(text, TagEnd::Empty);
            addContent(tag ? *tag : storedCharacterData(text));
        } else {
            addContent(characterData(text));
        }
        for (TreeNode* child = node.firstChild(); child; child = child->nextSibling())
            ProcessTreeItem(*child, level + 1);
    }

    void openRoot()
    {
        if (!m_open.empty() || m_rootWritten)
            return;
        m_lines.push_back(taskModelHeaderLine(m_header, "taskmodel"));
        m_open.push_back({ "taskmodel", -1 });
        m_rootWritten = true;
    }

    // A task without a type attribute, or one whose attributes are followed
    // by something else, would leave its start tag open.
    void closeStartTag()
    {
        if (!m_startTagOpen)
            return;
        m_lines.push_back(">");
        m_startTagOpen = false;
    }

    // Closes the tasks and enablings opened at this level or deeper,
    // innermost first; the root stays open to the end.
    void closeFrom(int level)
    {
        closeStartTag();
        while (m_open.size() > 1 && m_open.back().level >= level) {
            m_lines.push_back("</" + m_open.back().tag + ">");
            m_open.pop_back();
        }
    }

    // Adds text as an attribute line of the open start tag; false when it
    // is none or its name is there already.
    bool addAttribute(std::string_view text)
    {
        std::optional<std::string> attribute = attributeFromText(text);
        if (!attribute)
            return false;
        const std::string name = attribute->substr(0, attribute->find('='));
        for (const std::string& earlier : m_startTagNames) {
            if (earlier == name)
                return false;
        }
        m_startTagNames.push_back(name);
        m_lines.push_back(std::move(*attribute));
        return true;
    }

    void addContent(std::string line)
    {
        openRoot();
        closeStartTag();
        m_lines.push_back(std::move(line));
    }

    const TaskModelHeader& m_header;
    TaskModelWriterState& m_state;
    std::vector<std::string> m_lines;
    std::vector<OpenElement> m_open;
    std::vector<std::string> m_startTagNames;
    bool m_startTagOpen = false;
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
    appendXmlAttributeValue(line, header.LabelID);
    line += "\" name=\"";
    appendXmlAttributeValue(line, header.LabelName);
    line += "\" description=\"";
    appendXmlAttributeValue(line, header.LabelDescription);
    line += "\" ";
    line += area ? *area : wellFormedAttributeList(header.LabelCaptureArea);
    line += ' ';
    line += wellFormedAttributeList(header.LabelResolution);
    line += " diag=\"";
    line += formatScreenDiagonal(header.XMLScreenDiagonal);
    line += "\" path=\"";
    appendXmlAttributeValue(line, std::filesystem::path(header.ActiveTaskModelpath).filename().string());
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

#include "core/editor/scenario_writer.h"

#include "core/base/utf8_text.h"
#include "core/capture/event_records.h"
#include "core/editor/task_model_writer.h"
#include "core/editor/xml_line_escaping.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace gestalo::core {

namespace {

class ScenarioTextWriter {
public:
    ScenarioTextWriter(const TaskModelHeader& header, TaskModelWriterState& state)
        : m_header(header)
        , m_state(state)
    {
    }

    std::vector<std::string> write(const TreeNode& root)
    {
        addLine("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        for (TreeNode* node = root.firstChild(); node; node = node->nextSibling())
            ProcessTreeItem4(*node);
        openRoot();
        // TaskRuleEnding may be ">" from an earlier save while no taskrule is open now.
        if (m_state.TaskRuleEnding == ">" && m_ruleOpen)
            closeRule();
        addLine("</scenario>");
        return std::move(m_lines);
    }

private:
    void ProcessTreeItem4(const TreeNode& node)
    {
        const std::string& text = node.text();
        if (m_ruleOpen && text == "task")
            closeRule();
        if (text == "taskmodel") {
            openRoot();
        } else if (text == "task") {
            openRoot();
            const bool hasEvents = HasEvents(node);
            m_state.TaskRuleEnding = hasEvents ? ">" : "/>";
            if (hasEvents) {
                m_state.LastOpenTag = "taskrule";
                m_ruleOpen = true;
            }
            addLine(taskRuleLine(node, m_state.TaskRuleEnding));
            // Its own events first: those mapped after nested tasks would
            // otherwise land in the last nested task's rule.
            for (TreeNode* child = node.firstChild(); child; child = child->nextSibling()) {
                if (child->text() != "task")
                    ProcessTreeItem4(*child);
            }
            for (TreeNode* child = node.firstChild(); child; child = child->nextSibling()) {
                if (child->text() == "task")
                    ProcessTreeItem4(*child);
            }
            return;
        } else if (text.compare(0, 5, "event") == 0) {
            openRoot();
            addLine(text == "event" ? eventElementLine(node) : characterData(TakeString(node)));
        }
        for (TreeNode* child = node.firstChild(); child; child = child->nextSibling())
            ProcessTreeItem4(*child);
    }

    // "<taskrule " and the task's id and name attributes, by which the
    // player knows the task, wherever they stand among its children; a
    // task lacking one gives its first other attributes instead, so a task
    // with fewer gives what it has.
    static std::string taskRuleLine(const TreeNode& task, const std::string& ending)
    {
        std::vector<std::string> attributes;
        std::vector<std::string> names;
        for (TreeNode* child = task.firstChild(); child; child = child->nextSibling()) {
            std::optional<std::string> attribute = attributeFromText(child->text());
            if (!attribute)
                continue;
            std::string name = attribute->substr(0, attribute->find('='));
            if (std::find(names.begin(), names.end(), name) != names.end())
                continue;
            names.push_back(std::move(name));
            attributes.push_back(std::move(*attribute));
        }
        std::vector<size_t> chosen;
        for (std::string_view wanted : { "id", "name" }) {
            const auto at = std::find(names.begin(), names.end(), wanted);
            if (at != names.end())
                chosen.push_back(static_cast<size_t>(at - names.begin()));
        }
        for (size_t i = 0; i < attributes.size() && chosen.size() < 2; ++i) {
            if (std::find(chosen.begin(), chosen.end(), i) == chosen.end())
                chosen.push_back(i);
        }
        std::string line = "<taskrule ";
        for (size_t k = 0; k < chosen.size(); ++k) {
            if (k > 0)
                line += ' ';
            line += attributes[chosen[k]];
        }
        line += ending;
        return line;
    }

    void openRoot()
    {
        if (m_rootWritten)
            return;
        m_lines.push_back(taskModelHeaderLine(m_header, "scenario"));
        m_rootWritten = true;
    }

    // The tree's text is single-byte; the file is UTF-8.
    void addLine(std::string_view line) { m_lines.push_back(latin1ToUtf8(line)); }

    void closeRule()
    {
        addLine("</taskrule>");
        m_state.LastOpenTag.clear();
        m_ruleOpen = false;
    }

    const TaskModelHeader& m_header;
    TaskModelWriterState& m_state;
    std::vector<std::string> m_lines;
    bool m_rootWritten = false;
    bool m_ruleOpen = false;
};

} // namespace

bool HasEvents(const TreeNode& node)
{
    for (TreeNode* child = node.firstChild(); child; child = child->nextSibling()) {
        if (child->text() == "event")
            return true;
    }
    return false;
}

std::vector<std::string> SaveTreeViewToXML4(
    const TreeNode& root, const TaskModelHeader& header, TaskModelWriterState& state)
{
    return ScenarioTextWriter(header, state).write(root);
}

} // namespace gestalo::core

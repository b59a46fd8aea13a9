#include "core/editor/scenario_writer.h"

#include "core/capture/event_records.h"
#include "core/editor/task_model_writer.h"
#include "core/editor/xml_line_escaping.h"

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
        m_lines.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        for (TreeNode* node = root.firstChild(); node; node = node->nextSibling())
            ProcessTreeItem4(*node);
        openRoot();
        // TaskRuleEnding may be ">" from an earlier save while no taskrule is open now.
        if (m_state.TaskRuleEnding == ">" && m_ruleOpen)
            closeRule();
        m_lines.push_back("</scenario>");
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
            m_lines.push_back(taskRuleLine(node, m_state.TaskRuleEnding));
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
            m_lines.push_back(text == "event" ? eventElementLine(node) : characterData(TakeString(node)));
        }
        for (TreeNode* child = node.firstChild(); child; child = child->nextSibling())
            ProcessTreeItem4(*child);
    }

    // "<taskrule " and the task's first two children, which a task read
    // from a model holds as its id and name; a child that is no attribute
    // is left out, so a task with fewer gives what it has.
    static std::string taskRuleLine(const TreeNode& task, const std::string& ending)
    {
        std::string line = "<taskrule ";
        std::string firstName;
        for (int i = 0; i < std::min(2, task.childCount()); ++i) {
            const std::optional<std::string> attribute = attributeFromText(task.child(i).text());
            if (!attribute)
                continue;
            std::string name = attribute->substr(0, attribute->find('='));
            if (firstName.empty()) {
                firstName = std::move(name);
            } else {
                if (name == firstName)
                    continue;
                line += ' ';
            }
            line += *attribute;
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

    void closeRule()
    {
        m_lines.push_back("</taskrule>");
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

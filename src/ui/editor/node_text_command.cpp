#include "ui/editor/node_text_command.h"

#include "core/base/tree_node.h"
#include "core/editor/node_edits.h"
#include "ui/editor/editor_context.h"

#include <algorithm>

namespace gestalo::ui {

NodeTextCommand::NodeTextCommand(
    EditorContext& context, std::vector<core::NodeTextEdit> edits, Icons icons, const QString& label)
    : QUndoCommand(label)
    , m_context(context)
    , m_edits(std::move(edits))
    , m_icons(icons)
{
    // What each write finds, taken in order so that a node written twice
    // remembers the text of its first write before the second.
    std::vector<std::pair<core::TreeNode*, std::string>> current;
    for (const core::NodeTextEdit& edit : m_edits) {
        auto it = std::find_if(current.begin(), current.end(), [&](const auto& c) { return c.first == edit.node; });
        if (it == current.end())
            it = current.insert(current.end(), { edit.node, edit.node->text() });
        m_before.push_back(it->second);
        it->second = edit.text;
    }
}

bool NodeTextCommand::changesAnything() const
{
    for (size_t i = 0; i < m_edits.size(); ++i)
        if (m_edits[i].text != m_before[i])
            return true;
    return false;
}

void NodeTextCommand::redo()
{
    write(true);
    m_firstRedo = false;
}

void NodeTextCommand::undo() { write(false); }

void NodeTextCommand::write(bool forward)
{
    std::vector<core::NodeTextEdit> edits;
    edits.reserve(m_edits.size());
    const size_t count = m_edits.size();
    for (size_t step = 0; step < count; ++step) {
        const size_t i = forward ? step : count - 1 - step;
        edits.push_back({ m_edits[i].node, forward ? m_edits[i].text : m_before[i] });
    }
    core::applyNodeTexts(
        m_context.capture(), edits, m_icons == Icons::Recompute ? core::EventIcons::Recompute : core::EventIcons::Keep);
    // Replayed later, the shown fields follow; the first time they already
    // hold what was chosen.
    if (!m_firstRedo && m_context.shownNode())
        emit m_context.nodeShown(m_context.shownNode());
}

void applyNodeTexts(
    EditorContext& context, std::vector<core::NodeTextEdit> edits, NodeTextCommand::Icons icons, const QString& label)
{
    auto command = std::make_unique<NodeTextCommand>(context, std::move(edits), icons, label);
    if (command->changesAnything()) {
        context.undoStack().push(command.release());
    } else {
        // Nothing to undo; icons are still recomputed as the command promises.
        command->redo();
    }
}

} // namespace gestalo::ui

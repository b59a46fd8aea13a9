#pragma once

// One editing step on node texts, for the capture's undo stack: a list of
// (node, new text) written in order and restored in reverse, so that a node
// written twice comes back to its first text.

#include "core/editor/flag_commands.h"

#include <QUndoCommand>

#include <vector>

namespace gestalo::ui {

class EditorContext;

class NodeTextCommand final : public QUndoCommand {
public:
    // Content commands recompute the tree's icons; flag commands leave them
    // to the next recomputation.
    enum class Icons { Keep, Recompute };

    NodeTextCommand(EditorContext& context, std::vector<core::NodeTextEdit> edits, Icons icons, const QString& label);

    // False when every edit leaves its node's text as it is.
    bool changesAnything() const;

    void redo() override;
    void undo() override;

private:
    void write(bool forward);

    EditorContext& m_context;
    std::vector<core::NodeTextEdit> m_edits;
    std::vector<std::string> m_before;
    Icons m_icons;
    bool m_firstRedo = true;
};

// Writes the edits and records them on the capture's undo stack; an edit
// list that changes nothing is written but not recorded.
void applyNodeTexts(
    EditorContext& context, std::vector<core::NodeTextEdit> edits, NodeTextCommand::Icons icons, const QString& label);

} // namespace gestalo::ui

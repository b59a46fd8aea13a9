#pragma once

// One edit of the capture's ID, name or description for the capture's undo
// stack. The simulation document's header line carries these labels, so the
// command keeps the header line it found and the one it wrote.

#include <QUndoCommand>

#include <functional>
#include <string>

namespace gestalo::core {
class Capture;
}

namespace gestalo::ui {

class MetadataEditCommand final : public QUndoCommand {
public:
    enum class Label { Id, Name, Description };

    // rewriteHeader brings the header line up to date with the labels.
    MetadataEditCommand(core::Capture& capture, Label label, std::string text, std::function<void()> rewriteHeader);

    void redo() override;
    void undo() override;

    // False when the text is the label's already.
    bool changesAnything() const;

private:
    struct Labels {
        std::string text;
        std::string headerLine;
    };
    std::string& field() const;
    void put(const Labels& labels);

    core::Capture& m_capture;
    Label m_label;
    Labels m_before;
    Labels m_after;
    std::function<void()> m_rewriteHeader;
    bool m_done = false;
};

} // namespace gestalo::ui

#include "ui/editor/metadata_edit_command.h"

#include "core/capture/capture.h"

namespace gestalo::ui {

namespace {

QString labelCaption(MetadataEditCommand::Label label)
{
    switch (label) {
    case MetadataEditCommand::Label::Id:
        return QStringLiteral("Edit ID");
    case MetadataEditCommand::Label::Name:
        return QStringLiteral("Edit name");
    case MetadataEditCommand::Label::Description:
        break;
    }
    return QStringLiteral("Edit description");
}

std::string headerOf(const core::Capture& capture)
{
    return capture.simulationLines().empty() ? std::string() : capture.simulationLines().front();
}

} // namespace

MetadataEditCommand::MetadataEditCommand(
    core::Capture& capture, Label label, std::string text, std::function<void()> rewriteHeader)
    : QUndoCommand(labelCaption(label))
    , m_capture(capture)
    , m_label(label)
    , m_rewriteHeader(std::move(rewriteHeader))
{
    m_before = { field(), headerOf(capture) };
    m_after.text = std::move(text);
}

bool MetadataEditCommand::changesAnything() const { return m_after.text != m_before.text; }

std::string& MetadataEditCommand::field() const
{
    switch (m_label) {
    case Label::Id:
        return m_capture.LabelID;
    case Label::Name:
        return m_capture.LabelName;
    case Label::Description:
        break;
    }
    return m_capture.LabelDescription;
}

void MetadataEditCommand::redo()
{
    if (!m_done) {
        // The first time the header is composed; afterwards it is put back as composed.
        field() = m_after.text;
        if (m_rewriteHeader)
            m_rewriteHeader();
        m_after.headerLine = headerOf(m_capture);
        m_done = true;
        m_capture.notifyLabelsChanged();
        return;
    }
    put(m_after);
}

void MetadataEditCommand::undo() { put(m_before); }

void MetadataEditCommand::put(const Labels& labels)
{
    field() = labels.text;
    if (!m_capture.simulationLines().empty() && !labels.headerLine.empty()) {
        std::vector<std::string> lines = m_capture.simulationLines();
        lines.front() = labels.headerLine;
        m_capture.setSimulationLines(std::move(lines));
    }
    m_capture.notifyLabelsChanged();
}

} // namespace gestalo::ui

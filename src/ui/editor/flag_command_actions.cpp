#include "ui/editor/flag_command_actions.h"

#include "core/editor/node_edits.h"

#include "core/base/tree_node.h"
#include "platform/user_dialogs.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/event_tree_model.h"
#include "ui/editor/node_content_dialog.h"
#include "ui/editor/node_text_command.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>

namespace gestalo::ui {

namespace {

struct MarkAction {
    const char* objectName;
    const char* caption;
    core::MarkCommand command;
};

constexpr MarkAction kMarkActions[] = {
    { "MarkasTextInput1", "Mark as Text Input", core::MarkCommand::MarkAsTextInput },
    { "UnmarkasTextInput1", "Unmark as Text Input", core::MarkCommand::UnmarkAsTextInput },
    { "MarkasTextComplete1", "Mark as Text Complete", core::MarkCommand::MarkAsTextComplete },
    { "MarkasSoftFail1", "Mark as Soft Fail", core::MarkCommand::MarkAsSoftFail },
    { "MarkasHardFail1", "Mark as Hard Fail", core::MarkCommand::MarkAsHardFail },
    { "MarkasImmersive1", "Mark as Immersive", core::MarkCommand::MarkAsImmersive },
    { "MarkasnonImmersive1", "Mark as non Immersive", core::MarkCommand::MarkAsNonImmersive },
    { "Valid1", "Valid", core::MarkCommand::Valid },
    { "Nonvalid1", "Non valid", core::MarkCommand::NonValid },
};

} // namespace

FlagCommandActions::FlagCommandActions(EditorContext& context, platform::UserDialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_dialogs(dialogs)
{
    connect(add("Delete1", "Clear contents"), &QAction::triggered, this, &FlagCommandActions::clearContents);
    connect(add("SetContent1", "Set  Content"), &QAction::triggered, this, &FlagCommandActions::setContent);
    for (const MarkAction& m : kMarkActions) {
        const core::MarkCommand command = m.command;
        connect(add(m.objectName, m.caption), &QAction::triggered, this, [this, command] { mark(command); });
    }
    connect(add("SelectSiblings", "Select From-To"), &QAction::triggered, this, [this] { m_context.startFromTo(); });
    // The commands point into the tree; a dialog left open must not outlive it.
    connect(&m_context, &EditorContext::treeReset, this, [this] {
        m_contentNode = nullptr;
        if (m_contentDialog)
            m_contentDialog->reject();
    });
}

QAction* FlagCommandActions::add(const QString& objectName, const QString& caption)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(objectName);
    return a;
}

QAction* FlagCommandActions::action(const QString& objectName) const { return findChild<QAction*>(objectName); }

void FlagCommandActions::fillMenu(QMenu& menu)
{
    menu.addAction(action("Delete1"));
    menu.addAction(action("SetContent1"));
    QMenu* flags = menu.addMenu("Flags");
    flags->setObjectName("Flags1");
    QMenu* text = flags->addMenu("Text");
    text->addActions({ action("MarkasTextInput1"), action("UnmarkasTextInput1"), action("MarkasTextComplete1") });
    QMenu* fail = flags->addMenu("Fail Type");
    fail->addActions({ action("MarkasSoftFail1"), action("MarkasHardFail1") });
    QMenu* immersion = flags->addMenu("Immersion");
    immersion->addActions({ action("MarkasImmersive1"), action("MarkasnonImmersive1") });
    QMenu* validation = flags->addMenu("Validation");
    validation->addActions({ action("Valid1"), action("Nonvalid1") });
    menu.addAction(action("SelectSiblings"));
}

void FlagCommandActions::mark(core::MarkCommand command)
{
    core::TreeNode* node = m_context.selection().selected();
    if (!node)
        return;
    const core::MarkOutcome outcome = core::markAttribute(node->text(), command);
    if (!outcome.applies) {
        if (!outcome.refusal.empty())
            m_dialogs.showMessage(std::string(outcome.refusal));
        return;
    }
    applyNodeTexts(m_context, { { node, outcome.newText } }, NodeTextCommand::Icons::Keep,
        QString("Set %1").arg(QString::fromLatin1(outcome.newText)));
    emit flagMarked(outcome.box, outcome.item);
}

void FlagCommandActions::clearContents()
{
    core::TreeNode* node = m_context.selection().selected();
    if (!node)
        return;
    if (node->text() == "event") {
        m_dialogs.showMessage(std::string(core::kCannotDeleteEvent));
        return;
    }
    applyNodeTexts(m_context, { { node, core::clearedContent(node->text()) } }, NodeTextCommand::Icons::Recompute,
        "Clear contents");
}

void FlagCommandActions::setContent()
{
    core::TreeNode* node = m_context.selection().selected();
    if (!node)
        return;
    if (node->text() == "event") {
        m_dialogs.showMessage(std::string(core::kCannotSetEventContent));
        return;
    }
    if (!m_contentDialog) {
        m_contentDialog = new NodeContentDialog(qobject_cast<QWidget*>(QApplication::activeWindow()));
        connect(m_contentDialog, &NodeContentDialog::textEdited, this, &FlagCommandActions::contentTyped);
        connect(m_contentDialog, &QDialog::finished, this, &FlagCommandActions::contentDialogClosed);
        // Owned here: the dialog's parent window may go first.
        connect(this, &QObject::destroyed, m_contentDialog, &QObject::deleteLater);
    }
    m_contentNode = node;
    m_contentBefore = node->text();
    // From the popup menu the dialog opens where the menu was; from the main
    // window's menu or tool bar, at the pointer.
    const QPoint at = m_menuPointSet ? m_menuPoint : QCursor::pos();
    m_menuPointSet = false;
    m_contentDialog->openAt(QString::fromLatin1(node->text()), at);
}

void FlagCommandActions::contentTyped(const QString& text)
{
    if (!m_contentNode)
        return;
    core::applyNodeTexts(m_context.capture(), { { m_contentNode, core::typedNodeText(text.toLatin1().toStdString()) } },
        core::EventIcons::Recompute);
}

void FlagCommandActions::contentDialogClosed()
{
    core::TreeNode* node = m_contentNode;
    m_contentNode = nullptr;
    if (!node || node->text() == m_contentBefore)
        return;
    // The typing is already applied; record it as one step from the text
    // before the dialog to the text it was closed with.
    std::string typed = node->text();
    node->setText(m_contentBefore);
    applyNodeTexts(m_context, { { node, std::move(typed) } }, NodeTextCommand::Icons::Recompute, "Set  Content");
}

void FlagCommandActions::flagChosen(core::EventField box, int item)
{
    const std::string_view name = core::flagAttributeName(box);
    if (name.empty() || item < 0)
        return;
    applyNodeTexts(m_context, core::attributeEdits(m_context.selection().nodes(), name, std::to_string(item)),
        NodeTextCommand::Icons::Keep, QString("Set %1").arg(QString::fromLatin1(name.data(), name.size())));
}

void FlagCommandActions::descriptionLeft(const QString& text)
{
    applyNodeTexts(m_context,
        core::attributeEdits(m_context.selection().nodes(), "description", text.toLatin1().toStdString()),
        NodeTextCommand::Icons::Keep, "Set description");
}

} // namespace gestalo::ui

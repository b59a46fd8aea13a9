#include "ui/editor/flag_command_actions.h"

#include "ui/editor/editor_context.h"

#include <QAction>
#include <QMenu>

namespace gestalo::ui {

FlagCommandActions::FlagCommandActions(EditorContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{
    add("Delete1", "Clear contents");
    add("SetContent1", "Set  Content");
    add("MarkasTextInput1", "Mark as Text Input");
    add("UnmarkasTextInput1", "Unmark as Text Input");
    add("MarkasTextComplete1", "Mark as Text Complete");
    add("MarkasSoftFail1", "Mark as Soft Fail");
    add("MarkasHardFail1", "Mark as Hard Fail");
    add("MarkasImmersive1", "Mark as Immersive");
    add("MarkasnonImmersive1", "Mark as non Immersive");
    add("Valid1", "Valid");
    add("Nonvalid1", "Non valid");
    QAction* fromTo = add("SelectSiblings", "Select From-To");
    fromTo->setEnabled(true);
    connect(fromTo, &QAction::triggered, this, [this] { m_context.startFromTo(); });
}

QAction* FlagCommandActions::add(const QString& objectName, const QString& caption)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(objectName);
    // Enabled by whoever connects the command.
    a->setEnabled(false);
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

} // namespace gestalo::ui

#include "core/base/tree_node.h"
#include "ui/editor/caption_delegate.h"
#include "ui/editor/capture_window.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/editor_fixture.h"
#include "ui/editor/event_fields_panel.h"
#include "ui/editor/event_tree_model.h"
#include "ui/editor/event_tree_pane.h"
#include "ui/editor/event_tree_view.h"
#include "ui/editor/flag_command_actions.h"
#include "ui/editor/node_content_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

namespace gestalo::ui::test {
namespace {

using core::EventField;

// Children of a recorded event, by position.
enum Child {
    Id = 0,
    Description = 3,
    Key = 6,
    Text = 7,
    Before = 8,
    After = 9,
    X1 = 10,
    Y2 = 13,
    Fail = 14,
    Valid = 16
};

class EventFlagsTest : public EditorTest {
protected:
    EventFlagsTest()
    {
        for (int n = 1; n <= 4; ++n)
            addEvent(window->capture(), n == 3 ? "KeyDown" : "LeftButtonDown", n);
        window->showEditPage();
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    EditorContext& editor() { return window->editorContext(); }
    core::TreeNode* event(int position) { return &window->capture().eventTree().child(position - 1); }
    core::TreeNode* child(int position, Child c) { return &event(position)->child(c); }
    std::string text(int position, Child c) { return child(position, c)->text(); }
    QComboBox* box(EventField f) { return window->fieldsPanel().flagBox(f); }
    void trigger(const char* name) { window->flagActions().action(name)->trigger(); }

    // A click on the node, as the tree's mouse-down does it.
    void select(core::TreeNode* node)
    {
        editor().selection().selectOnly(node);
        editor().showNode(node);
    }
    void ctrlSelect(core::TreeNode* node)
    {
        editor().selection().addSibling(node);
        editor().showNode(node);
    }
    void choose(EventField f, int item)
    {
        QComboBox* b = box(f);
        b->setCurrentIndex(item);
        emit b->activated(item);
    }
};

TEST_F(EventFlagsTest, MarkCommandsRewriteTheirAttributeAndSetTheBox)
{
    select(child(2, Fail));
    trigger("MarkasHardFail1");
    EXPECT_EQ(text(2, Fail), "fail=\"1\"");
    EXPECT_EQ(box(EventField::Fail)->currentText(), "Hard Fail");

    select(child(2, Text));
    trigger("MarkasTextComplete1");
    EXPECT_EQ(text(2, Text), "text=\"2\"");
    EXPECT_EQ(box(EventField::Text)->currentText(), "Text entry complete");
    EXPECT_TRUE(dialogs.messages.empty());

    // Undo goes back step by step, redo forward again.
    QUndoStack& undo = editor().undoStack();
    undo.undo();
    EXPECT_EQ(text(2, Text), "text=\"0\"");
    undo.undo();
    EXPECT_EQ(text(2, Fail), "fail=\"0\"");
    undo.redo();
    EXPECT_EQ(text(2, Fail), "fail=\"1\"");
}

TEST_F(EventFlagsTest, MarkCommandsRefuseOtherNodes)
{
    struct RefusalCase {
        const char* action;
        core::TreeNode* node;
        std::vector<std::string> messages;
    };
    const RefusalCase cases[] = {
        { "MarkasHardFail1", child(2, Text), {} },
        { "MarkasTextInput1", event(2), { "This is not a text input field!" } },
        { "MarkasImmersive1", child(2, Valid), { "This is not an immersive input field!" } },
        { "Nonvalid1", child(2, Fail), { "This is not an validation input field!" } },
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.action);
        dialogs.messages.clear();
        select(c.node);
        const std::string before = c.node->text();
        trigger(c.action);
        EXPECT_EQ(c.node->text(), before);
        EXPECT_EQ(dialogs.messages, c.messages);
    }
    EXPECT_EQ(editor().undoStack().count(), 0);

    // Without a selected node the commands do nothing at all.
    editor().selection().clear();
    dialogs.messages.clear();
    trigger("MarkasTextInput1");
    trigger("Delete1");
    trigger("SetContent1");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(EventFlagsTest, FlagBoxWritesEverySelectedEventAndUndoesAsOneStep)
{
    select(event(1));
    ctrlSelect(event(3));
    ctrlSelect(event(4));
    choose(EventField::Valid, 0);
    for (int e : { 1, 3, 4 })
        EXPECT_EQ(text(e, Valid), "valid=\"0\"") << e;
    EXPECT_EQ(text(2, Valid), "valid=\"1\"");

    editor().undoStack().undo();
    for (int e : { 1, 3, 4 })
        EXPECT_EQ(text(e, Valid), "valid=\"1\"") << e;
    EXPECT_EQ(box(EventField::Valid)->currentText(), "Valid") << "the shown event's box follows the undo";

    // Showing an event sets the boxes without writing anything.
    child(2, Fail)->setText("fail=\"1\"");
    select(event(1));
    ctrlSelect(event(2));
    EXPECT_EQ(box(EventField::Fail)->currentText(), "Hard Fail");
    EXPECT_EQ(text(1, Fail), "fail=\"0\"");
}

TEST_F(EventFlagsTest, FlagBoxWithAttributeChildrenSelectedWritesTheirEvent)
{
    select(child(3, Key));
    ctrlSelect(child(3, Before));
    choose(EventField::Text, 2);
    EXPECT_EQ(text(3, Text), "text=\"2\"");
    editor().undoStack().undo();
    EXPECT_EQ(text(3, Text), "text=\"1\"") << "written twice, restored to its first text";
}

TEST_F(EventFlagsTest, LeavingTheDescriptionWritesItIntoEverySelectedEvent)
{
    QLineEdit* description = window->fieldsPanel().field(EventField::Description);
    EXPECT_FALSE(description->isReadOnly());
    select(event(2));
    ctrlSelect(event(4));
    EXPECT_EQ(description->text(), "step 4");

    // Left unchanged, the shown description still goes to every selected event.
    description->setFocus();
    window->eventTreePane().view()->setFocus();
    EXPECT_EQ(text(2, Description), "description=\"step 4\"");

    description->setFocus();
    description->selectAll();
    QTest::keyClicks(description, "Login \"OK\" <b>");
    window->eventTreePane().view()->setFocus();
    EXPECT_EQ(text(2, Description), "description=\"Login \"OK\" <b>\"");
    EXPECT_EQ(text(4, Description), "description=\"Login \"OK\" <b>\"");
    EXPECT_EQ(text(1, Description), "description=\"step 1\"");

    editor().undoStack().undo();
    EXPECT_EQ(text(4, Description), "description=\"step 4\"");
    EXPECT_EQ(description->text(), "step 4");
    editor().undoStack().undo();
    EXPECT_EQ(text(2, Description), "description=\"step 2\"");
}

TEST_F(EventFlagsTest, ClearContentsEmptiesAValueAndRecomputesIcons)
{
    for (Child c : { Before, After, X1, Child(X1 + 1), Child(X1 + 2), Y2 })
        child(1, c)->setText(child(1, c)->text().substr(0, child(1, c)->text().size() - 1) + "5\"");
    window->UpDateTreeViewIcons();
    ASSERT_EQ(event(1)->imageIndex(), 10) << "complete LeftButtonDown";

    select(child(1, Key));
    trigger("Delete1");
    EXPECT_EQ(text(1, Key), "key=\"\"");
    EXPECT_EQ(child(1, Key)->imageIndex(), 8);
    EXPECT_EQ(event(1)->imageIndex(), 0) << "not complete any more";

    select(child(1, Before));
    trigger("Delete1");
    EXPECT_EQ(text(1, Before), "before=\"\"");
    EXPECT_EQ(text(1, X1), "x1=\"5\"") << "the hot area stays";

    editor().undoStack().undo();
    editor().undoStack().undo();
    EXPECT_EQ(text(1, Key), "key=\"-1\"");
    EXPECT_EQ(event(1)->imageIndex(), 10) << "icons follow the undo";

    select(event(1));
    trigger("Delete1");
    EXPECT_EQ(dialogs.messages, std::vector<std::string> { "You cannot delete an event." });
    EXPECT_EQ(event(1)->childCount(), 17);
}

TEST_F(EventFlagsTest, SetContentFollowsEveryKeystrokeAndUndoesAsOneStep)
{
    select(child(2, Fail));
    const QPoint menuPoint(300, 200);
    window->flagActions().setMenuPoint(menuPoint);
    trigger("SetContent1");
    NodeContentDialog* dialog = window->flagActions().contentDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->objectName(), "FormFillNode");
    EXPECT_EQ(dialog->windowTitle(), "Fill Node text...");
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->pos(), menuPoint);
    QLineEdit* edit = dialog->textEdit();
    EXPECT_EQ(edit->text(), "fail=\"0\"");

    std::vector<std::string> seen;
    QObject::connect(dialog, &NodeContentDialog::textEdited, [&] { seen.push_back(text(2, Fail)); });
    edit->setCursorPosition(edit->text().size());
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "1\"");
    EXPECT_EQ(seen, (std::vector<std::string> { "fail=\"0", "fail=\"", "fail=\"1", "fail=\"1\"" }));

    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(text(2, Fail), "fail=\"1\"");
    EXPECT_EQ(editor().undoStack().count(), 1);
    editor().undoStack().undo();
    EXPECT_EQ(text(2, Fail), "fail=\"0\"");
}

TEST_F(EventFlagsTest, SetContentClosedAnyWayKeepsTheTextAndMayEmptyAValue)
{
    select(child(2, Before));
    trigger("SetContent1");
    NodeContentDialog* dialog = window->flagActions().contentDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->textEdit()->setText("before=\"3_1.jpg\"");
    EXPECT_EQ(child(2, Before)->imageIndex(), 18) << "icons follow the typing";
    dialog->reject();
    EXPECT_EQ(text(2, Before), "before=\"3_1.jpg\"");

    select(event(2));
    dialogs.messages.clear();
    trigger("SetContent1");
    EXPECT_EQ(
        dialogs.messages, std::vector<std::string> { "You cannot set the content of an event, but its children." });
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(EventFlagsTest, TheTreeShowsEventsAsTheOperatorThinksOfThem)
{
    // A recorded key event has no position.
    event(3)->child(4).setText("x=\"\"");
    event(3)->child(5).setText("y=\"\"");
    EventTreeView* view = window->eventTreePane().view();
    const auto* delegate = qobject_cast<CaptionDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QModelIndex first = window->eventTreeModel().indexOf(event(1));
    const QModelIndex key = window->eventTreeModel().indexOf(event(3));
    EXPECT_EQ(delegate->caption(first), "1 LeftButtonDown (101, 201)");
    EXPECT_EQ(delegate->caption(key), "3 KeyDown 'A'");
    EXPECT_EQ(first.data().toString(), "event") << "the model keeps the node text";
    EXPECT_EQ(delegate->caption(window->eventTreeModel().indexOf(child(1, Fail))), "fail=\"0\"");
}

TEST_F(EventFlagsTest, PopupMenuHoldsTheCommandsInMenuOrder)
{
    QMenu* menu = window->eventTreePane().popupMenu();
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList { "Clear contents", "Set  Content", "Flags", "Select From-To" }));
    for (QAction* a : window->flagActions().findChildren<QAction*>())
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

} // namespace
} // namespace gestalo::ui::test

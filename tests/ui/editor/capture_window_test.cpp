#include "ui/editor/capture_window.h"

#include "core/base/tree_node.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/editor_fixture.h"
#include "ui/editor/event_fields_panel.h"
#include "ui/editor/event_tree_model.h"
#include "ui/editor/event_tree_pane.h"
#include "ui/editor/event_tree_view.h"
#include "ui/editor/image_strip.h"
#include "ui/editor/metadata_panel.h"
#include "ui/editor/preview_pane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace gestalo::ui::test {
namespace {

using core::EventField;

class CaptureWindowTest : public EditorTest {
protected:
    CaptureWindowTest()
    {
        const char* kinds[] = { "LeftButtonDown", "LeftButtonUp", "KeyDown", "KeyUp", "RightButtonDown" };
        int n = 1;
        for (const char* kind : kinds)
            addEvent(window->capture(), kind, n++);
        window->showEditPage();
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    core::TreeNode* event(int position) { return &window->capture().eventTree().child(position - 1); }
    QString numbering() const { return window->eventTreePane().numberingLabel()->text(); }
    QString shown(EventField f) const { return window->fieldsPanel().field(f)->text(); }

    void click(core::TreeNode* node, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        EventTreeView* view = window->eventTreePane().view();
        const QModelIndex index = window->eventTreeModel().indexOf(node);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
    }

    std::vector<core::TreeNode*> viewSelection() const
    {
        std::vector<core::TreeNode*> nodes;
        for (const QModelIndex& i : window->eventTreePane().view()->selectionModel()->selectedIndexes())
            nodes.push_back(window->eventTreeModel().nodeAt(i));
        std::sort(nodes.begin(), nodes.end(), [](auto* a, auto* b) { return a->index() < b->index(); });
        return nodes;
    }
};

TEST_F(CaptureWindowTest, ClickingAnEventShowsItsFieldsAndNumber)
{
    state.DragEnable = true;
    QSignalSpy images(window.data(), &CaptureWindow::imagesRequested);
    QSignalSpy dragOff(window.data(), &CaptureWindow::dragEnableSwitchedOff);
    event(3)->child(12).setText("x2=\"640\"");
    event(3)->child(14).setText("fail=\"1\"");

    click(event(3));

    EXPECT_EQ(numbering(), "3 / 5");
    EXPECT_EQ(shown(EventField::Id), "event3");
    EXPECT_EQ(shown(EventField::Type), "KeyDown");
    EXPECT_EQ(shown(EventField::Time), "120");
    EXPECT_EQ(shown(EventField::Key), "65");
    EXPECT_EQ(shown(EventField::X), "103");
    EXPECT_EQ(shown(EventField::Description), "step 3");
    EXPECT_EQ(shown(EventField::X2), "640");
    EXPECT_EQ(shown(EventField::Before), "");
    EXPECT_EQ(window->fieldsPanel().flagBox(EventField::Fail)->currentText(), "Hard Fail");
    EXPECT_EQ(window->fieldsPanel().flagBox(EventField::Text)->currentText(), "Text entry");
    EXPECT_EQ(window->fieldsPanel().flagBox(EventField::Valid)->currentText(), "Valid");
    ASSERT_EQ(images.count(), 1);
    EXPECT_EQ(images.at(0).at(0).value<core::TreeNode*>(), event(3));
    EXPECT_FALSE(state.DragEnable);
    EXPECT_EQ(dragOff.count(), 1);
    EXPECT_EQ(viewSelection(), std::vector<core::TreeNode*> { event(3) });
}

TEST_F(CaptureWindowTest, AttributeChildGivesMinusOneAndKeepsTheFields)
{
    click(event(2));
    window->eventTreePane().view()->expand(window->eventTreeModel().indexOf(event(4)));
    click(&event(4)->child(5));
    EXPECT_EQ(numbering(), "-1 / 5");
    EXPECT_EQ(shown(EventField::Id), "event2") << "an attribute child fills no fields";
    EXPECT_EQ(window->selection().selected(), &event(4)->child(5));
}

TEST_F(CaptureWindowTest, NonNumericFlagLeavesTheBoxEmptyAndShowsTheRest)
{
    event(1)->child(14).setText("fail=\"\"");
    click(event(1));
    EXPECT_EQ(window->fieldsPanel().flagBox(EventField::Fail)->currentIndex(), -1);
    EXPECT_EQ(window->fieldsPanel().flagBox(EventField::Valid)->currentText(), "Valid");
}

TEST_F(CaptureWindowTest, NavigationButtonsStepAmongSiblings)
{
    window->eventTreePane().stepNext();
    EXPECT_EQ(numbering(), "2 / 5") << "next without selection starts at the first node";
    EXPECT_EQ(shown(EventField::Id), "event2");
    window->eventTreePane().stepPrevious();
    window->eventTreePane().stepPrevious();
    EXPECT_EQ(numbering(), "1 / 5");

    click(event(5));
    window->eventTreePane().stepNext();
    EXPECT_EQ(numbering(), "5 / 5");
    EXPECT_EQ(window->selection().selected(), event(5));
    EXPECT_EQ(viewSelection(), std::vector<core::TreeNode*> { event(5) });
}

TEST_F(CaptureWindowTest, KeysInTheTreeShowTheEventTheyLandOnAsAClickDoes)
{
    struct KeyCase {
        Qt::Key key;
        int landsOn; // 0: a page away, wherever the view's page ends
    };
    const KeyCase cases[] = {
        { Qt::Key_Down, 3 },
        { Qt::Key_Up, 1 },
        { Qt::Key_End, 5 },
        { Qt::Key_Home, 1 },
        { Qt::Key_PageDown, 0 },
        { Qt::Key_PageUp, 1 },
    };
    QSignalSpy images(window.data(), &CaptureWindow::imagesRequested);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        click(event(2));
        state.DragEnable = true;
        images.clear();

        QTest::keyClick(window->eventTreePane().view(), c.key);

        const int landsOn = c.landsOn
            ? c.landsOn
            : window->eventTreeModel().nodeAt(window->eventTreePane().view()->currentIndex())->index() + 1;
        ASSERT_GT(landsOn, c.landsOn ? 0 : 2) << "the key moved nowhere";
        const QString position = QString::number(landsOn);
        EXPECT_EQ(numbering(), position + " / 5");
        EXPECT_EQ(shown(EventField::Id), "event" + position);
        EXPECT_EQ(shown(EventField::Description), "step " + position);
        ASSERT_EQ(images.count(), 1);
        EXPECT_EQ(images.at(0).at(0).value<core::TreeNode*>(), event(landsOn));
        EXPECT_FALSE(state.DragEnable);
        EXPECT_EQ(viewSelection(), std::vector<core::TreeNode*> { event(landsOn) });
    }
}

TEST_F(CaptureWindowTest, CtrlClickAndFromToSelectSiblings)
{
    click(event(1));
    click(event(4), Qt::ControlModifier);
    EXPECT_EQ(viewSelection(), (std::vector<core::TreeNode*> { event(1), event(4) }));
    EXPECT_EQ(numbering(), "4 / 5");

    click(event(2));
    window->editorContext().startFromTo();
    click(event(5));
    EXPECT_EQ(viewSelection(), (std::vector<core::TreeNode*> { event(2), event(3), event(4), event(5) }));
    EXPECT_FALSE(state.SelectFromTo);

    window->editorContext().startFromTo();
    click(event(1));
    EXPECT_EQ(viewSelection(), std::vector<core::TreeNode*> { event(1) });
}

TEST_F(CaptureWindowTest, LabelsActivityAndPreviewFollowTheCapture)
{
    core::Capture& capture = window->capture();
    capture.LabelName = "Checkout flow";
    capture.LabelLength = "5";
    capture.LabelDescription = "A short test";
    capture.notifyLabelsChanged();
    EXPECT_EQ(window->findChild<QLabel*>("LabelName")->text(), "Checkout flow");
    EXPECT_EQ(window->findChild<QLabel*>("LabelLength")->text(), "5");
    EXPECT_EQ(window->findChild<QLabel*>("LabelDescription")->text(), "A short test");

    capture.setActivityLines({ "first", "second" });
    capture.appendActivityLine("third");
    EXPECT_EQ(window->findChild<QPlainTextEdit*>("MemoActivity")->toPlainText(), "first\nsecond\nthird");

    uint8_t* pixels = nullptr;
    platform::Frame frame = platform::Frame::allocate(64, 48, &pixels);
    pixels[0] = 0xff; // blue of the top-left pixel
    capture.setPreview(frame);
    auto* image1 = window->findChild<QLabel*>("Image1");
    EXPECT_EQ(image1->size(), QSize(64, 48));
    EXPECT_EQ(image1->pixmap().toImage().pixel(0, 0), qRgb(0, 0, 0xff));
    EXPECT_FALSE(window->findChild<QLabel*>("ImageThumbnail")->pixmap().isNull());

    QSignalSpy status(window.data(), &CaptureWindow::statusPanelTextRequested);
    window->announceActive();
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), "Checkout flow");
}

TEST_F(CaptureWindowTest, PreviewFollowsADrag)
{
    uint8_t* pixels = nullptr;
    window->capture().setPreview(platform::Frame::allocate(800, 600, &pixels));
    window->pages()->setCurrentIndex(0);
    auto* image1 = window->findChild<QLabel*>("Image1");
    QTest::mousePress(image1, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), image1->mapToGlobal(QPointF(30, 40)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image1, &move);
    QTest::mouseRelease(image1, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_EQ(image1->pos(), QPoint(-20, -10));
    EXPECT_FALSE(window->previewPane().isDragging());
}

TEST_F(CaptureWindowTest, EditedNameRewritesTheHeaderLineOnly)
{
    core::Capture& capture = window->capture();
    capture.LabelID = "cap7";
    capture.notifyLabelsChanged();
    // An opened project: its area and resolution are not the program's.
    capture.setSimulationLines({ "<simulation id=\"cap7\" name=\"\"  x=\"5\" y=\"6\" w=\"640\" h=\"480\" "
                                 "description=\"\" resw=\"1280\" resh=\"1024\">",
        "<task id=\"task0\"/>", "</simulation>" });
    window->pages()->setCurrentIndex(0);
    QSignalSpy status(window.data(), &CaptureWindow::statusPanelTextRequested);

    window->metadataPanel().editName();
    auto* editName = window->findChild<QLineEdit*>("EditName");
    ASSERT_TRUE(editName->isVisible());
    editName->setText("Renamed");
    QTest::keyClick(editName, Qt::Key_Return);

    EXPECT_FALSE(editName->isVisible());
    EXPECT_EQ(window->findChild<QLabel*>("LabelName")->text(), "Renamed");
    EXPECT_EQ(capture.LabelName, "Renamed");
    EXPECT_EQ(capture.simulationLines()[0],
        "<simulation id=\"cap7\" name=\"Renamed\"  x=\"5\" y=\"6\" w=\"640\" h=\"480\" description=\"\" resw=\"1280\" "
        "resh=\"1024\">");
    EXPECT_EQ(capture.simulationLines()[1], "<task id=\"task0\"/>");
    EXPECT_EQ(capture.simulationLines().size(), 3u);
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), "Renamed");

    // Leaving the edit commits exactly as Enter does.
    window->metadataPanel().editDescription();
    EXPECT_EQ(window->windowTitle(), "Capture:*") << "the recorded events are not saved yet";
    auto* editDescription = window->findChild<QLineEdit*>("EditDescription");
    ASSERT_TRUE(editDescription->hasFocus());
    editDescription->setText("Left by focus");
    window->eventTreePane().view()->setFocus();
    EXPECT_EQ(capture.LabelDescription, "Left by focus");
    EXPECT_FALSE(editDescription->isVisible());
    EXPECT_NE(capture.simulationLines()[0].find("description=\"Left by focus\""), std::string::npos);

    window->metadataPanel().editId();
    EXPECT_EQ(window->windowTitle(), "cap7*");
}

TEST_F(CaptureWindowTest, EditPageReportsShownAndHidden)
{
    QSignalSpy shown(window.data(), &CaptureWindow::editPageShown);
    QSignalSpy hidden(window.data(), &CaptureWindow::editPageHidden);
    window->pages()->setCurrentIndex(0);
    EXPECT_EQ(hidden.count(), 1);
    window->capture().taskTree().addChild("task");
    window->showEditPage();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_TRUE(shown.at(0).at(0).toBool()) << "the task tree has nodes";
}

TEST_F(CaptureWindowTest, ShowAllBoxFollowsTheProgramSwitch)
{
    state.ShowAllToTheEnd = true;
    window->hide();
    window->show();
    EXPECT_TRUE(window->afterImageStrip().showAllBox()->isChecked());
    EXPECT_TRUE(window->afterImageStrip().sensitivityPanel()->isVisible());
    EXPECT_EQ(window->height(), 448);
    window->afterImageStrip().showAllBox()->click();
    EXPECT_FALSE(state.ShowAllToTheEnd);
    EXPECT_FALSE(window->afterImageStrip().sensitivityPanel()->isVisible());
}

TEST_F(EditorTest, ClosingReleasesTheSnapshotsAndTheWindow)
{
    QMdiArea area;
    QMdiSubWindow* sub = area.addSubWindow(window);
    area.show();
    sub->show();
    uint8_t* pixels = nullptr;
    core::PushBitmap(snaps, state, "event1", platform::Frame::allocate(8, 8, &pixels), "", 0, 0, 0, 0, 0, 0, 255, 10, 0,
        "LeftButtonDown");
    window->capture().taskTree().addChild("task");
    window->editorContext().startFromTo();
    QSignalSpy closed(window.data(), &CaptureWindow::closed);

    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(snaps.empty());
    EXPECT_FALSE(state.SelectFromTo);
    EXPECT_TRUE(window.isNull());
}

// A long capture is shown, rebuilt and stepped through whole; editor_bench
// times the same steps.
TEST_F(EditorTest, TenThousandEventsAreShownRebuiltAndSteppedThrough)
{
    constexpr int kEvents = 10000;
    window->showEditPage();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    for (int n = 1; n <= kEvents; ++n)
        addEvent(window->capture(), n % 2 ? "LeftButtonDown" : "LeftButtonUp", n);
    window->eventTreePane().view()->repaint();
    window->capture().notifyEventTreeReset();
    window->eventTreePane().view()->repaint();
    EXPECT_EQ(window->capture().eventTree().descendantCount(), static_cast<size_t>(kEvents * 18));

    for (int i = 0; i < kEvents; ++i)
        window->eventTreePane().stepNext();
    window->eventTreePane().view()->repaint();
    EXPECT_EQ(window->eventTreePane().numberingLabel()->text(), "10000 / 10000");
    EXPECT_EQ(window->fieldsPanel().field(EventField::Id)->text(), "event10000");
}

} // namespace
} // namespace gestalo::ui::test

#include "ui/editor/event_tree_model.h"

#include "core/base/tree_node.h"
#include "core/editor/event_tree_rules.h"
#include "ui/editor/editor_fixture.h"
#include "ui/editor/event_icons.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>

#include <set>

namespace gestalo::ui::test {
namespace {

class EventTreeModelTest : public ::testing::Test {
protected:
    EventTreeModelTest()
    {
        application();
        addEvent(capture, "LeftButtonDown", 1);
        addEvent(capture, "KeyUp", 2);
        addEvent(capture, "OutOfArea", 3);
    }

    static qint64 iconKey(const QVariant& v) { return qvariant_cast<QIcon>(v).cacheKey(); }

    core::Capture capture;
    EventTreeModel model { capture };
    // Checks the model's answers against the item-model rules after every change.
    QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::Fatal };
};

TEST_F(EventTreeModelTest, RowsTextsAndIconsComeFromTheTree)
{
    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex second = model.index(1, 0);
    EXPECT_EQ(model.data(second).toString(), "event");
    EXPECT_EQ(iconKey(model.data(second, Qt::DecorationRole)), eventIcon(7).cacheKey());
    EXPECT_EQ(model.rowCount(second), 17);
    EXPECT_TRUE(model.hasChildren(second));

    const QModelIndex id = model.index(0, 0, second);
    EXPECT_EQ(model.data(id).toString(), "id=\"event2\"");
    EXPECT_EQ(iconKey(model.data(id, Qt::DecorationRole)), eventIcon(core::kIconFilledAttribute).cacheKey());
    EXPECT_EQ(model.parent(id), second);
    EXPECT_EQ(model.nodeAt(id), &capture.eventTree().child(1).child(0));
    EXPECT_EQ(model.indexOf(model.nodeAt(id)), id);
    EXPECT_FALSE(model.hasChildren(id));

    const QModelIndex before = model.index(8, 0, second);
    EXPECT_EQ(model.data(before).toString(), "before=\"\"");
    EXPECT_EQ(iconKey(model.data(before, Qt::DecorationRole)), eventIcon(core::kIconEmptyAttribute).cacheKey());

    EXPECT_FALSE(model.index(3, 0).isValid());
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.indexOf(&capture.eventTree()).isValid());
}

TEST_F(EventTreeModelTest, AppendsArriveAsInsertedRows)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    addEvent(capture, "MouseMove", 4);
    addEvent(capture, "JoyThirdUp", 5);

    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 4);
    EXPECT_EQ(inserted.at(1).at(2).toInt(), 4);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(iconKey(model.data(model.index(4, 0), Qt::DecorationRole)), eventIcon(34).cacheKey());
}

TEST_F(EventTreeModelTest, ChangesAndResetsReachTheView)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    core::TreeNode& first = capture.eventTree().child(0);
    first.child(8).setText("before=\"0.jpg\"");
    capture.notifyEventNodeChanged(first);
    EXPECT_GE(changed.count(), 2) << "the node and its children";
    EXPECT_EQ(model.data(model.index(8, 0, model.index(0, 0))).toString(), "before=\"0.jpg\"");

    changed.clear();
    for (int i = 9; i <= 13; ++i) {
        core::TreeNode& c = first.child(i);
        c.setText(c.text().substr(0, c.text().size() - 1) + "1\"");
    }
    core::UpDateTreeViewIcons(capture.eventTree());
    model.iconsChanged();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(iconKey(model.data(model.index(0, 0), Qt::DecorationRole)), eventIcon(10).cacheKey());

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    capture.clearEventTree();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(EventIcons, ThirtySevenDistinctPictures)
{
    application();
    ASSERT_EQ(ImageListEvents().size(), 37u);
    std::set<QByteArray> pictures;
    for (int i = 0; i < kEventImageCount; ++i) {
        const QImage image = eventIconPixmap(i, 16).toImage();
        EXPECT_FALSE(eventIcon(i).isNull()) << i;
        pictures.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(pictures.size(), 37u) << "every icon looks different from every other";
    EXPECT_TRUE(eventIcon(37).isNull());
    EXPECT_TRUE(eventIcon(-1).isNull());
}

} // namespace
} // namespace gestalo::ui::test

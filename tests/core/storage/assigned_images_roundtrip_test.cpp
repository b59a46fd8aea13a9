// Images assigned by drops survive saving, finalizing and opening again.

#include "core/editor/image_assignment.h"
#include "core/storage/finalization.h"
#include "core/storage/project_reader.h"
#include "core/storage/project_writer.h"
#include "storage_test_support.h"

#include <gtest/gtest.h>

using namespace gestalo;
using testing_support::SmallCapture;
using testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

void apply(const std::vector<core::NodeTextChange>& changes)
{
    for (const auto& change : changes)
        change.node->setText(change.newText);
}

TEST(AssignedImages, FinalizingKeepsEveryImageAnEventNames)
{
    SmallCapture saved;
    saved.addSnap("event2", 1, 3, 4, 0xFF);
    saved.addSnap("event2", 1, 5, 6, 0xFF);
    saved.list[4].X1 = 11;
    saved.list[4].Y1 = 12;
    saved.list[4].X2 = 13;
    saved.list[4].Y2 = 14;
    core::TreeNode& first = saved.capture.eventTree().child(0);
    core::TreeNode& second = saved.capture.eventTree().child(1);
    first.addChild("after=\"\"");
    for (const char* text : { "before=\"\"", "after=\"\"", "x1=\"\"", "y1=\"\"", "x2=\"\"", "y2=\"\"", "valid=\"\"" })
        second.addChild(text);

    // Image 4 dropped on the second event's after child, image 1 on the
    // "After:" field with the first event selected.
    apply(core::treeDropChanges(second.child(2), core::DroppedImage { 4, 11, 12, 13, 14 }));
    apply(core::fieldDropChanges({ &first }, core::ImageSlot::After, core::DroppedImage { 1 }));

    TempFolder temp;
    const auto paths = core::ProjectPaths::forChosenPath((temp.path() / "proj").string());
    core::OpenProject saverProject;
    core::SaveAll(paths, saved.capture, saved.list, saved.logLines, saverProject, temp.path() / "no-profile", {},
        core::FileSync::None);
    const core::FinalizeResult result
        = core::FinalizeProject(paths, saved.capture.eventTree(), [](const std::string&) { return true; });
    EXPECT_EQ(result.deleted, (std::vector<std::string> { "2.jpg", "3.jpg" }));

    core::Capture capture;
    core::SnapEncoder encoder;
    core::BitmapList list { encoder };
    core::OpenProject project;
    core::ReportLog log;
    const core::LoadOutcome outcome = core::LoadXML(paths.xmlFile(), capture, list, project, log);
    EXPECT_TRUE(outcome.unreadable.empty());

    // The second event's before child is still empty and names nothing.
    std::vector<std::string> named = core::GetUsedImages(capture.eventTree());
    std::erase(named, "");
    EXPECT_EQ(named, (std::vector<std::string> { "0.jpg", "1.jpg", "4.jpg" }));
    for (const std::string& name : named) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_regular_file(paths.imagesFolder() / name));
        const size_t number = std::stoul(name);
        ASSERT_LT(number, list.size());
        ASSERT_TRUE(list[number].SnapShoot);
        EXPECT_FALSE(list[number].SnapShoot->empty());
    }
    std::vector<std::string> reopened;
    for (int i = 0; i < capture.eventTree().child(1).childCount(); ++i)
        reopened.push_back(capture.eventTree().child(1).child(i).text());
    EXPECT_EQ(reopened,
        (std::vector<std::string> { "id=\"event2\"", "before=\"\"", "after=\"4.jpg\"", "x1=\"11\"", "y1=\"12\"",
            "x2=\"13\"", "y2=\"14\"", "valid=\"1\"" }));
}

} // namespace

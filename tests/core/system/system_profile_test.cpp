/*
 * Checks the profile file routines against a real file in a fresh temporary folder. It covers
 * attributes written onto an existing XML profile, the fixed values used when system settings
 * become a profile, the refusal of damaged files, and the number and keyboard-name conversions.
 * Each fixture test writes raw bytes, runs the routine under test, then reads the result back. It
 * reads either as plain text or through readProfileAttributes, so both the exact bytes and the
 * parsed attributes are checked. Tests share no state beyond the fixture, whose folder is deleted
 * after each test.
 */
#include "core/system/system_profile.h"

#include "core/base/atomic_file.h"
#include "core/base/error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace gestalo;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Gives each test its own folder named with a random number, so separate runs do not share a
// profile file; the file's path inside it comes from systemProfilePath rather than being built
// here.
class ProfileFileTest : public testing::Test {
protected:
    ProfileFileTest()
    {
        std::random_device random;
        folder = fs::temp_directory_path() / ("gestalo_profile_" + std::to_string(random()));
        fs::create_directories(folder);
        file = core::systemProfilePath(folder);
    }
    // remove_all deletes the folder and everything written into it, even when a test's
    // expectations have failed.
    ~ProfileFileTest() override { fs::remove_all(folder); }

    // Binary mode keeps the bytes exactly as given, so any line endings seen afterwards come from
    // the code under test and not from the stream.
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string read() { return core::readTextFile(file, 1 << 20); }

    fs::path folder;
    fs::path file;
};

TEST_F(ProfileFileTest, SaveSetsAttributesInPlaceAndKeepsTheRestOfTheFile)
{
    // The input uses bare \n line ends, a comment and a child element; the expectations below show
    // that the save rewrites each line end as \r\n while keeping the declaration, the comment and
    // the child.
    write("<?xml version=\"1.0\"?>\n<!-- observed person -->\n<Profile CursorSpeed=\"3\" Extra=\"keep\" "
          "PointingDevice=\"Mouse\">\n  <Note>child</Note>\n</Profile>\n");
    core::LocalProfileValues values;
    values.XMLPointingDeviceType = "Touchscreen";
    values.XMLCursorSpeed = "12";
    values.XMLKeyboardType = "Japanese keyboard";
    // The 15.6 passed alongside the values becomes ScreenDiagonal, checked below as "15.6".
    core::writeProfileAttributes(file, core::profileAttributesToSave(values, 15.6), core::FileSync::None);

    const std::string text = read();
    EXPECT_THAT(text, testing::StartsWith("<?xml version=\"1.0\"?>\r\n<!-- observed person -->\r\n<Profile "));
    EXPECT_THAT(text, HasSubstr(">\r\n  <Note>child</Note>\r\n</Profile>\r\n"));
    // Present attributes keep their places; missing ones follow in save order.
    EXPECT_THAT(text,
        HasSubstr("<Profile CursorSpeed=\"12\" Extra=\"keep\" PointingDevice=\"Touchscreen\" "
                  "LeftRightHanded=\"\" MouseThreshold1=\"\""));
    EXPECT_THAT(text, HasSubstr("ScreenDiagonal=\"15.6\" ScreenAspectRatio=\"\""));

    // Attributes the values leave unset, such as DragAreaHeight, are still written back, with
    // empty text.
    const auto attributes = core::readProfileAttributes(file);
    EXPECT_EQ(attributes.size(), 21u);
    EXPECT_EQ(attributes.at("KeyboardType"), "Japanese keyboard");
    EXPECT_EQ(attributes.at("DragAreaHeight"), "");
}

TEST_F(ProfileFileTest, SystemValuesAsProfileUseTheFourFixedValuesAndLeaveTheRatioAlone)
{
    // The profile already holds an aspect ratio and a diagonal: the diagonal is overwritten with 0
    // while the ratio survives.
    write("<P ScreenAspectRatio=\"16:9\" ScreenDiagonal=\"24\"/>");
    core::LocalProfileValues values;
    values.LSLeftRightHanded = "Left Handed";
    values.LSKeyboardSpeed = "31";
    values.LSCursorSize = "48x48"; // the system's size is not stored
    core::writeProfileAttributes(file, core::systemValuesAsProfile(values), core::FileSync::None);
    const auto attributes = core::readProfileAttributes(file);
    EXPECT_EQ(attributes.at("PointingDevice"), "Mouse");
    EXPECT_EQ(attributes.at("LeftRightHanded"), "Left Handed");
    EXPECT_EQ(attributes.at("ScreenDiagonal"), "0");
    EXPECT_EQ(attributes.at("CursorSize"), "32x32");
    // KeyboardType is the name for type 4, the same text keyboardTypeName(4) gives below, not
    // anything taken from the struct.
    EXPECT_EQ(attributes.at("KeyboardType"), "IBM enhanced (101- or 102-key) or compatible");
    EXPECT_EQ(attributes.at("KeyboardSpeed"), "31");
    EXPECT_EQ(attributes.at("ScreenAspectRatio"), "16:9");
}

TEST_F(ProfileFileTest, DamagedFileIsReportedAndLeftAsItWas)
{
    // Covers an element left open, an empty file and plain text; for each, both reading and
    // writing throw Error and the file's bytes stay as written, so a failed save does not rewrite
    // the file.
    for (const std::string bad : { "<P a=\"1\"", "", "no xml at all" }) {
        SCOPED_TRACE(bad);
        write(bad);
        EXPECT_THROW(core::readProfileAttributes(file), core::Error);
        EXPECT_THROW(core::writeProfileAttributes(file, { { "a", "2" } }, core::FileSync::None), core::Error);
        EXPECT_EQ(read(), bad);
    }
    // A file that does not exist is an error for reading too, rather than an empty attribute set.
    fs::remove(file);
    EXPECT_THROW(core::readProfileAttributes(file), core::Error);
}

TEST(ProfileNumbers, ConversionsRefuseWhatIsNotANumber)
{
    EXPECT_EQ(core::profileInt("455"), 455);
    EXPECT_EQ(core::profileInt("-3"), -3);
    // Each refused input must raise the exact message checked in the catch; ADD_FAILURE marks an
    // input that was wrongly accepted. The list covers empty text, a fraction, trailing letters, a
    // leading space and a value too large for the result.
    for (const char* bad : { "", "4.5", "12a", " 3", "99999999999" }) {
        try {
            core::profileInt(bad);
            ADD_FAILURE() << bad;
        } catch (const core::Error& error) {
            EXPECT_EQ(error.what(), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
    EXPECT_DOUBLE_EQ(core::profileFloat("15.6"), 15.6);
    // A comma as decimal mark, the special values and plain words are all refused, so only finite
    // numbers with a dot pass.
    for (const char* bad : { "", "15,6", "inf", "nan", "x" })
        EXPECT_THROW(core::profileFloat(bad), core::Error) << bad;
    // Whole diagonals are written with no fractional part, "22" rather than a decimal form.
    EXPECT_EQ(core::diagonalText(22), "22");
    EXPECT_EQ(core::diagonalText(15.6), "15.6");
}

TEST(KeyboardTypeNames, NumberedFromOne)
{
    // Names are numbered 1 to 8; 0 and 9, just outside that range, give the empty string instead
    // of an error.
    EXPECT_EQ(core::keyboardTypeName(4), "IBM enhanced (101- or 102-key) or compatible");
    EXPECT_EQ(core::keyboardTypeName(8), "Unrecognized keyboard type");
    EXPECT_EQ(core::keyboardTypeName(0), "");
    EXPECT_EQ(core::keyboardTypeName(9), "");
}

} // namespace

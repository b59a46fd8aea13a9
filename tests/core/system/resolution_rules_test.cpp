#include "core/system/resolution_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace gestalo;
using testing::ElementsAre;
using testing::Pair;

namespace {

TEST(DistinctResolutions, EachSizeOnceInFirstOrder)
{
    const std::vector<platform::DisplayMode> modes {
        { 1920, 1080, 60 },
        { 1024, 768, 60 },
        { 1024, 768, 75 },
        { 1280, 1024, 60 },
        { 1024, 768, 85 },
    };
    EXPECT_THAT(
        core::distinctResolutions(modes), ElementsAre(Pair("1920", "1080"), Pair("1024", "768"), Pair("1280", "1024")));
    EXPECT_TRUE(core::distinctResolutions({}).empty());
}

TEST(ResolutionWarning, AskedOnlyWhenARecordedSizeDiffers)
{
    struct Case {
        int screenWidth, screenHeight;
        uint32_t resW, resH;
        bool asked;
    };
    for (const Case c : {
             Case { 1920, 1080, 1024, 768, true },
             Case { 1920, 1080, 1920, 1200, true }, // same width
             Case { 1920, 1080, 1280, 1080, true }, // same height
             Case { 1920, 1080, 1920, 1080, false },
             Case { 1920, 1080, 0, 768, false }, // nothing recorded
             Case { 1920, 1080, 1024, 0, false },
         }) {
        EXPECT_EQ(core::resolutionWarningText(c.screenWidth, c.screenHeight, c.resW, c.resH).has_value(), c.asked)
            << c.resW << "x" << c.resH;
    }
    EXPECT_EQ(core::resolutionWarningText(1920, 1080, 1024, 768).value(),
        "Your system resolution is set to 1920 width by 1080 height. This is different than the settings 1024 "
        "width by 768 height. Change screen resolution to match recording settings?");
}

TEST(ResolutionCaption, NamesSizeAndRatio)
{
    EXPECT_EQ(
        core::resolutionGroupCaption(1280, 1024), "Screen Resolution (Currently set to:1280 x 1024, Ratio: 1.25)");
    EXPECT_EQ(core::resolutionGroupCaption(1920, 1080),
        "Screen Resolution (Currently set to:1920 x 1080, Ratio: 1.77777777777778)");
    EXPECT_EQ(core::resolutionGroupCaption(0, 0), "Screen Resolution (Currently set to:0 x 0, Ratio: 0)");
}

} // namespace

#include "core/storage/bmp_file.h"

#include "core/base/error.h"
#include "storage_test_support.h"

#include <gtest/gtest.h>

using namespace gestalo;
using testing_support::syntheticFrame;

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

struct SizeCase {
    int width;
    int height;
    size_t rowBytes;
};

class BmpHeader : public testing::TestWithParam<SizeCase> { };

TEST_P(BmpHeader, FieldsAndPaddedBottomUpRows)
{
    const auto [width, height, rowBytes] = GetParam();
    const platform::Frame frame = syntheticFrame(width, height, 12);
    const std::vector<uint8_t> bmp = core::encodeBmp(frame);

    ASSERT_EQ(bmp.size(), 54 + rowBytes * height);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(le32(bmp, 2), bmp.size());
    EXPECT_EQ(le32(bmp, 6), 0u);
    EXPECT_EQ(le32(bmp, 10), 54u);
    EXPECT_EQ(le32(bmp, 14), 40u);
    EXPECT_EQ(static_cast<int32_t>(le32(bmp, 18)), width);
    EXPECT_EQ(static_cast<int32_t>(le32(bmp, 22)), height);
    EXPECT_EQ(le16(bmp, 26), 1);
    EXPECT_EQ(le16(bmp, 28), 24);
    EXPECT_EQ(le32(bmp, 30), 0u);
    EXPECT_EQ(le32(bmp, 34), rowBytes * height);

    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bmp.data() + 54 + rowBytes * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(row[3 * x + c], frame.row(y)[4 * x + c]) << x << "," << y;
        for (size_t pad = static_cast<size_t>(width) * 3; pad < rowBytes; ++pad)
            ASSERT_EQ(row[pad], 0);
    }

    const platform::Frame back = core::decodeBmp(bmp);
    ASSERT_EQ(back.width, width);
    ASSERT_EQ(back.height, height);
    EXPECT_EQ(testing_support::meanAbsDifference(back, frame), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Widths, BmpHeader,
    testing::Values(SizeCase { 1, 1, 4 }, SizeCase { 2, 3, 8 }, SizeCase { 3, 2, 12 }, SizeCase { 4, 2, 12 },
        SizeCase { 5, 3, 16 }, SizeCase { 7, 1, 24 }));

TEST(Bmp, EmptyPreviewIsAHeaderOnlyBitmapReadBackEmpty)
{
    const std::vector<uint8_t> bmp = core::encodeBmp({});
    ASSERT_EQ(bmp.size(), 54u);
    EXPECT_EQ(le32(bmp, 18), 0u);
    EXPECT_EQ(le32(bmp, 22), 0u);
    EXPECT_TRUE(core::decodeBmp(bmp).empty());
    EXPECT_TRUE(core::decodeBmp({}).empty());
}

std::vector<uint8_t> header(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0)
{
    std::vector<uint8_t> b(54, 0);
    auto put = [&b](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(30, compression, 4);
    return b;
}

TEST(Bmp, ReadsTopDownAnd32BitPictures)
{
    std::vector<uint8_t> b = header(2, -2, 32);
    const uint8_t pixels[] = { 1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9, 10, 11, 12, 9 };
    b.insert(b.end(), std::begin(pixels), std::end(pixels));
    const platform::Frame f = core::decodeBmp(b);
    ASSERT_EQ(f.width, 2);
    ASSERT_EQ(f.height, 2);
    EXPECT_EQ(f.row(0)[0], 1); // first row in the file is the top row
    EXPECT_EQ(f.row(1)[4 + 2], 12);
    EXPECT_EQ(f.row(1)[4 + 3], 0);
}

TEST(Bmp, RefusesWhatItCannotRead)
{
    std::vector<uint8_t> shortRows = header(5, 3, 24);
    shortRows.resize(54 + 16 * 3 - 1);
    std::vector<uint8_t> badMagic = header(1, 1, 24);
    badMagic[0] = 'X';
    badMagic.resize(58);
    std::vector<uint8_t> offsetPastEnd = header(1, 1, 24);
    offsetPastEnd[10] = 0xFF;
    offsetPastEnd[13] = 0x7F;
    offsetPastEnd.resize(58);
    const std::vector<std::vector<uint8_t>> cases {
        { 'B', 'M', 0 },
        badMagic,
        shortRows,
        offsetPastEnd,
        header(1, 1, 8),
        header(1, 1, 24, 1),
        header(70000, 1, 24),
        header(40000, 40000, 24),
        header(-3, 2, 24),
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_THROW(core::decodeBmp(cases[i]), core::Error) << "case " << i;
}

} // namespace

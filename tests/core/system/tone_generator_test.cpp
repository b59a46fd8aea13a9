/*
 * Checks the tone builder: makeToneWave returns a complete in-memory 8-bit mono WAVE file, and
 * MakeSound either plays that file or reports that the pitch is too high. Header tests read
 * little-endian fields at fixed offsets. Sample tests count sine periods and measure the swing
 * around the midpoint 127. Limit tests use a fake player and fake dialogs that record what reaches
 * them. Each parameter set runs as its own test.
 */
#include "core/system/tone_generator.h"

#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace gestalo;

namespace {

// Assembles four bytes low byte first; the top byte is widened to uint32_t before its shift
// because an int shifted into the sign bit overflows for bytes of 128 and above.
uint32_t le32(const std::vector<uint8_t>& w, size_t at)
{
    return w[at] | w[at + 1] << 8 | w[at + 2] << 16 | static_cast<uint32_t>(w[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& w, size_t at) { return static_cast<uint16_t>(w[at] | w[at + 1] << 8); }

struct WaveCase {
    int frequency;
    int durationMs;
    // Expected sample count: duration times 11025 per second with the fraction dropped, e.g. 500
    // ms gives 5512.5, kept as 5512, and 150 ms gives 1653.75, kept as 1653.
    uint32_t dataCount;
};

class ToneWaveTest : public testing::TestWithParam<WaveCase> { };

TEST_P(ToneWaveTest, HeaderCountsMatchDuration)
{
    const WaveCase c = GetParam();
    const auto wave = core::makeToneWave(c.frequency, c.durationMs, 40);
    // 46 header bytes: RIFF tag and size (8), WAVE and fmt tags (8), the format chunk's size (4),
    // its 18 bytes, then the data tag and size (8).
    ASSERT_EQ(wave.size(), 46u + c.dataCount);
    EXPECT_EQ(std::memcmp(wave.data(), "RIFF", 4), 0);
    // The RIFF size counts everything after its own first 8 bytes: 46 - 8 = 38, plus the samples.
    EXPECT_EQ(le32(wave, 4), 38u + c.dataCount);
    EXPECT_EQ(std::memcmp(wave.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le32(wave, 16), 18u); // 18-byte format chunk, not 16
    EXPECT_EQ(le16(wave, 20), 1); // PCM
    EXPECT_EQ(le16(wave, 22), 1); // mono
    // Sample rate, then bytes per second, which are equal because each sample is one byte; block
    // align 1, 8 bits per sample and 0 extra format bytes follow.
    EXPECT_EQ(le32(wave, 24), 11025u);
    EXPECT_EQ(le32(wave, 28), 11025u);
    EXPECT_EQ(le16(wave, 32), 1);
    EXPECT_EQ(le16(wave, 34), 8);
    EXPECT_EQ(le16(wave, 36), 0);
    EXPECT_EQ(std::memcmp(wave.data() + 38, "data", 4), 0);
    EXPECT_EQ(le32(wave, 42), c.dataCount);
    if (c.dataCount > 0) {
        // The first sample is the sine at phase zero, which falls exactly on the midpoint.
        EXPECT_EQ(wave[46], 127);
    }
}

INSTANTIATE_TEST_SUITE_P(Durations, ToneWaveTest,
    testing::Values(WaveCase { 1200, 500, 5512 }, WaveCase { 1200, 0, 0 }, WaveCase { 1200, 1, 11 },
        WaveCase { 800, 150, 1653 }, WaveCase { 1200, 100, 1102 }));

struct ToneCase {
    int frequency;
    int durationMs;
    int volume;
    int cycles; // frequency x duration
};

class ToneSamplesTest : public testing::TestWithParam<ToneCase> { };

// Heard as a tone of the asked pitch and loudness: as many periods as the
// frequency asks for, swinging around the 8-bit midpoint 127 by the volume.
TEST_P(ToneSamplesTest, SineOfTheAskedPitchAndAmplitude)
{
    const ToneCase c = GetParam();
    const auto wave = core::makeToneWave(c.frequency, c.durationMs, static_cast<core::TVolumeLevel>(c.volume));
    ASSERT_GT(wave.size(), 46u);
    const std::vector<uint8_t> samples(wave.begin() + 46, wave.end());
    EXPECT_EQ(samples.front(), 127);

    int cycles = 0;
    int side = 0; // -1 below the midpoint, 1 above; samples on it keep the side
    // A period is counted on each entry into the upper side, so samples sitting exactly on 127
    // neither split nor add one; 1200 Hz for 500 ms gives 600 entries.
    for (uint8_t sample : samples) {
        const int now = sample > 127 ? 1 : sample < 127 ? -1 : side;
        if (now == 1 && side != 1)
            ++cycles;
        side = now;
    }
    EXPECT_EQ(cycles, c.cycles);

    const int lowest = *std::min_element(samples.begin(), samples.end());
    const int highest = *std::max_element(samples.begin(), samples.end());
    // One step of slack on each side allows for rounding of the peak samples.
    EXPECT_GE(lowest, 127 - c.volume);
    EXPECT_LE(lowest, 127 - c.volume + 1);
    EXPECT_LE(highest, 127 + c.volume);
    EXPECT_GE(highest, 127 + c.volume - 1);
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneSamplesTest,
    testing::Values(ToneCase { 1200, 500, 40, 600 }, ToneCase { 800, 150, 40, 120 }, ToneCase { 440, 1000, 10, 440 }));

struct LimitCase {
    int frequency;
    bool plays;
};

class ToneLimitTest : public testing::TestWithParam<LimitCase> { };

TEST_P(ToneLimitTest, FrequencyAboveSixTenthsOfSampleRateIsRefused)
{
    platform::fake::FakeSoundPlayer player;
    platform::fake::FakeUserDialogs dialogs;
    core::MakeSound(player, dialogs, GetParam().frequency, 100, 40);
    if (GetParam().plays) {
        EXPECT_EQ(player.played.size(), 1u);
        EXPECT_TRUE(dialogs.messages.empty());
    } else {
        EXPECT_TRUE(player.played.empty());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        // The message text is matched exactly, including the frequency written with no space
        // before Hz.
        EXPECT_EQ(dialogs.messages[0],
            "Sample rate of 11025 is too Low to play a tone of " + std::to_string(GetParam().frequency) + "Hz");
    }
}

INSTANTIATE_TEST_SUITE_P(Boundary, ToneLimitTest,
    testing::Values(LimitCase { 6615, true }, LimitCase { 6616, false }, LimitCase { 20000, false }));

} // namespace

#include "core/system/tone_generator.h"
#include "platform/alsa/alsa_sound_player.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string run(const std::string& command)
{
    std::array<char, 256> buffer {};
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return out;
    while (fgets(buffer.data(), buffer.size(), pipe.get()))
        out += buffer.data();
    return out;
}

double statValue(const std::string& stat, const std::string& key)
{
    const auto at = stat.find(key);
    if (at == std::string::npos)
        return -1;
    return std::atof(stat.c_str() + stat.find(':', at) + 1);
}

// ALSA's "default" device replaced by a file writer, so the test hears what a
// speaker would get.
class FileDevice {
public:
    FileDevice()
        : m_dir(fs::temp_directory_path() / ("gestalo_alsa_" + std::to_string(getpid())))
    {
        fs::create_directories(m_dir);
        std::ofstream(config()) << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" << wav().string()
                                << "\"\n  format \"wav\"\n}\n";
    }
    ~FileDevice() { fs::remove_all(m_dir); }
    fs::path wav() const { return m_dir / "out.wav"; }
    fs::path config() const { return m_dir / "asound.conf"; }
    // Samples the device received; 0 when it was never opened.
    long samples() const
    {
        if (!fs::exists(wav()))
            return 0;
        return std::stol(run("soxi -s '" + wav().string() + "' 2>&1"));
    }

private:
    fs::path m_dir;
};

// Everything written to the process's stderr (fd 2, where ALSA complains)
// while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = dup(2);
        dup2(fileno(m_file), 2);
    }
    ~StderrCapture() { restore(); }
    std::string text()
    {
        restore();
        std::string out;
        std::rewind(m_file);
        for (int c = std::fgetc(m_file); c != EOF; c = std::fgetc(m_file))
            out += static_cast<char>(c);
        return out;
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    FILE* m_file = nullptr;
    int m_saved = -1;
};

TEST(AlsaSoundPlayer, TonePlayedToFileDeviceHasLengthAndPitch)
{
    FileDevice device;
    setenv("ALSA_CONFIG_PATH", device.config().c_str(), 1);

    auto player = gestalo::platform::createAlsaSoundPlayer();
    player->playWave(gestalo::core::makeToneWave(1200, 500, 40));
    player.reset();

    ASSERT_TRUE(fs::exists(device.wav()));
    EXPECT_EQ(device.samples(), 5512);
    EXPECT_EQ(run("soxi -r '" + device.wav().string() + "'"), "11025\n");
    const std::string stat = run("sox '" + device.wav().string() + "' -n stat 2>&1");
    EXPECT_NEAR(statValue(stat, "Rough   frequency"), 1200, 30) << stat;
}

struct SilentCase {
    const char* name;
    std::vector<uint8_t> wave;
    bool deviceExists;
};

void PrintTo(const SilentCase& c, std::ostream* out) { *out << c.name; }

class AlsaSilentTest : public testing::TestWithParam<SilentCase> { };

// A tone is a courtesy: what cannot be played is skipped without a word on
// the terminal and without noise on the speaker.
TEST_P(AlsaSilentTest, PlaysNothingAndSaysNothing)
{
    FileDevice device;
    setenv("ALSA_CONFIG_PATH", GetParam().deviceExists ? device.config().c_str() : "/nonexistent/asound.conf", 1);
    std::string complaints;
    {
        StderrCapture capture;
        auto player = gestalo::platform::createAlsaSoundPlayer();
        player->playWave(GetParam().wave);
        player.reset();
        complaints = capture.text();
    }
    EXPECT_EQ(complaints, "");
    EXPECT_EQ(device.samples(), 0);
}

std::vector<uint8_t> floatWave()
{
    auto wave = gestalo::core::makeToneWave(1200, 10, 40);
    wave[20] = 3; // IEEE float, not PCM
    return wave;
}

INSTANTIATE_TEST_SUITE_P(Cases, AlsaSilentTest,
    testing::Values(SilentCase { "EmptyImage", {}, true },
        SilentCase { "TruncatedRiff",
            { 'R', 'I', 'F', 'F', 0xff, 0xff, 0xff, 0xff, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0xff, 0xff }, true },
        SilentCase { "NotPcm", floatWave(), true },
        SilentCase { "MissingDevice", gestalo::core::makeToneWave(1200, 10, 40), false }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

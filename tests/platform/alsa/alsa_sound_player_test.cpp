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
TEST(AlsaSoundPlayer, TonePlayedToFileDeviceHasLengthAndPitch)
{
    const fs::path dir = fs::temp_directory_path() / ("gestalo_alsa_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path wav = dir / "out.wav";
    const fs::path config = dir / "asound.conf";
    std::ofstream(config) << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" << wav.string()
                          << "\"\n  format \"wav\"\n}\n";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);

    auto player = gestalo::platform::createAlsaSoundPlayer();
    player->playWave(gestalo::core::makeToneWave(1200, 500, 40));
    player.reset();

    ASSERT_TRUE(fs::exists(wav));
    const std::string samples = run("soxi -s '" + wav.string() + "' 2>&1");
    EXPECT_EQ(std::stol(samples), 5512) << samples;
    EXPECT_EQ(run("soxi -r '" + wav.string() + "'"), "11025\n");
    const std::string stat = run("sox '" + wav.string() + "' -n stat 2>&1");
    EXPECT_NEAR(statValue(stat, "Rough   frequency"), 1200, 30) << stat;
    fs::remove_all(dir);
}

TEST(AlsaSoundPlayer, BrokenImagesAndMissingDevicePlaySilently)
{
    setenv("ALSA_CONFIG_PATH", "/nonexistent/asound.conf", 1);
    auto player = gestalo::platform::createAlsaSoundPlayer();
    player->playWave({});
    player->playWave(
        { 'R', 'I', 'F', 'F', 0xff, 0xff, 0xff, 0xff, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0xff, 0xff });
    player->playWave(gestalo::core::makeToneWave(1200, 10, 40));
}

} // namespace

#pragma once

#include <cstdint>
#include <vector>

namespace gestalo::platform {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays a RIFF WAVE image held in memory and returns when it has ended.
    // Failures are not reported.
    virtual void playWave(const std::vector<uint8_t>& wave) = 0;
};

} // namespace gestalo::platform

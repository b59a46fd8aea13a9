#pragma once

#include <cstdint>
#include <vector>

namespace gestalo::platform {
class SoundPlayer;
class UserDialogs;
} // namespace gestalo::platform

namespace gestalo::core {

using TVolumeLevel = uint8_t; // peak amplitude, 0..127

constexpr int SampleRate = 11025;
constexpr int Mono = 1;

// Tones the program plays, all at volume 40.
constexpr int kToneVolume = 40;

// A complete RIFF WAVE file (PCM, 8-bit, mono, 18-byte format chunk) holding
// a sine tone. Duration 0 gives a valid file with an empty data chunk.
std::vector<uint8_t> makeToneWave(int frequencyHz, int durationMs, TVolumeLevel volume);

// Plays a sine tone synchronously. A frequency above 0.6 x SampleRate is
// refused with a message and plays nothing.
void MakeSound(platform::SoundPlayer& player, platform::UserDialogs& dialogs, int frequencyHz, int durationMs,
    TVolumeLevel volume);

} // namespace gestalo::core

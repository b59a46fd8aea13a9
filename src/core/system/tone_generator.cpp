/*
 * Builds an in-memory WAVE file holding a sine tone and hands it to the sound player. makeToneWave
 * writes the RIFF header field by field with the little-endian helpers, then one unsigned 8-bit
 * sample for every 1/11025 s. MakeSound checks the frequency before it builds anything.
 */
#include "core/system/tone_generator.h"

#include "platform/sound_player.h"
#include "platform/user_dialogs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace gestalo::core {

namespace {

constexpr char RiffId[] = "RIFF";
constexpr char WaveId[] = "WAVE";
constexpr char FmtId[] = "fmt ";
constexpr char DataId[] = "data";
// The format chunk's body is the 16 standard PCM bytes plus a 2-byte extra-size field, which is
// written as 0.
constexpr uint32_t kFormatChunkBytes = 18;

void putId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// Little-endian, low byte first: 0x1234 is written as 0x34, then 0x12.
void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, static_cast<uint16_t>(v));
    put16(out, static_cast<uint16_t>(v >> 16));
}

} // namespace

std::vector<uint8_t> makeToneWave(int frequencyHz, int durationMs, TVolumeLevel volume)
{
    const uint16_t bitsPerSample = 8;
    const uint16_t blockAlign = Mono * bitsPerSample / 8;
    // One sample per tick of the rate: 200 ms gives 200 * 11025 / 1000 = 2205 one-byte samples. A
    // zero or negative duration gives none.
    const uint32_t dataCount
        = durationMs > 0 ? static_cast<uint32_t>(static_cast<int64_t>(durationMs) * SampleRate / 1000) : 0;
    // The RIFF size counts everything after its own 8 bytes, so the file is riffCount + 8 = 46 +
    // dataCount bytes, which the reserve matches.
    const uint32_t riffCount = 4 + 4 + 4 + kFormatChunkBytes + 4 + 4 + dataCount;

    std::vector<uint8_t> out;
    out.reserve(46 + dataCount);
    putId(out, RiffId);
    put32(out, riffCount);
    putId(out, WaveId);
    putId(out, FmtId);
    put32(out, kFormatChunkBytes);
    put16(out, 1); // PCM
    put16(out, Mono);
    put32(out, SampleRate);
    put32(out, static_cast<uint32_t>(blockAlign) * SampleRate);
    put16(out, blockAlign);
    put16(out, bitsPerSample);
    put16(out, 0); // no extra format bytes
    putId(out, DataId);
    put32(out, dataCount);

    // 2πf, so sample i sits at time i / SampleRate seconds.
    const double w = frequencyHz * 6.283185307179586;
    for (uint32_t i = 0; i < dataCount; ++i) {
        const double sample = volume * std::sin(i * w / SampleRate);
        // Truncation toward zero, then byte arithmetic: 127 + (-40) is 87.
        out.push_back(static_cast<uint8_t>(127 + static_cast<int>(std::trunc(sample))));
    }
    return out;
}

void MakeSound(
    platform::SoundPlayer& player, platform::UserDialogs& dialogs, int frequencyHz, int durationMs, TVolumeLevel volume)
{
    // The limit is 0.6 * 11025 = 6615 Hz: 6615 plays, 6616 shows the message.
    if (frequencyHz > 0.6 * SampleRate) {
        char text[128];
        std::snprintf(
            text, sizeof text, "Sample rate of %d is too Low to play a tone of %dHz", SampleRate, frequencyHz);
        dialogs.showMessage(text);
        return;
    }
    player.playWave(makeToneWave(frequencyHz, durationMs, volume));
}

} // namespace gestalo::core

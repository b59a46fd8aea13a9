#include "platform/alsa/alsa_sound_player.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstring>
#include <memory>

namespace gestalo::platform {

namespace {

// ALSA prints its own complaints to stderr; a missing sound card must stay silent.
void silentAlsaErrors(const char*, int, const char*, int, const char*, ...) { }

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct WaveView {
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bits = 0;
    const uint8_t* data = nullptr;
    size_t bytes = 0;
};

// Finds the fmt and data chunks; false when the image is not PCM WAVE.
bool parseWave(const std::vector<uint8_t>& wave, WaveView& view)
{
    if (wave.size() < 12 || std::memcmp(wave.data(), "RIFF", 4) != 0 || std::memcmp(wave.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t pos = 12;
    bool haveFormat = false;
    while (pos + 8 <= wave.size()) {
        const uint8_t* chunk = wave.data() + pos;
        const size_t size = le32(chunk + 4);
        const size_t available = wave.size() - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && size <= available) {
            if (le16(chunk + 8) != 1)
                return false;
            view.channels = le16(chunk + 10);
            view.rate = le32(chunk + 12);
            view.bits = le16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            view.data = chunk + 8;
            view.bytes = std::min(size, available);
            return haveFormat && view.channels > 0 && (view.bits == 8 || view.bits == 16);
        }
        if (size > available)
            return false;
        pos += 8 + size + (size & 1);
    }
    return false;
}

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};

class AlsaSoundPlayer final : public SoundPlayer {
public:
    AlsaSoundPlayer() { snd_lib_error_set_handler(silentAlsaErrors); }

    void playWave(const std::vector<uint8_t>& wave) override
    {
        WaveView view;
        if (!parseWave(wave, view))
            return;
        snd_pcm_t* raw = nullptr;
        if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
            return;
        std::unique_ptr<snd_pcm_t, PcmCloser> pcm(raw);
        const snd_pcm_format_t format = view.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
        if (snd_pcm_set_params(pcm.get(), format, SND_PCM_ACCESS_RW_INTERLEAVED, view.channels, view.rate, 1, 100000)
            < 0)
            return;
        const size_t frameBytes = view.channels * view.bits / 8;
        snd_pcm_uframes_t left = view.bytes / frameBytes;
        const uint8_t* at = view.data;
        while (left > 0) {
            snd_pcm_sframes_t written = snd_pcm_writei(pcm.get(), at, left);
            if (written < 0) {
                if (snd_pcm_recover(pcm.get(), static_cast<int>(written), 1) < 0)
                    return;
                continue;
            }
            left -= static_cast<snd_pcm_uframes_t>(written);
            at += static_cast<size_t>(written) * frameBytes;
        }
        snd_pcm_drain(pcm.get());
    }
};

} // namespace

std::unique_ptr<SoundPlayer> createAlsaSoundPlayer() { return std::make_unique<AlsaSoundPlayer>(); }

} // namespace gestalo::platform

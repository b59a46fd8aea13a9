#pragma once

#include "platform/sound_player.h"

#include <memory>

namespace gestalo::platform {

// Plays 8-bit mono PCM WAVE images on the ALSA "default" device, blocking
// until the last sample has been played.
std::unique_ptr<SoundPlayer> createAlsaSoundPlayer();

} // namespace gestalo::platform

#pragma once
// Decodes a whole sound file (anything FFmpeg reads: mp3, m4a/AAC, ogg, wav, ...) into
// interleaved signed 16-bit PCM at the rate and channel count the sound device runs at.
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

struct DecodedSound {
    std::vector<int16_t> samples;  // interleaved, `channels` per frame
    int rate = 0;
    int channels = 0;
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// On failure returns false and says why in `error` (the file name is the caller's to add).
// A file that decodes to no sound at all counts as a failure.
bool decodeSound(const std::string& path, int rate, int channels, DecodedSound& out, std::string& error);

// What decodeSound would say of the file, found by decoding only until the first sound
// comes out (a file too long to play is known by its stated duration): false with the
// same reason in `error`. For players that play nothing but must refuse what the
// sounding one refuses.
bool probeSound(const std::string& path, std::string& error);

}  // namespace tw

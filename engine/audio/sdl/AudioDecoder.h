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

}  // namespace tw

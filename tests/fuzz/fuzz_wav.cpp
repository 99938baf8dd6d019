// WAV files as the waveform output reads them: any bytes are either refused
// with a reason or give a whole number of frames within the reader's limits,
// and what was read writes and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/sound.h"

using namespace kardeno;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TWavSound sound;
    std::string error;
    if (!DecodeWav16(bytes, sound, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (sound.Channels < 1 || sound.Channels > 8) std::abort();
    if (sound.SampleRate < 1000 || sound.SampleRate > 384000) std::abort();
    if (sound.Samples.empty() || sound.Samples.size() % static_cast<size_t>(sound.Channels) != 0)
        std::abort();
    if (sound.Samples.size() * 2 > size) std::abort();
    TWavSound back;
    if (!DecodeWav16(EncodeWav16(sound), back) || !(back == sound)) std::abort();
    return 0;
}

/*
 * Chooses the program's sound service, records sound calls for tests, converts 16-bit PCM sound to
 * and from WAV bytes, and drives the console speaker. Callers reach a service through
 * SoundService(), which prefers an installed one and otherwise creates the default on first use.
 * The encoder and the decoder share small little-endian helpers. The speaker looks for a usable
 * console on first use and keeps it open until it is destroyed.
 */
#include "platform/sound.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kardeno {

// ------------------------------------------------------------------ service

namespace {

// Not owned: nothing here deletes it, so the installer must keep the service alive until it
// installs another one or nullptr, which brings the default back.
TSoundService* g_installed = nullptr;

TSoundService& DefaultSoundService() {
    // The environment is read once, at the first call that needs the default service; changing
    // KARDENO_TEST afterwards has no effect.
    static std::unique_ptr<TSoundService> service = []() -> std::unique_ptr<TSoundService> {
        const char* test = std::getenv("KARDENO_TEST");
        if (test && std::strcmp(test, "1") == 0) return std::make_unique<TRecordingSoundService>();
        return CreateSystemSoundService();
    }();
    return *service;
}

std::string Hex2(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", v & 0xFF);
    return text;
}

} // namespace

TSoundService& SoundService() {
    return g_installed ? *g_installed : DefaultSoundService();
}

void SetSoundService(TSoundService* service) {
    g_installed = service;
}

// ------------------------------------------------------------------ recording

void TRecordingSoundService::Clear() {
    // Only the records are emptied. The device lists and the refused MIDI devices stay as the test
    // set them up.
    Log.clear();
    WavePlays.clear();
    WaveStops = 0;
    MidiOpened.clear();
    Midi.clear();
    SpeakerTones.clear();
}

// The call is recorded before the device is checked, so failed attempts show up too. With two wave
// devices, 0 and 1 succeed and -1 or 2 fail.
bool TRecordingSoundService::PlayWaveLooping(int device, const std::string& fileName) {
    Log.push_back("wave " + std::to_string(device) + " " + fileName);
    WavePlays.push_back(fileName);
    return device >= 0 && device < static_cast<int>(WaveDevices.size());
}

void TRecordingSoundService::StopWave() {
    Log.push_back("wave stop");
    ++WaveStops;
}

uintptr_t TRecordingSoundService::OpenMidiOutput(int device) {
    Log.push_back("midi open " + std::to_string(device));
    MidiOpened.push_back(device);
    if (device < 0 || device >= static_cast<int>(MidiDevices.size())) return 0;
    for (int refused : RefusedMidi)
        if (refused == device) return 0;
    // One is added because 0 means failure: device 0 gets handle 1.
    return static_cast<uintptr_t>(device) + 1;
}

void TRecordingSoundService::CloseMidiOutput(uintptr_t handle) {
    Log.push_back("midi close " + std::to_string(handle));
}

bool TRecordingSoundService::MidiShortMessage(uintptr_t handle, uint32_t message) {
    // The message is packed with the status in the lowest byte. 0x007F3C90 splits into status
    // 0x90, data 0x3C and 0x7F, and is logged as "midi 90 60 127".
    const TMidiMessage m{handle, static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8),
                         static_cast<uint8_t>(message >> 16)};
    Log.push_back("midi " + Hex2(m.Status) + " " + std::to_string(m.Data1) + " " +
                  std::to_string(m.Data2));
    Midi.push_back(m);
    return handle != 0;
}

void TRecordingSoundService::SpeakerTone(uint32_t divisor) {
    Log.push_back("speaker " + std::to_string(divisor));
    SpeakerTones.push_back(divisor);
}

// ------------------------------------------------------------------ WAV files

namespace {

// Writes the low byte first by shifting, so the result does not depend on the byte order of the
// machine.
void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
uint32_t Get16(std::string_view b, size_t at) {
    // Each byte goes through uint8_t first; a signed char such as 0xFF would otherwise widen to -1
    // and set all the upper bits. The caller must make sure that both bytes exist.
    return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1]))
                                             << 8;
}
uint32_t Get32(std::string_view b, size_t at) {
    return Get16(b, at) | Get16(b, at + 2) << 16;
}

// Returns false so that a caller can report the reason and fail in one statement. The error
// pointer may be null.
bool Refuse(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

} // namespace

std::string EncodeWav16(const TWavSound& sound) {
    const uint32_t dataBytes = static_cast<uint32_t>(sound.Samples.size() * 2);
    const uint32_t blockAlign = static_cast<uint32_t>(sound.Channels) * 2;
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF length leaves out its own first 8 bytes: the header is 44 bytes, so 44 - 8 = 36
    // plus the samples. Four samples take 8 bytes, which gives 44 here and a file of 52 bytes.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(sound.Channels));
    Put32(out, static_cast<uint32_t>(sound.SampleRate));
    // Bytes per second: stereo at 44100 has a block of 4 bytes and gives 176400.
    Put32(out, static_cast<uint32_t>(sound.SampleRate) * blockAlign);
    Put16(out, blockAlign);
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (int16_t s : sound.Samples)
        Put16(out, static_cast<uint16_t>(s));
    return out;
}

// Walks the chunks until it meets the samples, skipping ids it does not know. The sound is written
// only after every check has passed, so a refused file leaves it unchanged. The length stored in
// the RIFF header is not compared with the real size.
bool DecodeWav16(std::string_view bytes, TWavSound& sound, std::string* error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return Refuse(error, "not a RIFF WAVE file");
    bool haveFormat = false;
    int channels = 0;
    uint32_t rate = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(at, 4);
        // Held in 64 bits so that adding the body offset and the padding byte below cannot wrap
        // around, even for a length of 0xFFFFFFFF.
        const uint64_t length = Get32(bytes, at + 4);
        const size_t body = at + 8;
        const size_t available = bytes.size() - body;
        if (id == "fmt ") {
            // Both the stated length and the bytes really present must cover the fields, or the
            // reads below would run past the end.
            if (length < 16 || available < 16) return Refuse(error, "short format chunk");
            uint32_t format = Get16(bytes, body);
            channels = static_cast<int>(Get16(bytes, body + 2));
            rate = Get32(bytes, body + 4);
            const uint32_t blockAlign = Get16(bytes, body + 12);
            const uint32_t bits = Get16(bytes, body + 14);
            if (format == 0xFFFE) {
                // The extensible format: the subformat GUID starts with the
                // format code.
                if (length < 40 || available < 40) return Refuse(error, "short format chunk");
                format = Get16(bytes, body + 24);
            }
            if (format != 1) return Refuse(error, "not PCM");
            if (bits != 16) return Refuse(error, "not 16-bit samples");
            if (channels < 1 || channels > 8) return Refuse(error, "unsupported channel count");
            if (rate < 1000 || rate > 384000) return Refuse(error, "unsupported sample rate");
            if (blockAlign != static_cast<uint32_t>(channels) * 2)
                return Refuse(error, "inconsistent block size");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return Refuse(error, "data before format");
            const size_t frameBytes = static_cast<size_t>(channels) * 2;
            // A data chunk that claims more than the file holds is cut to what is there, so a
            // truncated recording still loads.
            size_t taken = length < available ? static_cast<size_t>(length) : available;
            // Drops an incomplete last frame so that the channels stay paired: 10 bytes of stereo
            // become 8, which is 4 samples.
            taken -= taken % frameBytes;
            if (taken == 0) return Refuse(error, "no samples");
            sound.Channels = channels;
            sound.SampleRate = static_cast<int>(rate);
            sound.Samples.resize(taken / 2);
            for (size_t i = 0; i < sound.Samples.size(); ++i)
                sound.Samples[i] = static_cast<int16_t>(Get16(bytes, body + 2 * i));
            return true;
        }
        // Chunks are padded to an even length.
        const uint64_t next = body + length + (length & 1);
        // The next chunk starts at least 8 bytes further on, even when this one is empty, so the
        // loop always ends.
        if (next > bytes.size()) break;
        at = static_cast<size_t>(next);
    }
    return Refuse(error, haveFormat ? "no data chunk" : "no format chunk");
}

// Makes exactly one second of a mono sine. A whole number of hertz fits a whole number of periods
// into it, so the end joins the start without a jump when the sound is looped. The peak is 16384,
// half of the 16-bit range.
TWavSound ToneSound(int frequency, int sampleRate) {
    TWavSound sound;
    sound.Channels = 1;
    sound.SampleRate = sampleRate;
    sound.Samples.resize(static_cast<size_t>(sampleRate));
    constexpr double pi = 3.14159265358979323846;
    for (int i = 0; i < sampleRate; ++i) {
        // Phase from the product modulo the rate keeps the periods exact.
        const int64_t phase = static_cast<int64_t>(i) * frequency % sampleRate;
        const double v = std::sin(2 * pi * static_cast<double>(phase) / sampleRate);
        sound.Samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(v * 16384));
    }
    return sound;
}

// ------------------------------------------------------------ console speaker

TConsoleSpeaker::~TConsoleSpeaker() {
    if (FFd < 0) return;
    // A tone keeps sounding until it is told to stop, so it is switched off while the descriptor
    // is still open.
    ioctl(FFd, KIOCSOUND, 0);
    close(FFd);
}

void TConsoleSpeaker::Probe() {
    if (FProbed) return;
    // Set before the search, so a failed search is remembered as well and not repeated at each
    // tone.
    FProbed = true;
    // The controlling terminal counts only when it is a virtual console:
    // a pseudo-terminal refuses KIOCSOUND.
    for (const char* path : {"/dev/tty", "/dev/tty0", "/dev/console"}) {
        // O_NOCTTY keeps the console from becoming the controlling terminal, O_NONBLOCK keeps the
        // open from waiting, and O_CLOEXEC keeps the descriptor out of started programs.
        const int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // A divisor of 0 means silence, so the test makes no sound.
        if (ioctl(fd, KIOCSOUND, 0) == 0) {
            FFd = fd;
            return;
        }
        close(fd);
    }
}

bool TConsoleSpeaker::Available() {
    Probe();
    return FFd >= 0;
}

void TConsoleSpeaker::Tone(uint32_t divisor) {
    if (!Available()) return;
    // The kernel takes the period in ticks of a 1193180 Hz clock: 2712 gives about 440 Hz, and 0
    // stops the tone. Only 16 bits count, so higher ones are masked off.
    ioctl(FFd, KIOCSOUND, static_cast<unsigned long>(divisor & 0xFFFF));
}

} // namespace kardeno

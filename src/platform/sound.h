// The sound service: waveform outputs that loop a WAV file, MIDI outputs
// that take short messages, and the PC speaker's tone.
//
// One process-wide service, SoundService(), stands between the program and
// its backend:
//   - the system service (CreateSystemSoundService): ALSA playback devices
//     and sequencer ports, and the speaker through KIOCSOUND on a virtual
//     console the user may open;
//   - TRecordingSoundService, silent, records every call; it is the default
//     when the environment holds KARDENO_TEST=1 (every CTest run).
//
// Waveform playback runs on the backend's own playback thread, the only
// thread the sound service starts; it owns a copy of the samples and holds
// no program state. A new play replaces the loop; StopWave ends it. Every
// other call is made from the GUI thread and returns at once.
//
// MIDI short messages are packed as the usual 32-bit word: status in bits
// 0-7, first data byte in bits 8-15, second in bits 16-23.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// A waveform output device. SynchronousOnly: it cannot play while the caller
// goes on (no device of the system service is).
struct TWaveOutputInfo {
    std::string Name;
    bool SynchronousOnly = false;
    bool operator==(const TWaveOutputInfo&) const = default;
};

// A MIDI output device and its technology code: kMidiPort for a hardware
// port, kMidiSoftwareSynth for everything else the system service lists;
// tests also use the other codes (5 the mapper, 2 a synthesizer).
struct TMidiOutputInfo {
    std::string Name;
    int Technology = 0;
    bool operator==(const TMidiOutputInfo&) const = default;
};
inline constexpr int kMidiPort = 1;
inline constexpr int kMidiSynth = 2;
inline constexpr int kMidiMapper = 5;
inline constexpr int kMidiSoftwareSynth = 7;

// The speaker's clock: a tone of f Hz has the divisor kSpeakerClock / f.
inline constexpr uint32_t kSpeakerClock = 1193180;

class TSoundService {
public:
    virtual ~TSoundService() = default;

    // ------------------------------------------------------------ waveform
    virtual std::vector<TWaveOutputInfo> WaveOutputs() = 0;
    // Loops the 16-bit PCM WAV file on output device (an index into
    // WaveOutputs) until StopWave or the next play, and returns at once;
    // false (and silence) when the file or the device fails.
    virtual bool PlayWaveLooping(int device, const std::string& fileName) = 0;
    virtual void StopWave() = 0;

    // ------------------------------------------------------------ MIDI
    virtual std::vector<TMidiOutputInfo> MidiOutputs() = 0;
    // Opens output device (an index into MidiOutputs); 0 when it fails.
    virtual uintptr_t OpenMidiOutput(int device) = 0;
    virtual void CloseMidiOutput(uintptr_t handle) = 0;
    // A note-on (0x9n), note-off (0x8n) or program change (0xCn); false for
    // any other status or a handle that is not open.
    virtual bool MidiShortMessage(uintptr_t handle, uint32_t message) = 0;

    // ------------------------------------------------------------ speaker
    virtual bool SpeakerAvailable() = 0;
    // Sounds the speaker at kSpeakerClock / divisor Hz; 0 silences it.
    virtual void SpeakerTone(uint32_t divisor) = 0;
};

// The service in use: the recording one under KARDENO_TEST=1, else the
// system one, unless a test or the program installed another.
TSoundService& SoundService();
// Installs service (not owned); nullptr restores the default.
void SetSoundService(TSoundService* service);

// ALSA and the console speaker (sound_alsa.cpp).
std::unique_ptr<TSoundService> CreateSystemSoundService();

// Records every call and answers from the lists below; silent.
class TRecordingSoundService : public TSoundService {
public:
    struct TMidiMessage {
        uintptr_t Handle = 0;
        uint8_t Status = 0, Data1 = 0, Data2 = 0;
        bool operator==(const TMidiMessage&) const = default;
    };

    // Answers.
    std::vector<TWaveOutputInfo> WaveDevices;
    std::vector<TMidiOutputInfo> MidiDevices;
    std::vector<int> RefusedMidi; // devices whose open fails
    bool bSpeaker = false;

    // What was asked, in order ("wave <device> <file>", "wave stop",
    // "midi open <device>", "midi close <handle>", "midi <status> <d1> <d2>",
    // "speaker <divisor>").
    std::vector<std::string> Log;
    std::vector<std::string> WavePlays; // file names
    int WaveStops = 0;
    std::vector<int> MidiOpened;        // devices
    std::vector<TMidiMessage> Midi;     // every short message, handle 0 too
    std::vector<uint32_t> SpeakerTones; // divisors

    void Clear();

    std::vector<TWaveOutputInfo> WaveOutputs() override { return WaveDevices; }
    bool PlayWaveLooping(int device, const std::string& fileName) override;
    void StopWave() override;
    std::vector<TMidiOutputInfo> MidiOutputs() override { return MidiDevices; }
    uintptr_t OpenMidiOutput(int device) override;
    void CloseMidiOutput(uintptr_t handle) override;
    bool MidiShortMessage(uintptr_t handle, uint32_t message) override;
    bool SpeakerAvailable() override { return bSpeaker; }
    void SpeakerTone(uint32_t divisor) override;
};

// ------------------------------------------------------------------ WAV files

// 16-bit PCM: interleaved samples of Channels channels.
struct TWavSound {
    int Channels = 1;
    int SampleRate = 44100;
    std::vector<int16_t> Samples;
    bool operator==(const TWavSound&) const = default;
};

// A RIFF WAVE file of the sound ("fmt " format 1, then "data").
std::string EncodeWav16(const TWavSound& sound);
// Reads a RIFF WAVE file of 16-bit PCM (format 1, or the extensible format
// with the PCM subformat), 1 to 8 channels at 1,000 to 384,000 Hz; other
// chunks are skipped, a data chunk longer than the file is cut at the last
// whole frame. Anything else is refused with a reason in error; so is a file
// without a whole frame.
bool DecodeWav16(std::string_view bytes, TWavSound& sound, std::string* error = nullptr);
// A mono sine of frequency Hz at sampleRate, half of full scale, lasting one
// second: a whole number of periods for every whole frequency, so that it
// loops without a seam.
TWavSound ToneSound(int frequency, int sampleRate = 44100);

// ------------------------------------------------------------ console speaker

// The speaker through KIOCSOUND: on the controlling terminal when it is a
// virtual console, else on /dev/tty0 or /dev/console, whichever the user may
// open and accepts KIOCSOUND 0. The console is looked for once.
class TConsoleSpeaker {
public:
    TConsoleSpeaker() = default;
    // Silences the speaker and closes the console.
    ~TConsoleSpeaker();
    TConsoleSpeaker(const TConsoleSpeaker&) = delete;
    TConsoleSpeaker& operator=(const TConsoleSpeaker&) = delete;

    bool Available();
    void Tone(uint32_t divisor);

private:
    void Probe();
    bool FProbed = false;
    int FFd = -1;
};

} // namespace kardeno

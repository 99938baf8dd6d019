// The sound service: the recording fake as the default under CTest, the WAV
// reader and writer, the seamless tones, and the system service on a
// machine that may have no sound device at all.
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kardeno {
namespace {

// Low byte first, and bits above the sixteenth are dropped: 44100 is 0xAC44 and gives 44 AC.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 44100 gives 44 AC 00 00.
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// The size field holds the body length without the pad byte: "abc" is stored with size 3 but takes
// four bytes, which keeps the next chunk on an even offset.
std::string Chunk(const std::string& id, const std::string& body) {
    std::string s = id;
    Put32(s, static_cast<uint32_t>(body.size()));
    s += body;
    if (body.size() % 2) s += '\0';
    return s;
}
// A format chunk body: format, channels, rate, block align, bits.
std::string Format(uint32_t format, uint32_t channels, uint32_t rate, uint32_t align,
                   uint32_t bits) {
    std::string s;
    Put16(s, format);
    Put16(s, channels);
    Put32(s, rate);
    // Bytes per second: 44100 Hz with 2-byte frames gives 88200.
    Put32(s, rate * align);
    Put16(s, align);
    Put16(s, bits);
    return s;
}
std::string Riff(const std::string& chunks) {
    std::string s = "RIFF";
    // The size counts "WAVE" and the chunks but not the eight bytes before them, so an empty list
    // gives 4.
    Put32(s, static_cast<uint32_t>(4 + chunks.size()));
    return s + "WAVE" + chunks;
}
// Negative values keep their two's complement bits: -1 becomes FF FF.
std::string Samples(std::initializer_list<int16_t> v) {
    std::string s;
    for (int16_t x : v)
        Put16(s, static_cast<uint16_t>(x));
    return s;
}

TEST(SoundService, UnderCTestTheDefaultIsTheSilentRecorder) {
    ASSERT_NE(dynamic_cast<TRecordingSoundService*>(&SoundService()), nullptr);
    TRecordingSoundService mine;
    SetSoundService(&mine);
    EXPECT_EQ(&SoundService(), &mine);
    // mine is a local object, so it has to be taken out of service before the test ends.
    SetSoundService(nullptr);
    EXPECT_NE(&SoundService(), &mine);
}

TEST(SoundService, RecorderAnswersFromItsListsAndLogsInOrder) {
    TRecordingSoundService s;
    s.MidiDevices = {{"Mapper", kMidiMapper}, {"Port", kMidiPort}};
    // Device 0 is listed but set to refuse, which is a different failure from index 2, which is
    // not listed at all.
    s.RefusedMidi = {0};
    EXPECT_EQ(s.OpenMidiOutput(0), 0u);
    const uintptr_t h = s.OpenMidiOutput(1);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(s.OpenMidiOutput(2), 0u); // no such device
    EXPECT_TRUE(s.MidiShortMessage(h, 0x7F2B91));
    // Handle 0 is what a failed open returns. The message fails but is still logged, hence the two
    // equal MIDI lines below.
    EXPECT_FALSE(s.MidiShortMessage(0, 0x7F2B91));
    EXPECT_FALSE(s.PlayWaveLooping(0, "/x/1KHZ.WAV")); // no wave device listed
    s.StopWave();
    s.SpeakerTone(239);
    // The status sits in the low byte: 0x7F2B91 splits into 0x91, 0x2B = 43 and 0x7F = 127.
    EXPECT_EQ(s.Midi.front(), (TRecordingSoundService::TMidiMessage{h, 0x91, 43, 127}));
    // Refused calls are in the log too, so it shows what was asked for and not what succeeded.
    EXPECT_EQ(s.Log, (std::vector<std::string>{"midi open 0", "midi open 1", "midi open 2",
                                               "midi 91 43 127", "midi 91 43 127",
                                               "wave 0 /x/1KHZ.WAV", "wave stop", "speaker 239"}));
}

TEST(WavFiles, EncodedSoundsReadBackTheSame) {
    // Three stereo frames that include both ends of the 16-bit range, where a sign or clipping
    // mistake would show.
    TWavSound stereo{2, 8000, {1, -1, 32767, -32768, 0, 5}};
    for (const TWavSound& s : {stereo, ToneSound(1000, 8000)}) {
        TWavSound back;
        ASSERT_TRUE(DecodeWav16(EncodeWav16(s), back));
        EXPECT_EQ(back, s);
    }
    // 44-byte header, then the samples little-endian.
    const std::string bytes = EncodeWav16(stereo);
    // Six samples of two bytes make the 12.
    EXPECT_EQ(bytes.size(), 44u + 12u);
    EXPECT_EQ(bytes.substr(44, 4), Samples({1, -1}));
}

TEST(WavFiles, ReaderTakesWhatIsSoundAndRefusesTheRest) {
    const std::string mono = Format(1, 1, 44100, 2, 16);
    // 0xFFFE says that the real coding stands in the subformat at the end of the chunk.
    std::string extensible = Format(0xFFFE, 1, 44100, 2, 16);
    // The 22 bytes are the valid bits (2), the channel mask (4) and the subformat (16).
    Put16(extensible, 22); // extra size
    Put16(extensible, 16); // valid bits
    Put32(extensible, 4);  // channel mask
    Put16(extensible, 1);  // subformat: PCM ...
    // Fills up the 16-byte subformat. The case that uses it expects success, so the reader must
    // not insist on particular values here.
    extensible += std::string(14, '\x01');
    struct Case {
        const char* what;
        // A size field written as a literal needs its length given, as in
        // std::string("\x10\0\0\0", 4); otherwise the string would end at the first zero byte.
        std::string bytes;
        bool ok;
        // Counts values over all channels, not frames. The stereo case claims 16 data bytes but
        // has 6; one whole 4-byte frame fits, so 2 samples remain.
        size_t samples;
    } const cases[] = {
        {"plain mono", Riff(Chunk("fmt ", mono) + Chunk("data", Samples({1, 2, 3}))), true, 3},
        {"odd chunk before the format is skipped with its pad byte",
         Riff(Chunk("LIST", "abc") + Chunk("fmt ", mono) + Chunk("data", Samples({7}))), true, 1},
        {"extensible PCM", Riff(Chunk("fmt ", extensible) + Chunk("data", Samples({1}))), true, 1},
        {"data longer than the file is cut at the last whole frame",
         Riff(Chunk("fmt ", Format(1, 2, 8000, 4, 16))) + "data" + std::string("\x10\0\0\0", 4) +
             Samples({1, 2, 3}),
         true, 2},
        {"not RIFF", "RIFX" + Riff("").substr(4), false, 0},
        {"8-bit samples", Riff(Chunk("fmt ", Format(1, 1, 8000, 1, 8)) + Chunk("data", "ab")),
         false, 0},
        {"float samples", Riff(Chunk("fmt ", Format(3, 1, 8000, 4, 32)) + Chunk("data", "abcd")),
         false, 0},
        {"block size that does not fit the channels",
         Riff(Chunk("fmt ", Format(1, 2, 8000, 2, 16)) + Chunk("data", "abcd")), false, 0},
        {"nine channels", Riff(Chunk("fmt ", Format(1, 9, 8000, 18, 16)) + Chunk("data", "ab")),
         false, 0},
        {"no sample rate", Riff(Chunk("fmt ", Format(1, 1, 0, 2, 16)) + Chunk("data", "ab")), false,
         0},
        {"data before the format", Riff(Chunk("data", Samples({1})) + Chunk("fmt ", mono)), false,
         0},
        {"no data chunk", Riff(Chunk("fmt ", mono)), false, 0},
        {"no whole frame", Riff(Chunk("fmt ", mono) + Chunk("data", "a")), false, 0},
        {"short format chunk", Riff(Chunk("fmt ", mono.substr(0, 10))), false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        TWavSound sound;
        std::string error;
        EXPECT_EQ(DecodeWav16(c.bytes, sound, &error), c.ok) << c.what;
        // A refusal also has to leave a message in error.
        if (c.ok)
            EXPECT_EQ(sound.Samples.size(), c.samples) << c.what;
        else
            EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(WavFiles, ToneFilesLoopWithoutASeam) {
    // One second holds a whole number of periods for any whole frequency, which is what lets the
    // end meet the start.
    for (int f : {100, 200, 500, 1000, 2000, 5000, 10000}) {
        const TWavSound s = ToneSound(f);
        ASSERT_EQ(s.Samples.size(), 44100u) << f;
        EXPECT_EQ(s.Channels, 1);
        EXPECT_EQ(s.SampleRate, 44100);
        // The last sample leads into the first as sample 0 leads into 1: one
        // step of the sine before phase 0.
        EXPECT_EQ(s.Samples.front(), 0) << f;
        // Sample 44099 lies one step before phase 0, and sin(-x) = -sin(x), so it mirrors sample
        // 1.
        EXPECT_EQ(s.Samples.back(), -s.Samples[1]) << f;
        // Sample 11 of a sine with amplitude 16384. At 1000 Hz the phase is about 1.567, close to
        // a quarter turn, so the value is near the full 16384; the tolerance of 1 leaves room for
        // rounding.
        const double peak = 16384 * std::sin(2 * 3.14159265358979 * f / 44100.0 * 11);
        EXPECT_NEAR(s.Samples[11], peak, 1) << f;
    }
}

TEST(SystemSound, FailsQuietlyWithoutDevicesOrWithBadFiles) {
    const std::unique_ptr<TSoundService> s = CreateSystemSoundService();
    // May be empty, in which case the loop below checks nothing.
    const auto waves = s->WaveOutputs();
    for (const TWaveOutputInfo& w : waves) {
        EXPECT_FALSE(w.Name.empty());
        EXPECT_FALSE(w.SynchronousOnly);
    }
    for (const TMidiOutputInfo& m : s->MidiOutputs())
        EXPECT_TRUE(m.Technology == kMidiPort || m.Technology == kMidiSoftwareSynth);
    // The index equals the number of devices, one past the last, so it is invalid whatever the
    // machine has.
    EXPECT_FALSE(s->PlayWaveLooping(static_cast<int>(waves.size()), "/nonexistent.wav"));
    // Index 0 may be a real device; then the missing file alone has to make this fail.
    EXPECT_FALSE(s->PlayWaveLooping(0, "/nonexistent.wav"));
    EXPECT_EQ(s->OpenMidiOutput(-1), 0u);
    // No open call returned this handle. Here it must be refused, and in the close below it must
    // do no harm.
    EXPECT_FALSE(s->MidiShortMessage(12345, 0x7F2B90));
    s->StopWave();
    s->CloseMidiOutput(12345);
}

} // namespace
} // namespace kardeno

// The voltmeter's alarm tones on the recording sound service: the speaker
// through the speaker-port model, the tone files, the MIDI notes per display,
// the detection of the devices at creation and the sound settings command.
#include "core/fake_services.h"
#include "core/global.h"
#include "core/langdef.h"
#include "instruments/voltmeter/portio.h"
#include "instruments/voltmeter/soundset.h"
#include "instruments/voltmeter/subvolt.h"
#include "instruments/voltmeter/voltmeter.h"
#include "instruments/voltmeter/volttones.h"
#include "platform/sound.h"
#include "platform/support_later.h"
#include "platform/sysutils.h"
#include "voltwindow_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace kardeno::test {
namespace {

using TMidi = TRecordingSoundService::TMidiMessage;

// Answers a text request with its own offset, "a40199" for application text 40199 and "m12363" for
// menu text 12363. An expected string in a test therefore names the text that was asked for,
// whatever the language.
class ToneTexts : public TTestTextSource {
public:
    std::string AppText(int32_t offset) const override { return "a" + std::to_string(offset); }
    std::string MenuText(int32_t offset) const override { return "m" + std::to_string(offset); }
};

// One access as the speaker-port model reports it: 'W' for a write, 'R' for a read, where Value is
// the byte the read returned. The defaulted comparison lets a test compare a whole run of
// accesses, order included.
struct TPortAccess {
    char Kind;
    uint16_t Port;
    uint8_t Value;
    bool operator==(const TPortAccess&) const = default;
};

// Puts the recording service and the port hook in place before a test makes its window, because
// the window looks for its wave and MIDI devices while it is being created. A test must therefore
// set the Sound fields that describe the devices before it calls Make.
class VoltTones : public VoltWindowFixture<TVoltMeter> {
protected:
    // Texts is a member and so is constructed after the base class. The base constructor may keep
    // hold of it but must not ask it for a text yet.
    VoltTones() : VoltWindowFixture(Texts) {}
    void SetUp() override {
        VoltWindowFixture::SetUp();
        SetSoundService(&Sound);
        ResetSpeakerPorts();
        // The hook captures this, so TearDown has to take it off before the fixture goes away.
        SpeakerPorts().OnAccess = [this](char kind, uint16_t port, uint8_t value) {
            Ports.push_back({kind, port, value});
        };
        Dir = TempDir + "/program/";
        ForceDirectories(Dir);
        // The directory is stored with its trailing slash, since names are simply appended to it:
        // the expected wave paths are Dir + "5KHZ.WAV".
        Services->sProgramDir = Dir;
    }
    void TearDown() override {
        // The hook goes first, so neither the reset nor the work of the base's TearDown is added
        // to Ports. The sound service goes last, so that whatever the base does to the window can
        // still reach Sound.
        SpeakerPorts().OnAccess = nullptr;
        ResetSpeakerPorts();
        VoltWindowFixture::TearDown();
        SetSoundService(nullptr);
    }
    // The seven tone files in upper case, but for the one left out.
    void PutToneFiles(const std::string& leftOut = "") {
        // leftOut is compared exactly, so it must be spelled as in ToneFileNames, for example
        // "5KHZ.WAV". Four bytes of content will do, because the recording service notes the path
        // of a play.
        for (const char* name : ToneFileNames)
            if (leftOut != name) std::ofstream(Dir + name) << "RIFF";
    }
    // The window on device 2 (MIDI) with a port to play on.
    TVoltMeter& MakeOnMidi() {
        // The port must be listed before Make, as creation detects and opens the MIDI device.
        // Clear then drops the record of that opening, which leaves a test with the messages it
        // causes itself.
        Sound.MidiDevices = {{"Port", kMidiPort}};
        TVoltMeter& w = Make();
        w.Analysis.bySoundDevice = 2;
        Sound.Clear();
        return w;
    }
    // Runs the sound command; act works on the open dialog, then OK (true)
    // or Cancel (false) closes it.
    void RunSoundCommand(TVoltMeter& w, std::function<bool(TSoundSettingsDialog&)> act) {
        // The work is queued before the command starts, because the command does not return until
        // its dialog closes. For the same reason the queued call may refer to w.
        Later([&w, act] {
            TSoundSettingsDialog* dlg = nullptr;
            // The open dialog is found among the window's own components, so this relies on the
            // command creating it with the window as owner.
            for (int i = 0; i < w.ComponentCount(); ++i)
                if (auto* d = dynamic_cast<TSoundSettingsDialog*>(w.Components(i))) dlg = d;
            ASSERT_NE(dlg, nullptr);
            dlg->SetModalResult(act(*dlg) ? mrOk : mrCancel);
        });
        VoltSoundSettings(&w);
    }
    static std::vector<std::string> ItemsOf(TComboBox* box) {
        std::vector<std::string> items;
        for (int i = 0; i < box->Items()->Count(); ++i)
            items.push_back(box->Items()->Strings(i));
        return items;
    }

    ToneTexts Texts;
    TRecordingSoundService Sound;
    // Port accesses in the order they happened. Tests clear it right before the step they check,
    // so that accesses of earlier steps do not count.
    std::vector<TPortAccess> Ports;
    std::string Dir;
};

// ------------------------------------------------------------ speaker

TEST_F(VoltTones, SpeakerToneProgramsTheTimerOnceAndGatesTheSpeaker) {
    Sound.bSpeaker = true;
    TVoltMeter& w = Make();
    w.Analysis.bySoundDevice = 0;
    Ports.clear();
    // The divisor for 5000 Hz is 239, sent as low byte 239 and high byte 0 after the control word.
    // Port 0x61 is then read and written back with its two lowest bits set, 0 becoming 3, which
    // lets the tone through.
    w.StartTone(1, 1, 5000);
    EXPECT_EQ(
        Ports,
        (std::vector<TPortAccess>{
            {'W', 0x43, 0xB6}, {'W', 0x42, 239}, {'W', 0x42, 0}, {'R', 0x61, 0}, {'W', 0x61, 3}}));
    EXPECT_EQ(Sound.SpeakerTones, std::vector<uint32_t>{239});
    EXPECT_TRUE(w.bTonePlaying);

    // While the tone plays the control word is not written again.
    Ports.clear();
    // This start comes from another display without a stop in between. It makes four accesses: two
    // divisor bytes, then the read and the write of port 0x61. 1193 is 4 x 256 + 169, so the low
    // byte sent first is 169.
    w.StartTone(2, 1, 1000);
    ASSERT_EQ(Ports.size(), 4u);
    EXPECT_EQ(Ports[0], (TPortAccess{'W', 0x42, 1193 & 0xFF}));
    EXPECT_EQ(Sound.SpeakerTones.back(), 1193u);

    Ports.clear();
    // Stopping reads port 0x61 and writes it back without its two lowest bits, 3 becoming 0. The
    // divisor stays as it is, and the service is told 0, which stands for silence.
    w.StopTone(2, 1);
    EXPECT_EQ(Ports, (std::vector<TPortAccess>{{'R', 0x61, 3}, {'W', 0x61, 0}}));
    EXPECT_EQ(Sound.SpeakerTones.back(), 0u);
    EXPECT_FALSE(w.bTonePlaying);
}

TEST_F(VoltTones, SpeakerDivisorsOfTheSevenTones) {
    Sound.bSpeaker = true;
    TVoltMeter& w = Make();
    // The divisor is the PC timer's input clock of about 1.19318 MHz divided by the frequency and
    // rounded to the nearest whole number. 2000 Hz gives 596.6 and so 597, while 10000 Hz gives
    // 119.3 and so 119.
    const std::pair<uint16_t, uint32_t> cases[] = {{100, 11932}, {200, 5966}, {500, 2386},
                                                   {1000, 1193}, {2000, 597}, {5000, 239},
                                                   {10000, 119}};
    for (auto [f, divisor] : cases) {
        w.StartTone(1, 2, f);
        EXPECT_EQ(Sound.SpeakerTones.back(), divisor) << f;
    }
}

TEST_F(VoltTones, WithoutASpeakerNoPortIsTouched) {
    TVoltMeter& w = Make(); // bSpeaker false
    // Cleared after Make, so that the check covers the start and the stop alone.
    Ports.clear();
    w.StartTone(1, 1, 1000);
    w.StopTone(1, 1);
    EXPECT_TRUE(Ports.empty());
    EXPECT_TRUE(Sound.SpeakerTones.empty());
    // The flag must stay false when nothing was started. A later start would otherwise take the
    // timer as already programmed and leave out the control word.
    EXPECT_FALSE(w.bTonePlaying);
}

// Runs without the fixture, so it registers its own service and must take it off again before the
// local object goes out of scope.
TEST(SpeakerPorts, ModelLatchesLowThenHighAndRefusesOtherPorts) {
    TRecordingSoundService sound;
    SetSoundService(&sound);
    ResetSpeakerPorts();
    PortIoWrite(0x43, 0xB6);
    PortIoWrite(0x42, 0x34);
    PortIoWrite(0x42, 0x12);
    PortIoWrite(0x61, 0x01); // gate only: silent
    PortIoWrite(0x61, 0x03);
    EXPECT_EQ(PortIoRead(0x61), 0x03);
    PortIoWrite(0x378, 0x03); // the parallel port is no speaker port
    PortIoWrite(0x61, 0x02);
    // One entry per change at port 0x61: the write of 1 opens one gate bit and gives 0, the write
    // of 3 gives the latched 0x1234, and the write of 2 gives 0 again. The write of 3 to port
    // 0x378 adds nothing.
    EXPECT_EQ(sound.SpeakerTones, (std::vector<uint32_t>{0, 0x1234, 0}));
    // In the model 0x61 is the port that reads back. The timer's own ports answer 0xFF just as
    // foreign ports do.
    for (uint16_t port : {0x378, 0x43, 0x42, 0x60})
        EXPECT_EQ(PortIoRead(port), 0xFF) << port;
    // A new control word starts the latch at the low byte again.
    PortIoWrite(0x42, 0x99);
    // The single 0x99 has left the latch waiting for a high byte. Without the restart the
    // following 0x10 would be taken as that high byte and give 0x1099; with it the two bytes give
    // 0x0010.
    PortIoWrite(0x43, 0xB6);
    PortIoWrite(0x42, 0x10);
    PortIoWrite(0x42, 0x00);
    PortIoWrite(0x61, 0x03);
    EXPECT_EQ(sound.SpeakerTones.back(), 0x10u);
    ResetSpeakerPorts();
    SetSoundService(nullptr);
}

// ------------------------------------------------------------ MIDI and WAV

TEST_F(VoltTones, MidiNotesFollowEachDisplaysState) {
    TVoltMeter& w = MakeOnMidi();
    const uintptr_t h = w.hMidiOut;
    ASSERT_NE(h, 0u);
    // Each message is the handle, a status byte and two data bytes. The low half of the status is
    // the display's own channel, (ch - 1) x 3 + d, so display 3,3 gets 9 and display 4,3 gets 12.
    // 0xC0 selects the instrument, 0x90 plays the note, and volume 0 ends it.
    struct Case {
        const char* what;
        int ch, d;
        uint16_t f;
        std::vector<TMidi> sent;
    } const cases[] = {
        {"pass on display 1,1", 1, 1, 1000, {{h, 0xC1, 80, 0}, {h, 0x91, 83, 127}}},
        {"pass to low", 1, 1, 100, {{h, 0x91, 83, 0}, {h, 0xC1, 80, 0}, {h, 0x91, 43, 127}}},
        {"the same note again", 1, 1, 100, {}},
        {"another display sounds at once", 1, 2, 500, {{h, 0xC2, 80, 0}, {h, 0x92, 71, 127}}},
        {"display 3,3 on channel 9", 3, 3, 2000, {{h, 0xC9, 80, 0}, {h, 0x99, 95, 127}}},
        {"display 4,3 on channel 12", 4, 3, 5000, {{h, 0xCC, 80, 0}, {h, 0x9C, 111, 127}}},
        {"10 kHz has no note: the old one stops", 1, 1, 10000, {{h, 0x91, 43, 0}}},
    };
    // The cases build on one another and must keep their order. Note 43, started by the second
    // case, still sounds on display 1,1 in the last one, where 10 kHz ends it without starting
    // another.
    for (const Case& c : cases) {
        Sound.Midi.clear();
        w.StartTone(c.ch, c.d, c.f);
        EXPECT_EQ(Sound.Midi, c.sent) << c.what;
    }
    // ToneSounding holds the note a display is playing, or 0 for silence. This is what lets a
    // repeated start or stop send nothing.
    EXPECT_EQ(w.ToneSounding[1][1], 0);
    EXPECT_EQ(w.ToneSounding[1][2], 71);
    Sound.Midi.clear();
    w.StopTone(1, 2);
    // The second stop finds 0 in ToneSounding, so a single message is expected for the two calls.
    w.StopTone(1, 2);
    EXPECT_EQ(Sound.Midi, (std::vector<TMidi>{{h, 0x92, 71, 0}}));

    // Closing the output ends the notes still sounding first.
    Sound.Log.clear();
    // Displays 3,3 and 4,3 are the ones still sounding, with notes 95 and 111. Their end messages
    // need the open handle, so they have to come before the close.
    w.CloseSoundDevices();
    EXPECT_EQ(Sound.Log, (std::vector<std::string>{"midi 99 95 0", "midi 9C 111 0",
                                                   "midi close " + std::to_string(h)}));
    EXPECT_EQ(w.hMidiOut, 0u);
}

TEST_F(VoltTones, WavToneLoopsItsFileFoundWithoutRegardToCase) {
    PutToneFiles();
    Sound.WaveDevices = {{"Card: PCM", false}};
    TVoltMeter& w = Make();
    ASSERT_EQ(w.nWavDevice, 0);
    w.Analysis.bySoundDevice = 1;
    w.StartTone(1, 1, 5000);
    // A second frequency replaces the file that is playing without a stop between, which is why a
    // single stop is counted at the end.
    w.StartTone(1, 1, 100);
    EXPECT_EQ(Sound.WavePlays, (std::vector<std::string>{Dir + "5KHZ.WAV", Dir + "100HZ.WAV"}));
    w.StopTone(1, 1);
    EXPECT_EQ(Sound.WaveStops, 1);
    // The name is built in lower case, with whole thousands written as kHz, while the files on
    // disk are in upper case. The search must therefore ignore case, and the play must use the
    // name found on disk.
    EXPECT_EQ(ToneFileName(5000), "5khz.wav");
    EXPECT_EQ(ToneFileName(500), "500hz.wav");
}

// A comparator display of channel 1 whose alarm stands over ten records
// (the analysis starts its tone again with every record, its status text
// cleared before each) plays its tone file once; the end of the alarm stops
// it, a new alarm starts it again.
TEST_F(VoltTones, StandingWavAlarmStartsItsToneOnce) {
    PutToneFiles();
    Sound.WaveDevices = {{"Card: PCM", false}};
    TVoltMeter& w = Make();
    ASSERT_EQ(w.nWavDevice, 0);
    TVoltAnalysis& a = w.Analysis;
    a.bySoundDevice = 1;
    a.wLowSound = 500;
    // With no pass tone, a value between the limits is silent, so that the end of the low alarm
    // shows as a stop and not as another play.
    a.wPassSound = 0;
    TVoltDisplaySettings& s = a.DisplaySettings[1][1];
    s.byMeasurement = mkTrueRms;
    s.byDisplayValue = dvWindow;
    s.rLowValue = 1;
    s.rHighValue = 2;
    // Stands for one finished record. The status texts of channel 1 are emptied but the values
    // kept, so the display update cannot tell from the text that the alarm was already there.
    auto record = [&](Extended rms) {
        a.Results[1].RMS = rms;
        for (int d = 1; d <= 3; ++d)
            a.DisplayResult[1][d] = {a.DisplayResult[1][d].Value, "", false};
        w.UpdateDisplayValues();
    };
    // 0.5 lies below the low limit of 1, so all ten updates ask for the 500 Hz tone. Starting the
    // file anew each time would make it stutter.
    for (int i = 0; i < 10; ++i)
        record(0.5); // below the low limit: the low alarm stands
    EXPECT_EQ(Sound.WavePlays, std::vector<std::string>{Dir + "500HZ.WAV"});
    EXPECT_EQ(Sound.WaveStops, 0);
    record(1.5); // inside: pass, no tone
    EXPECT_EQ(Sound.WaveStops, 1);
    for (int i = 0; i < 3; ++i)
        record(0.5);
    // Two plays in total: one for the ten records before the pass and one for the three after it.
    EXPECT_EQ(Sound.WavePlays.size(), 2u);
}

// ------------------------------------------------------------ detection

TEST_F(VoltTones, DetectionPicksAnAsynchronousWavDeviceOnlyWithAllToneFiles) {
    // The flag beside a device name marks a synchronous device, which is passed over. The expected
    // number is the position in the full list, so skipped entries still count: in the fourth case
    // the third entry gives 2. -1 means that no wave output is usable.
    struct Case {
        const char* what;
        std::string leftOut;
        std::vector<TWaveOutputInfo> devices;
        int expected;
    } const cases[] = {
        {"all files, one device", "", {{"Card", false}}, 0},
        {"5KHZ.WAV missing", "5KHZ.WAV", {{"Card", false}}, -1},
        {"only a synchronous device", "", {{"Card", true}}, -1},
        {"an unnamed device is skipped", "", {{"", false}, {"Sync", true}, {"Card", false}}, 2},
        {"no device", "", {}, -1},
    };
    for (const Case& c : cases) {
        // The directory is emptied first, since a file left by the case before would hide the
        // missing one.
        std::filesystem::remove_all(Dir);
        ForceDirectories(Dir);
        PutToneFiles(c.leftOut);
        Sound.WaveDevices = c.devices;
        Make();
        EXPECT_EQ(Window->nWavDevice, c.expected) << c.what;
        Window->Free();
        // The pointer is cleared with the window, so that no freed window is left in the fixture
        // between cases or at its end.
        Window = nullptr;
    }
}

TEST_F(VoltTones, DetectionOpensTheFirstPortOrSynthesizer) {
    // The first named port or synthesizer wins. With none in the list the window still tries
    // device 0, even when there is no device at all. refused lists the device numbers whose
    // opening fails, and the handle then stays 0.
    struct Case {
        const char* what;
        std::vector<TMidiOutputInfo> devices;
        std::vector<int> refused;
        int device;
        bool open;
    } const cases[] = {
        {"mapper, then a port", {{"Mapper", kMidiMapper}, {"Port", kMidiPort}}, {}, 1, true},
        {"software synth, then a synthesizer",
         {{"Soft", kMidiSoftwareSynth}, {"Synth", kMidiSynth}},
         {},
         1,
         true},
        {"an unnamed port is skipped", {{"", kMidiPort}, {"Port", kMidiPort}}, {}, 1, true},
        {"none suitable: device 0", {{"Mapper", kMidiMapper}}, {}, 0, true},
        {"a failed open", {{"Port", kMidiPort}}, {0}, 0, false},
        {"no device at all", {}, {}, 0, false},
    };
    for (const Case& c : cases) {
        Sound.MidiDevices = c.devices;
        Sound.RefusedMidi = c.refused;
        Sound.Clear();
        Make();
        EXPECT_EQ(Window->nMidiDevice, c.device) << c.what;
        EXPECT_EQ(Sound.MidiOpened, std::vector<int>{c.device}) << c.what;
        EXPECT_EQ(Window->hMidiOut != 0, c.open) << c.what;
        // The handle is read before the window goes, because the last check needs it to recognise
        // the closing entry in the log.
        const uintptr_t h = Window->hMidiOut;
        Window->Free();
        Window = nullptr;
        // The window closes what it opened.
        if (c.open) {
            EXPECT_EQ(Sound.Log.back(), "midi close " + std::to_string(h)) << c.what;
        }
    }
}

// ------------------------------------------------------------ sound command

TEST_F(VoltTones, SoundCommandOffersOnlyTheOutputsThatAreThere) {
    struct Case {
        bool speaker, wav, midi, midiRefused;
        std::vector<std::string> offered;
    } const cases[] = {
        // Without any output the list says so (and cannot be opened).
        {false, false, false, false, {"m12363"}},
        {true, false, false, false, {"a40199"}},
        {false, true, true, false, {"a40240", "a40281"}},
        {true, true, true, false, {"a40199", "a40240", "a40281"}},
        {true, false, true, true, {"a40199"}}, // the MIDI port did not open
    };
    for (const Case& c : cases) {
        Sound.bSpeaker = c.speaker;
        Sound.MidiDevices.clear();
        if (c.midi) Sound.MidiDevices = {{"Port", kMidiPort}};
        Sound.RefusedMidi.clear();
        if (c.midiRefused) Sound.RefusedMidi = {0};
        Sound.WaveDevices.clear();
        if (c.wav) {
            // The tone files stay in the directory for the later cases. That does no harm, since a
            // case without wave devices offers no WAV output whatever files exist.
            PutToneFiles();
            Sound.WaveDevices = {{"Card", false}};
        }
        TVoltMeter& w = Make();
        w.Analysis.bySoundDevice = 0;
        std::vector<std::string> offered;
        // -2 is a value the box cannot report, so a dialog check that never ran does not pass for
        // "nothing selected".
        int selected = -2;
        bool choosable = false;
        RunSoundCommand(w, [&](TSoundSettingsDialog& dlg) {
            offered = ItemsOf(dlg.SoundOutputComboBox);
            selected = dlg.SoundOutputComboBox->ItemIndex();
            choosable = dlg.SoundOutputComboBox->Enabled();
            EXPECT_EQ(dlg.Caption(), "a33811");
            EXPECT_EQ(ItemsOf(dlg.HighSoundComboBox).back(), "a40183"); // 40071 + 16 x 7
            return true;
        });
        EXPECT_EQ(offered, c.offered);
        // A MIDI port counts as an output only if it could be opened, as in the last case, where
        // the speaker stands alone.
        const bool none = !c.speaker && !c.wav && !(c.midi && !c.midiRefused);
        EXPECT_EQ(choosable, !none);
        // The speaker is the current output; the notice stands alone.
        EXPECT_EQ(selected, c.speaker || none ? 0 : -1);
        EXPECT_EQ(w.Analysis.bySoundDevice, 0); // nothing chosen: unchanged
        Window->Free();
        Window = nullptr;
    }
}

// The command makes its dialog with the dialog's creation: the font size
// that OnCreate sets is there while it shows.
TEST_F(VoltTones, TheSoundDialogIsMadeWithItsCreation) {
    TVoltMeter& w = Make();
    // Created directly, without the dialog's creation step, to learn the font size it has before
    // OnCreate. If both sizes were equal, the check of the shown size would prove nothing.
    auto* bare = new TSoundSettingsDialog(nullptr);
    const int bareSize = bare->Font()->Size();
    bare->Free();
    int shownSize = 0;
    RunSoundCommand(w, [&](TSoundSettingsDialog& dlg) {
        shownSize = dlg.Font()->Size();
        return false;
    });
    EXPECT_EQ(shownSize, ScaledFontSizes[9]);
    EXPECT_NE(shownSize, bareSize) << "the check must see OnCreate's work";
}

TEST_F(VoltTones, SoundCommandStoresTheFrequencyOfEachPosition) {
    TVoltMeter& w = Make();
    TVoltAnalysis& a = w.Analysis;
    a.wHighSound = 1000;
    a.wLowSound = 200;
    RunSoundCommand(w, [](TSoundSettingsDialog& dlg) {
        // Position 0 is no sound, and positions 1 to 7 are 100, 200, 500, 1000, 2000, 5000 and
        // 10000 Hz. 1000 Hz therefore opens at 4 and 200 Hz at 2.
        EXPECT_EQ(dlg.HighSoundComboBox->ItemIndex(), 4);
        EXPECT_EQ(dlg.LowSoundComboBox->ItemIndex(), 2);
        EXPECT_EQ(dlg.PassSoundComboBox->ItemIndex(), 0);
        dlg.HighSoundComboBox->SetItemIndex(7); // "10 kHz"
        dlg.LowSoundComboBox->SetItemIndex(0);  // no sound
        dlg.PassSoundComboBox->SetItemIndex(3);
        dlg.FailSoundComboBox->SetItemIndex(6);
        return true;
    });
    EXPECT_EQ(a.wHighSound, 10000);
    EXPECT_EQ(a.wLowSound, 0);
    EXPECT_EQ(a.wPassSound, 500);
    EXPECT_EQ(a.wFailSound, 5000);

    // Cancel keeps everything, and the dialog is gone either way.
    RunSoundCommand(w, [](TSoundSettingsDialog& dlg) {
        // Position 1 would store 100 Hz. After Cancel the 10000 Hz from the first run must still
        // be there.
        dlg.HighSoundComboBox->SetItemIndex(1);
        return false;
    });
    EXPECT_EQ(a.wHighSound, 10000);
    for (int i = 0; i < w.ComponentCount(); ++i)
        EXPECT_EQ(dynamic_cast<TSoundSettingsDialog*>(w.Components(i)), nullptr);
}

TEST_F(VoltTones, SoundCommandStopsEveryToneOnlyWhenTheOutputChanges) {
    Sound.bSpeaker = true;
    TVoltMeter& w = MakeOnMidi();
    const uintptr_t h = w.hMidiOut;
    w.StartTone(1, 1, 1000);
    w.StartTone(2, 3, 100);
    Sound.Midi.clear();

    // The same output: the tones keep sounding.
    RunSoundCommand(w, [](TSoundSettingsDialog& dlg) {
        // A position in the list is not the device number: without a WAV output MIDI is device 2
        // but stands at position 1. The command has to translate between the two in both
        // directions.
        EXPECT_EQ(dlg.SoundOutputComboBox->ItemIndex(), 1); // speaker, MIDI
        return true;
    });
    EXPECT_TRUE(Sound.Midi.empty());
    EXPECT_EQ(w.ToneSounding[1][1], 83);

    // Another output: every display's tone stops on the old one first.
    RunSoundCommand(w, [](TSoundSettingsDialog& dlg) {
        dlg.SoundOutputComboBox->SetItemIndex(0);
        return true;
    });
    // Both notes end on the old handle, on channel 1 for display 1,1 and on channel 6 for display
    // 2,3. Once the output number has changed, a stop would go to the speaker and the notes would
    // sound on.
    EXPECT_EQ(Sound.Midi, (std::vector<TMidi>{{h, 0x91, 83, 0}, {h, 0x96, 43, 0}}));
    EXPECT_EQ(w.ToneSounding[2][3], 0);
    EXPECT_EQ(w.Analysis.bySoundDevice, 0);
}

TEST_F(VoltTones, SoundCommandOpensAtTheTonesReadFromAFileAndKeepsThem) {
    TVoltMeter& w = Make();
    const std::string file = TempDir + "/tones.set";
    w.Analysis.wLowSound = 500;
    w.Analysis.wFailSound = 2000;
    SaveVoltmeterSettings(&w, file);
    // Set to 0 between saving and loading, so that the values checked below can come from nowhere
    // but the file.
    w.Analysis.wLowSound = 0;
    w.Analysis.wFailSound = 0;
    LoadVoltmeterSettings(&w, file);
    ASSERT_EQ(w.Analysis.wLowSound, 500);
    RunSoundCommand(w, [](TSoundSettingsDialog& dlg) {
        EXPECT_EQ(dlg.LowSoundComboBox->ItemIndex(), 3);
        EXPECT_EQ(dlg.FailSoundComboBox->ItemIndex(), 5);
        return true;
    });
    EXPECT_EQ(w.Analysis.wLowSound, 500);
    EXPECT_EQ(w.Analysis.wFailSound, 2000);
}

TEST(ToneRules, ChoicePositionsAndNotes) {
    // Position and frequency must be exact inverses, or opening the dialog and pressing OK would
    // change a setting. Unknown input falls back to 0 on both sides: 300 Hz is no choice, and
    // positions -1 and 8 lie outside the list.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(SoundChoicePosition(SoundChoiceFrequency(k)), k);
    EXPECT_EQ(SoundChoicePosition(300), 0);
    EXPECT_EQ(SoundChoiceFrequency(8), 0);
    EXPECT_EQ(SoundChoiceFrequency(-1), 0);
    EXPECT_EQ(ToneMidiNote(300), 0);
    // Frequency 0 means no sound and has to be caught before the division.
    EXPECT_EQ(ToneSpeakerDivisor(0), 0);
}

} // namespace
} // namespace kardeno::test

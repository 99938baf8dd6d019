// The voltmeter's alarm tones on the PC speaker (through the speaker-port
// model), the tone files and MIDI, the detection of the sound devices and
// the sound settings command.
#include "instruments/voltmeter/volttones.h"

#include "core/global.h"
#include "core/services.h"
#include "instruments/voltmeter/portio.h"
#include "instruments/voltmeter/soundset.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"

#include <cmath>

namespace kardeno {

namespace {

// Alarm tones go to one of three outputs picked by Analysis.bySoundDevice: 0 the speaker, 1 a
// looping tone file, 2 MIDI. The first two share a single voice, tracked by bTonePlaying and
// wToneFrequency, while MIDI keeps one note per display in ToneSounding. DetectSoundDevices fills
// nWavDevice and hMidiOut, which StartTone and the settings dialog rely on, so it has to run
// before either can use those outputs. StopTone silences whatever output is current, so tones must
// be stopped before bySoundDevice changes. CloseSoundDevices ends the remaining MIDI notes and
// gives the handle back.
constexpr uint16_t kTimerControl = 0x43;
constexpr uint16_t kCounter2 = 0x42;
constexpr uint16_t kSystemControl = 0x61;
// Counter 2, low byte then high byte, square wave, binary.
constexpr uint8_t kSquareWaveCounter2 = 0xB6;
// General MIDI program 81 (counted from 1): the square lead.
constexpr uint8_t kSquareLead = 80;

// The directory of the tone files: the main window's program directory.
std::string ToneDir() {
    // Falls back to the general program directory while there are no launcher services or their
    // directory is still empty.
    TLauncherServices* services = LauncherServices();
    if (services && !services->sProgramDir.empty()) return services->sProgramDir;
    return ProgramDir();
}

// The app texts of the sound dialog.
constexpr int32_t kCaptionText = 33811;
constexpr int32_t kOkText = 6765;
constexpr int32_t kCancelText = 6796;
constexpr int32_t kHighLabelText = 33367;
constexpr int32_t kLowLabelText = 33478;
constexpr int32_t kPassLabelText = 33589;
constexpr int32_t kFailLabelText = 33700;
constexpr int32_t kOutputLabelText = 34477;
constexpr int32_t kFirstToneText = 40071; // + 16 k for position k
constexpr int32_t kOutputTexts[3] = {40199, 40240, 40281};

} // namespace

// ------------------------------------------------------------ plain rules

uint8_t ToneMidiNote(uint16_t frequency) {
    // Each value is the equal-tempered note nearest the frequency: note 69 is 440 Hz and twelve
    // notes double it, so 43 is about 98 Hz and 83 about 988 Hz.
    switch (frequency) {
    case 100:
        return 43;
    case 200:
        return 55;
    case 500:
        return 71;
    case 1000:
        return 83;
    case 2000:
        return 95;
    case 5000:
        return 111;
    default:
        return 0;
    }
}

int ToneMidiChannel(int ch, int d) {
    // Distinct for each display: channel 1 display 1 gives 1, channel 2 display 3 gives 6, channel
    // 4 display 3 gives 12.
    return 3 * (ch - 1) + d;
}

uint16_t ToneSpeakerDivisor(uint16_t frequency) {
    if (frequency == 0) return 0;
    // The cast keeps 16 bits, the width of the counter, so the quotient must not exceed 65535.
    return static_cast<uint16_t>(std::lround(static_cast<double>(kSpeakerClock) / frequency));
}

std::string ToneFileName(uint16_t frequency) {
    // Whole kilohertz only, as the division drops the rest: 10000 gives "10khz.wav". The lower
    // case does not matter because StartTone looks the file up without regard to case.
    if (frequency < 1000) return std::to_string(frequency) + "hz.wav";
    return std::to_string(frequency / 1000) + "khz.wav";
}

// Position 0 stands both for no sound and for an unknown frequency, so only frequencies of the
// table survive the way through a list and back.
int SoundChoicePosition(uint16_t frequency) {
    for (size_t k = 0; k < SoundChoiceFrequencies.size(); ++k)
        if (SoundChoiceFrequencies[k] == frequency) return static_cast<int>(k);
    return 0;
}

uint16_t SoundChoiceFrequency(int position) {
    // A combo box without a selection reports -1, which becomes 0, no sound.
    if (position < 0 || position >= static_cast<int>(SoundChoiceFrequencies.size())) return 0;
    return SoundChoiceFrequencies[static_cast<size_t>(position)];
}

int ChooseWavDevice(const std::vector<TWaveOutputInfo>& outputs) {
    // The index in the list is itself the device number later given to PlayWaveLooping.
    for (size_t i = 0; i < outputs.size(); ++i)
        if (!outputs[i].Name.empty() && !outputs[i].SynchronousOnly) return static_cast<int>(i);
    return -1;
}

int ChooseMidiDevice(const std::vector<TMidiOutputInfo>& outputs, int keep) {
    // Technology codes 1 to 3 pass the bit test and 4 to 7 fail it. The caller passes its present
    // device as keep, so a search without a match changes nothing.
    for (size_t i = 0; i < outputs.size(); ++i)
        if (!outputs[i].Name.empty() && (outputs[i].Technology & 4) == 0)
            return static_cast<int>(i);
    return keep;
}

// ------------------------------------------------------------ the tone layer

void TVoltMeterTones::StartTone(int ch, int d, uint16_t frequency) {
    FOwner->StartTone(ch, d, frequency);
}

void TVoltMeterTones::StopTone(int ch, int d) {
    FOwner->StopTone(ch, d);
}

bool TVoltMeterTones::Sounding(int ch, int d) const {
    // The range test comes first because it guards the array index. StartTone fills ToneSounding
    // only for MIDI, so a speaker or wave tone does not show here.
    return ch >= 1 && ch <= 4 && d >= 1 && d <= 3 && FOwner->ToneSounding[ch][d] != 0;
}

void TVoltMeter::StartTone(int ch, int d, uint16_t frequency) {
    TSoundService& sound = SoundService();
    const uint8_t device = Analysis.bySoundDevice;
    const bool speaker = device == 0 && sound.SpeakerAvailable();
    // Speaker and wave tones are left running when the same frequency is asked for again,
    // whichever display asks. MIDI makes its own test per display below.
    if ((device == 0 || device == 1) && bTonePlaying && wToneFrequency == frequency) return;
    if (!bTonePlaying) {
        // The control word prepares counter 2 for the two divisor bytes and must precede them. A
        // mere change of frequency needs only new bytes.
        if (speaker) WritePortByte(kTimerControl, kSquareWaveCounter2);
        bTonePlaying = true;
    }
    if (device == 0 || device == 1) wToneFrequency = frequency;
    switch (device) {
    case 0:
        if (speaker) {
            const uint16_t divisor = ToneSpeakerDivisor(frequency);
            // The order must match the control word: a divisor of 1193 (0x04A9) goes out as 0xA9,
            // then 0x04.
            WritePortByte(kCounter2, static_cast<uint8_t>(divisor & 0xFF));
            WritePortByte(kCounter2, static_cast<uint8_t>(divisor >> 8));
            // Bits 0 and 1 open the counter's gate and connect it to the speaker; the other bits
            // of the port belong to other functions and are written back as read.
            WritePortByte(kSystemControl, ReadPortByte(kSystemControl) | 3);
        }
        break;
    case 1:
        if (nWavDevice >= 0) {
            // A new play replaces the loop of another frequency.
            const std::string file = FindFileNoCase(ToneDir(), ToneFileName(frequency));
            if (!file.empty()) sound.PlayWaveLooping(nWavDevice, file);
        }
        break;
    case 2: {
        const uint8_t note = ToneMidiNote(frequency);
        // A note that already sounds is not struck again.
        if (ToneSounding[ch][d] == note) break;
        // Has to come before the new note is stored, since StopTone takes the note to end from
        // ToneSounding.
        StopTone(ch, d);
        ToneSounding[ch][d] = note;
        // Note 0, as for 10 kHz, only ends the previous note and sends nothing new.
        if (note > 0) {
            const uint8_t k = static_cast<uint8_t>(ToneMidiChannel(ch, d));
            // The program change goes first so that the note sounds with the square lead. For
            // channel 2 display 3, k is 6 and the status bytes are 0xC6 and 0x96.
            SendMidiMessage(kSquareLead, 0xC0 + k, 0);
            SendMidiMessage(note, 0x90 + k, 127);
        }
        break;
    }
    default:
        break;
    }
}

// The arguments matter only for MIDI; on the speaker and the wave device the one shared voice
// stops, whichever display started it.
void TVoltMeter::StopTone(int ch, int d) {
    TSoundService& sound = SoundService();
    switch (Analysis.bySoundDevice) {
    case 0:
        if (sound.SpeakerAvailable())
            WritePortByte(kSystemControl, ReadPortByte(kSystemControl) & 0xFC);
        break;
    case 1:
        sound.StopWave();
        break;
    case 2:
        if (ToneSounding[ch][d] != 0) {
            // Note off as a note-on of velocity 0.
            SendMidiMessage(ToneSounding[ch][d],
                            static_cast<uint8_t>(0x90 + ToneMidiChannel(ch, d)), 0);
            ToneSounding[ch][d] = 0;
        }
        break;
    default:
        break;
    }
    // Cleared for every output, so that the next StartTone passes its repeat test and writes the
    // timer control word again.
    bTonePlaying = false;
    wToneFrequency = 0;
}

void TVoltMeter::SendMidiMessage(uint8_t data1, uint8_t status, uint8_t data2) {
    // Packs status in the lowest byte, then data1, then data2: status 0x96, note 83 and velocity
    // 127 give 0x7F5396.
    SoundService().MidiShortMessage(hMidiOut, static_cast<uint32_t>(status) +
                                                  static_cast<uint32_t>(data1) * 256 +
                                                  static_cast<uint32_t>(data2) * 65536);
}

void TVoltMeter::DetectSoundDevices() {
    TSoundService& sound = SoundService();
    const std::string dir = ToneDir();
    // One missing tone file rules out the wave output altogether, so an offered wave device has a
    // file for each tone.
    bool allFiles = true;
    for (const char* name : ToneFileNames)
        if (FindFileNoCase(dir, name).empty()) {
            allFiles = false;
            break;
        }
    nWavDevice = allFiles ? ChooseWavDevice(sound.WaveOutputs()) : -1;
    nMidiDevice = ChooseMidiDevice(sound.MidiOutputs(), nMidiDevice);
    hMidiOut = sound.OpenMidiOutput(nMidiDevice);
    // Notes remembered from before do not sound on the newly opened output; left in the table,
    // they would make StartTone skip them as already playing.
    if (hMidiOut != 0) ToneSounding = {};
}

void TVoltMeter::CloseSoundDevices() {
    if (hMidiOut == 0) return;
    // A synthesizer keeps a note that never got its note-off.
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d)
            if (ToneSounding[c][d] != 0) {
                // Sent directly because StopTone ends MIDI notes only while bySoundDevice is 2,
                // and another output may be selected by now. The handle must still be open here.
                SendMidiMessage(ToneSounding[c][d],
                                static_cast<uint8_t>(0x90 + ToneMidiChannel(c, d)), 0);
                ToneSounding[c][d] = 0;
            }
    SoundService().CloseMidiOutput(hMidiOut);
    hMidiOut = 0;
}

// ------------------------------------------------------------ the command

void VoltSoundSettings(TVoltMeter* volt) {
    const bool speaker = SoundService().SpeakerAvailable();
    auto* dialog = Create<TSoundSettingsDialog>(volt);
    TAtExit release{[dialog] { dialog->Free(); }};

    dialog->SetCaption(AppTextOrEmpty(kCaptionText));
    dialog->OKBtn->SetCaption(AppTextOrEmpty(kOkText));
    dialog->CancelBtn->SetCaption(AppTextOrEmpty(kCancelText));
    dialog->HighSoundLabel->SetCaption(AppTextOrEmpty(kHighLabelText));
    dialog->LowSoundLabel->SetCaption(AppTextOrEmpty(kLowLabelText));
    dialog->PassSoundLabel->SetCaption(AppTextOrEmpty(kPassLabelText));
    dialog->FailSoundLabel->SetCaption(AppTextOrEmpty(kFailLabelText));
    dialog->SoundOutputLabel->SetCaption(AppTextOrEmpty(kOutputLabelText));

    TVoltAnalysis& a = volt->Analysis;
    struct TToneList {
        TComboBox* Box;
        uint16_t* Frequency;
    };
    const TToneList lists[4] = {{dialog->HighSoundComboBox, &a.wHighSound},
                                {dialog->LowSoundComboBox, &a.wLowSound},
                                {dialog->PassSoundComboBox, &a.wPassSound},
                                {dialog->FailSoundComboBox, &a.wFailSound}};
    for (const TToneList& list : lists) {
        TStrings* items = list.Box->Items();
        for (int k = 0; k < static_cast<int>(SoundChoiceFrequencies.size()); ++k) {
            const std::string text = AppTextOrEmpty(kFirstToneText + 16 * k);
            // Overwrites the entries the box already has and appends the rest, so the list
            // positions match SoundChoiceFrequencies either way.
            if (k < items->Count())
                items->Put(k, text);
            else
                items->Add(text);
        }
    }

    std::vector<uint8_t> outputs; // the output code of each list position
    TStrings* outputItems = dialog->SoundOutputComboBox->Items();
    outputItems->Clear();
    // List positions shift when an output is absent: without a speaker, position 0 is code 1. The
    // outputs vector translates them back.
    const bool offered[3] = {speaker, volt->nWavDevice >= 0, volt->hMidiOut != 0};
    for (uint8_t code = 0; code < 3; ++code)
        if (offered[code]) {
            outputItems->Add(AppTextOrEmpty(kOutputTexts[code]));
            outputs.push_back(code);
        }

    CenterFormOverControl(volt, dialog);
    // Each list shows its tone's own position, so that a tone read from a
    // settings file survives OK.
    for (const TToneList& list : lists)
        list.Box->SetItemIndex(SoundChoicePosition(*list.Frequency));
    // Stays -1 when the stored output is not offered now; unless the user picks another, OK then
    // keeps the stored code.
    int selected = -1;
    for (size_t i = 0; i < outputs.size(); ++i)
        if (outputs[i] == a.bySoundDevice) selected = static_cast<int>(i);
    if (outputs.empty()) {
        // Nothing to choose: the list says so instead of standing empty.
        const TLanguageTexts* texts =
            LauncherServices() ? LauncherServices()->Texts.get() : nullptr;
        outputItems->Add(texts ? texts->MenuTextOrEnglish<12363>()
                               : BuiltInEnglishTexts().MenuText<12363>());
        // Position 0 is only the message here. As outputs is empty, the range test after OK
        // rejects it and bySoundDevice stays.
        selected = 0;
        dialog->SoundOutputComboBox->SetEnabled(false);
    }
    dialog->SoundOutputComboBox->SetItemIndex(selected);

    // Nothing in Analysis has been written up to this point, so Cancel leaves all settings as they
    // were.
    if (dialog->ShowModal() != mrOk) return;
    const int chosen = dialog->SoundOutputComboBox->ItemIndex();
    if (chosen >= 0 && chosen < static_cast<int>(outputs.size()) &&
        outputs[static_cast<size_t>(chosen)] != a.bySoundDevice) {
        // No tone may keep sounding on the old output.
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d)
                volt->StopTone(c, d);
        // Assigned only after the loop, because StopTone reads this field to know which output to
        // silence.
        a.bySoundDevice = outputs[static_cast<size_t>(chosen)];
    }
    for (const TToneList& list : lists)
        *list.Frequency = SoundChoiceFrequency(list.Box->ItemIndex());
}

} // namespace kardeno

// The voltmeter's alarm tones: which note, file and speaker divisor a tone
// frequency takes, which sound devices the window uses, and the sound
// settings command. TVoltMeter's tone methods (StartTone, StopTone,
// SendMidiMessage, DetectSoundDevices) live in volttones.cpp too.
//
// Tone frequencies are 100, 200, 500, 1000, 2000, 5000 and 10000 Hz; 0 is
// no tone. Display d (1..3) of channel c (1..4) plays on MIDI channel
// 3 (c - 1) + d, the low nibble of its status bytes.
#pragma once

#include "platform/sound.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kardeno {

class TVoltMeter;

// The tone files beside the program, looked up without regard to case.
inline constexpr std::array<const char*, 7> ToneFileNames{
    "100HZ.WAV", "200HZ.WAV", "500HZ.WAV", "1KHZ.WAV", "2KHZ.WAV", "5KHZ.WAV", "10KHZ.WAV"};
// The sound dialog's tone positions: 0 no sound, then the seven tones.
inline constexpr std::array<uint16_t, 8> SoundChoiceFrequencies{0,    100,  200,  500,
                                                                1000, 2000, 5000, 10000};

// The General MIDI note of a tone (0 for 10 kHz and any other frequency).
uint8_t ToneMidiNote(uint16_t frequency);
// The MIDI channel of display d of channel c, 1..12.
int ToneMidiChannel(int ch, int d);
// kSpeakerClock / frequency rounded to the nearest whole number; 0 for 0 Hz.
uint16_t ToneSpeakerDivisor(uint16_t frequency);
// "100hz.wav" below 1000 Hz (the frequency in Hz), else "1khz.wav" (the
// frequency div 1000).
std::string ToneFileName(uint16_t frequency);
// The position of a frequency in SoundChoiceFrequencies; 0 when it is none
// of them.
int SoundChoicePosition(uint16_t frequency);
// The frequency of a position; 0 outside the table.
uint16_t SoundChoiceFrequency(int position);

// The first waveform output with a name that can play asynchronously; -1.
int ChooseWavDevice(const std::vector<TWaveOutputInfo>& outputs);
// The first MIDI output with a name whose technology code has bit 2 clear
// (a port or a hardware synthesizer); keep when there is none.
int ChooseMidiDevice(const std::vector<TMidiOutputInfo>& outputs, int keep);

// Settings > Sound: the four tones and the output in the sound settings
// dialog. An output is offered only when it is there (the speaker when the
// sound service has one, the WAV device when the tone files and a device
// were found, the MIDI device when it opened); each tone list opens at its
// frequency's position. OK stores the four frequencies and, when another
// output was chosen, first stops the tones of all twelve displays. The
// dialog is made for this use and released however it ends.
void VoltSoundSettings(TVoltMeter* volt);

} // namespace kardeno

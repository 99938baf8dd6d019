// The horizontal menus' check marks and the view popups of the tool bars:
// the oscilloscope's and the recorder's horizontal popups, the mouse
// sensitivity items of the oscilloscope's popup and bar, and the time-base
// and vertical view popups.
//
// The routines work on MenuContext's windows and skip a window that is not
// there.
#pragma once

#include "core/global.h"
#include "platform/menus.h"
#include "platform/object.h"

#include <cstdint>
#include <functional>
#include <span>

namespace kardeno {

class TSettings;

// ------------------------------------------------------------ plain rules

// The limits and the first value of a number entry.
struct TEntryLimits {
    Extended Min = 0;
    Extended Max = 0;
    Extended Initial = 0;
    friend bool operator==(const TEntryLimits&, const TEntryLimits&) = default;
};

// The horizontal offset entered as a time from the trigger point, for a
// record of length samples with post samples after the trigger, sampleTime
// seconds apart, shown at gain from sample offset: from -P x t (P = length -
// post) to post x t - (length / gain) x t, starting at (offset - P) x t.
TEntryLimits HorOffsetLimits(int32_t length, int32_t post, Extended sampleTime, Extended gain,
                             int32_t offset);
// The sample offset of an entered time: P + round(value / sampleTime).
int32_t HorOffsetFromTime(int32_t length, int32_t post, Extended sampleTime, Extended value);
// The spectrum's offset entered as a frequency, with bins spectral lines at
// sample frequency fs: 0 to fs / 2 - (fs / 2) / gain, starting at offset /
// bins x fs / 2.
TEntryLimits SpectrumOffsetLimits(Extended fs, int32_t bins, Extended gain, int32_t offset);
// The bin offset of an entered frequency: round(value x bins x 2 / fs).
int32_t SpectrumOffsetFromFrequency(Extended fs, int32_t bins, Extended value);

// The user's sample frequency: the oscilloscope's from 0.01 Hz to fmax (2 x
// fmax with double rate), starting at the present one; the spectrum's as a
// bandwidth, from 0.005 Hz to fmax / 2 (fmax with double rate), starting at
// half the present one.
TEntryLimits UserSampleFrequencyLimits(bool spectrum, Extended fmax, bool doubleRate,
                                       Extended current);
// The sample frequency of an entry: the spectrum's bandwidth doubled.
Extended SampleFrequencyOfEntry(bool spectrum, Extended value);

// The horizontal mouse sensitivity of item 0..3: 100, 20, 10, 4 steps; 0
// for another index.
int32_t HorMouseSensSteps(int item);

// What choosing an FFT length does to the record.
struct TSpectrumRecordLength {
    int32_t RecordLength = 0;
    // The record would not fit: a percentage pre-trigger takes its place.
    bool bPreTrigSet = false;
    TPreTrigKind PreTrigKind = ptPercentage;
    Extended PreTrigValue = 0;
};
// The record for FFT length fft: round(length / post x fft) samples, so
// that the post-trigger part holds fft; post <= 0 counts as the whole
// record. Past maxLength the record is maxLength long and the pre-trigger
// trunc((1 - fft / maxLength) x 100) percent.
TSpectrumRecordLength SpectrumRecordLength(int32_t length, int32_t post, Extended fft,
                                           int32_t maxLength);
// A record length entered or measured, held to 10 .. maxLength.
int32_t ClampRecordLength(Extended points, int32_t maxLength);

// Sets buffer[from .. to] (both included, as far as the buffer reaches) to
// 0x7FFF, the code of 0 V; nothing when to < from or there is no buffer.
void PadSamples(std::span<uint16_t> buffer, int32_t from, int32_t to);
// The channels (1 to count) whose records a longer record length pads: 1
// for one channel, 1 and 2 for two, 1 to 4 for four.
int PaddedChannelCount(int channels);

// Runs body with the settings' notification off and switches it on again
// on every way out, an exception included, so the changes are reported once.
void WithNotificationOff(TSettings& settings, const std::function<void()>& body);

// ------------------------------------------------------------ commands

// Any item of a horizontal menu of the three windows: measuring time
// (recorder), offset and gain dialogs.
void HorizontalMenuClickHandler(TObject* Sender);
// A horizontal mouse-sensitivity item of the oscilloscope.
void HorMouseSensMenuItemClickHandler(TObject* Sender);
// A sample-frequency item of the oscilloscope or the spectrum analyzer.
void SamplFreqMenuItemClickHandler(TObject* Sender);
// A record-length item of the oscilloscope or the spectrum analyzer.
void RecLenMenuItemClickHandler(TObject* Sender);
// A record-length item of the recorder.
void TransRecLenMenuItemClickHandler(TObject* Sender);
// An item of HorViewMenu: the time-base view of its index + 1.
void HorViewMenuItemClickHandler(TObject* Sender);
// An item of VertViewMenu: the view applied to the full-view button's
// channel that opened the popup.
void VertViewMenuItemClickHandler(TObject* Sender);

// The rules of the value submenus, shared with the bar's refresh: first
// match of the sample-frequency table, else the user item (the first 0
// entry); first match of the record-length table, else last; the first
// pre-trigger entry within 1e-9 of the setting, else last.
void CheckSampleFrequency(TMenuItem* menu);
void CheckRecordLength(TMenuItem* menu);
void CheckPreTrigger(TMenuItem* menu);

// The oscilloscope's HorizontalMenu opens: sample frequency, record length,
// pre-trigger and mouse sensitivity.
void HorizontalMenuPopupHandler(TObject* Sender);
// The mouse-sensitivity items of the oscilloscope's popup and bar copy:
// 100 steps item 0, 20 item 1, 10 item 2, 4 item 3, any other value item 2.
void UpdateHorMouseSensChecks();
// The recorder's HorizontalMenu opens: record length, and the offset item
// enabled only while zoomed.
void TransHorizontalMenuPopupHandler(TObject* Sender);
// The time-base view the settings show (1 zoomed, 2 full, 3 trigger left,
// 4 trigger right, 5 user), into TimebaseFullViewButton.Tag and the check
// mark of item view - 1.
void HorViewMenuPopupHandler(TObject* Sender);
// The vertical view of the channel whose full-view button opened the popup
// (channel 1 for any other opener): 0 full, 1 top, 2 bottom, 3 user.
void VertViewMenuPopupHandler(TObject* Sender);

// The time-base view number of the live settings, as HorViewMenuPopupHandler
// recognises it.
int TimebaseViewOfSettings();

} // namespace kardeno

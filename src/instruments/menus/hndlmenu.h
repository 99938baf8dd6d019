// The oscilloscope's check marks and enabled states, recomputed from the
// settings whenever one of its menus opens: the submenus of its bar (by the
// opening submenu's handle) and its File, envelope and channel popups.
//
// The routines work on MenuContext.Scope and do nothing while there is none.
#pragma once

#include "core/global.h"
#include "platform/menus.h"
#include "platform/object.h"

#include <string>
#include <vector>

namespace kardeno {

struct TMenuDialogRequest;

// The bar's submenu with handle opens: only its block runs; the print item
// follows the printer flag on every call.
void UpdateScopeMenuPopup(HMENU handle);
// The File popup's data-file type and read mode.
void FileMenuPopupHandler(TObject* Sender);
// The envelope popup's mode and count.
void EnvelopeMenuPopupHandler(TObject* Sender);
// The channel popup of the axes and unit labels: the channel from the
// component that opened it (MenuChannel; 1 for any other opener), the
// channel's captions, ranges, coupling, invert, units, mouse sensitivity
// and, from the oscilloscope's own axes and labels, show-channel.
void ChannelAdjustMenuPopupHandler(TObject* Sender);

// The rules shared with the spectrum analyzer's bar, on a submenu that may be
// missing. Channel ch's input range (automatic: the last item; else first
// match, else last), units and mouse sensitivity (first match, else last),
// coupling (0 AC, 1 DC) and invert (0 on, 1 off); the data-file type (0
// binary, 1 text) and the read mode (0 file signals, 1 current signals).
void CheckInputRange(TMenuItem* menu, int ch);
void CheckUnits(TMenuItem* menu, int ch);
void CheckMouseSens(TMenuItem* menu, int ch);
void CheckCoupling(TMenuItem* menu, int ch);
void CheckInvert(TMenuItem* menu, int ch);
void CheckFileType(TMenuItem* menu);
void CheckReadMode(TMenuItem* menu);

// ------------------------------------------------------------ command rules

// Measure item 0..3 (channel item + 1) clicked in mode on an instrument with
// channelCount channels. With at most two channels items 0 and 1 select
// their channel alone. Otherwise the channel's bit flips, except that the
// only measured channel stays on, XY gives the clicked channel alone and
// mNone stays. An item outside 0..3 keeps the mode.
TMeasureMode ToggledMeasureMode(TMeasureMode mode, int item, int channelCount);

// The channels and references a data file is read with: the current modes
// when reading the current signals, else all the instrument has (1: mCh1 /
// rmRef1, 4: mCh1234 / rmRef1234, any other count mCh12 / rmRef12).
struct TReadSignals {
    TMeasureMode Channels = mCh12;
    TReferenceMode References = rmRef12;
};
TReadSignals ReadWaveformSignals(bool readCurrentSignals, TMeasureMode current,
                                 TReferenceMode currentReferences, int channelCount);

// mode without the channels above channelCount: XY needs channels 1 and 2,
// and a mode left without channels (or XY on one channel) becomes mCh1;
// mNone stays.
TMeasureMode PresentChannelsMode(TMeasureMode mode, int channelCount);

// The channel number dialogs' limits.
struct TNumberLimits {
    Extended Min = 0;
    Extended Max = 0;
};
// Signal offset: +-(sensitivity x gain) when gain >= 1, else +-sensitivity;
// the spectrum's reaches half as far again above a gain of 1.
TNumberLimits OffsetLimits(Extended sensitivity, Extended gain, bool spectrum);
// On a spectrum's decibel axis the signal offset moves the trace by
// 40 / (gain x sensitivity) dB per volt (the axis shows 80 / gain dB, and an
// offset of twice the sensitivity moves the trace across all of it); 0 where
// that has no value. The offset dialog asks in these decibels there.
Extended DecibelsPerOffsetVolt(Extended sensitivity, Extended gain);
// Signal gain: MinDisplayGain .. MaxDisplayGain.
TNumberLimits GainLimits();
// Units per volt and units offset.
inline constexpr Extended UnitsLimit = 1e9;

// The measurement settings file of the data file shown: the part after the
// last "." of its last path component replaced by extension ("." and the
// extension appended when there is none). When that file is not among
// siblings (the names in its directory) but a name that differs from it only
// in the case of its extension is, that one is taken.
std::string CommentFileName(const std::string& shownDataFile, const std::string& extension,
                            const std::vector<std::string>& siblings);
// The same with the siblings read from the directory.
std::string CommentFileName(const std::string& shownDataFile, const std::string& extension);

// The voltmeter's open-settings filter: first an entry named name that lists
// the plain settings files (extension settingsExt) with the settings files
// the voltmeter's log writes beside its log (logExt), then the entries of
// filter. filter alone when an extension is empty.
std::string SettingsFilterWithLogSettings(const std::string& filter, const std::string& name,
                                          const std::string& settingsExt,
                                          const std::string& logExt);

// Shows the dialog a menu command asks for: through MenuContext.ShowDialog
// when set, else the program's own form. True on OK.
bool RunMenuDialog(TMenuDialogRequest& request);

// ------------------------------------------------------------ commands

// Each takes the clicked item (Sender) and finds the window and the command
// by comparing it with the items at fixed positions of the oscilloscope's
// popups, the menu bars of the oscilloscope, recorder, spectrum analyzer
// (and, where they share a command, the voltmeter) and the spectrum
// analyzer's vertical popup. A Sender none of them holds changes nothing.

// File menus: settings files, waveforms, print, image, the launcher.
void FileMenuItemClickHandler(TObject* Sender);
// Data-file type: binary (item 0) or text (item 1).
void FileTypeMenuItemClickHandler(TObject* Sender);
// Read mode: the file's signals (item 0) or the current ones (item 1).
void FileReadModeMenuItemClickHandler(TObject* Sender);
// Measure menus; the trace slots of the measured channels are shown and the
// displays refreshed after every call.
void MeasureMenuItemClickHandler(TObject* Sender);
void EnvelopeModeMenuItemClickHandler(TObject* Sender);
void EnvelopeNumberMenuItemClickHandler(TObject* Sender);
// Do nothing.
void MainMenuItemClickHandler(TObject* Sender);
void EnvelopeMenuItemClickHandler(TObject* Sender);

// The channel commands. A Sender under channel item k (2..5) of a bar acts
// on channel k - 1 (also stored in MenuChannel); one in the oscilloscope's
// channel popup or the spectrum's vertical popup on MenuChannel; a channel
// outside 1..4 does nothing.
void ChannelAdjustMenuItemClickHandler(TObject* Sender);
void SensitivityMenuClickHandler(TObject* Sender);
void CouplingMenuClickHandler(TObject* Sender);
void InvertMenuClickHandler(TObject* Sender);
void SpectrumAxisTypeMenuClickHandler(TObject* Sender);
void UnitsMenuClickHandler(TObject* Sender);
void MouseSensMenuItemClickHandler(TObject* Sender);

// The File menus' "show the launcher": the launcher window shown, normal and
// in front.
void ShowLauncherWindow();

} // namespace kardeno

// The voltmeter's display record and the word tables by which its
// enumerated fields appear in settings files.
#pragma once

#include "core/global.h"
#include "platform/sysutils.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// One display (channel 1..4, display 1..3). Whoever copies display
// settings copies whole records.
struct TVoltDisplaySettings {
    uint8_t byMeasurement = 0;   // index into MeasurementNames
    Extended rUnitsGain = 1;     // units per volt of the shown value
    int32_t nUnitsOfMeasure = 0; // index into UnitNames 0..11; -1 user defined
    std::string sUnitsOfMeasure; // user-defined units, at most 20 characters
    Extended rImpedance = 600;   // ohm, for dBm and Power
    bool bRelativeMeasuring = false;
    Extended rRelativeValue = 0;
    Extended rLowValue = -20;
    Extended rHighValue = 20;
    uint8_t byDisplayValue = 0; // index into DisplayValueNames
    int32_t nNumbersPrecision = 6;
    // The next indicator update sets the indicator's range afresh; not
    // stored in settings files.
    bool bResetIndicatorRange = false;
    bool bShowDisplay = true;
    bool bShowIndicator = true;
    Extended rMinValue = 0;   // held minimum
    Extended rMaxValue = 0;   // held maximum
    Extended rHysteresis = 3; // percent change that counts as a new value
};

struct TVoltWord {
    uint16_t Index;
    const char* Word;
};

// Entry i has index i. The words are what settings files store.
inline constexpr std::array<TVoltWord, 11> MeasurementNames{{{0, "True RMS"},
                                                             {1, "Peak-Peak"},
                                                             {2, "Mean"},
                                                             {3, "Max"},
                                                             {4, "Min"},
                                                             {5, "dBm"},
                                                             {6, "Power"},
                                                             {7, "Crest"},
                                                             {8, "Frequency"},
                                                             {9, "Duty cycle"},
                                                             {10, "Moment"}}};

inline constexpr std::array<TVoltWord, 18> DisplayValueNames{{{0, "Ch1"},
                                                              {1, "Ch2"},
                                                              {2, "Ch3"},
                                                              {3, "Ch4"},
                                                              {4, "Ch1 * Ch2"},
                                                              {5, "Ch1 / Ch2"},
                                                              {6, "Ch2 / Ch1"},
                                                              {7, "Ch1 - Ch2"},
                                                              {8, "Ch2 - Ch1"},
                                                              {9, "Ch1 + Ch2"},
                                                              {10, "> then Hi"},
                                                              {11, "< then Lo"},
                                                              {12, ">< Comp"},
                                                              {13, "<> Hi Lo"},
                                                              {14, "Max"},
                                                              {15, "Min"},
                                                              {16, "log(1/2)"},
                                                              {17, "log(2/1)"}}};

inline constexpr std::array<TVoltWord, 3> SoundDeviceNames{
    {{0, "PC Speaker"}, {1, "WAV Device"}, {2, "MIDI Device"}}};

// Entry 12 is the word of nUnitsOfMeasure = -1; no record holds 12.
inline constexpr std::array<TVoltWord, 13> UnitNames{{{0, "Volt"},
                                                      {1, "Ampere"},
                                                      {2, "Degree C"},
                                                      {3, "Degree F"},
                                                      {4, "Watt"},
                                                      {5, "Percent"},
                                                      {6, "Meter"},
                                                      {7, "Kilogram"},
                                                      {8, "Newton"},
                                                      {9, "Coulomb"},
                                                      {10, "Bar"},
                                                      {11, "Hertz"},
                                                      {12, "User defined"}}};

// Measurement kinds (MeasurementNames) and display-value kinds
// (DisplayValueNames) the analysis names.
enum : uint8_t {
    mkTrueRms,
    mkPeakPeak,
    mkMean,
    mkMax,
    mkMin,
    mkDbm,
    mkPower,
    mkCrest,
    mkFrequency,
    mkDutyCycle,
    mkMoment
};
enum : uint8_t {
    dvCh1,
    dvCh2,
    dvCh3,
    dvCh4,
    dvProduct,
    dvRatio12,
    dvRatio21,
    dvDifference12,
    dvDifference21,
    dvSum,
    dvAboveHigh,
    dvBelowLow,
    dvWindow,
    dvOutsideWindow,
    dvMax,
    dvMin,
    dvLog12,
    dvLog21
};
inline constexpr int32_t kHertzUnit = 11;
inline constexpr int32_t kUserDefinedUnit = -1;

// ---------------------------------------------------------------------------
// Display layout. The window copies the places of the controls it lays out
// into a TVoltLayout, runs the routines below on it and applies the result;
// the routines read and write nothing else.

// Place, size, visibility and enabled state of one control.
struct TLayoutBox {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Visible = true;
    bool Enabled = true;
};

// One read-out with its bar indicator and scale labels.
struct TVoltLayoutGroup {
    TLayoutBox Display;
    TLayoutBox Indicator; // height 8
    TLayoutBox LowLabel;  // width 90
    TLayoutBox HighLabel; // width 90
};

// The controls the layout moves. Arrays are indexed by channel - 1 and
// display - 1.
struct TVoltLayout {
    std::array<std::array<TVoltLayoutGroup, 3>, 4> Groups;
    std::array<TLayoutBox, 4> Captions; // Ch1_InputRangeLbl ..
    std::array<TLayoutBox, 4> Leds;     // ChannelLed1 ..
    std::array<TLayoutBox, 4> RangeButtons;
    std::array<TLayoutBox, 4> CouplingButtons;
    std::array<TLayoutBox, 4> ResetButtons;
    std::array<TLayoutBox, 4> ProbeButtons;
    TLayoutBox HoldRunBtn, OneShotBtn, PrintBtn, SaveBtn;
    TLayoutBox VoltBtn, AmpBtn, OhmBtn, Ch2Btn; // input-kind buttons
    TLayoutBox Panel;                           // SpeedButtonPanel
    TLayoutBox HintBar;                         // only its Height is read
    TLayoutBox Notice;                          // NumberOfSamplesToSmallPanel
};

// What the layout reads of the settings and the instrument.
struct TVoltLayoutInput {
    TMeasureMode Mode = mCh1;
    std::array<bool, 4> ChannelInMode{};
    std::array<std::array<bool, 3>, 4> ShowDisplay{};
    std::array<std::array<bool, 3>, 4> ShowIndicator{};
    bool SimpleMode = false;
    bool InputKindButtons = false; // an instrument with volt/amp/ohm inputs
    int ChannelCount = 2;          // the instrument's
    // The least height a read-out takes (0: none); rows follow the height
    // the read-out really has.
    int ReadoutMinHeight = 0;
};

// Channel in each slot (top-left, top-right, bottom-left, bottom-right) of
// a measure mode; {1, 2, 3, 4} for mNone.
std::array<int, 4> VoltSlotChannels(TMeasureMode mode);
// Whether channel c (index c - 1) has its buttons on the second row.
std::array<bool, 4> VoltSecondRowChannels(TMeasureMode mode);

// Read-out and indicator visibility (set in `layout`); returns which
// channels show something.
std::array<bool, 4> VoltLayoutVisibility(const TVoltLayoutInput& in, TVoltLayout& layout);

// The least width the tool bar's buttons need.
int VoltToolbarMin(const TVoltLayout& layout, bool simpleMode, bool inputKindButtons);

// The width decision made before the controls are placed.
struct TVoltWidthDecision {
    int MinWidthAtOnce = 0;      // > 0: set Constraints.MinWidth to it first
    int MinWidth = 0;            // then Constraints.MinWidth
    bool SetClientWidth = false; // then the window's width := MinWidth
    bool ModeChanged = false;    // LaidOut* are to take the new values
};
TVoltWidthDecision VoltDecideWidth(const TVoltLayoutInput& in, const TVoltLayout& layout,
                                   int shownCount, TMeasureMode laidOutMode,
                                   int laidOutChannelCount, bool maximized, int nc);

// Places buttons, captions, LEDs, read-outs and indicators for client width
// cw; returns the least client height.
int VoltPlaceControls(const TVoltLayoutInput& in, const std::array<bool, 4>& shows, int cw,
                      TVoltLayout& layout);

// The widest client width from minCw to maxCw at which the window, its
// content's height (VoltPlaceControls, which grows with the width) and the
// frame's nch together, fits room(outer width = client width + nc); minCw
// when none does. The read-outs grow taller with the width, so that a window
// as wide as a screen may be taller than the screen has room for.
int VoltWidestFitting(const TVoltLayoutInput& in, const std::array<bool, 4>& shows,
                      const TVoltLayout& layout, int minCw, int maxCw, int nc, int nch,
                      const std::function<int(int outerWidth)>& room);

// The program ini keeps the voltmeter's width as the width of one column of
// read-outs, so that the window opens at the width of the columns its
// channels then show, however many it showed when it was kept. Two columns
// share the window's outer width, frame and all, half and half: the frame is
// not known yet when a window is first placed in a run (the window system
// frames it later), so a share that left the frame aside would be taken of
// one frame and given back with another, and an untouched window would grow
// or shrink by the difference at every start. VoltKeptWidth gives what is
// kept of a window width showing columns (1 or 2) side by side (an odd width
// of two columns loses its odd pixel, which the layout's minimum gives back
// to a window at its minimum); VoltWidthFromKept the window width from what
// was kept.
int VoltKeptWidth(int width, int columns);
int VoltWidthFromKept(int kept, int columns);

// ---------------------------------------------------------------------------
// Language texts: the plain rules the language routine applies.

// A hint text made a long hint for the hint bar: the separators in front of
// its first word (blanks and the marks , ; : . -, as in ", click here") are dropped,
// "|" is put in front and a letter a-z starting the text is made upper case
// ("click here" and ", click here" both give "|Click here"). A word is never
// cut. Japanese texts, and texts with nothing after the separators, stay as
// they are. Characters are UTF-8 code points.
std::string VoltLongHint(std::string_view text, TLanguage language);

// The display-value kinds that can be chosen with an instrument of
// channelCount channels, in kind order: 7 kinds for one channel, 16 for two,
// all 18 for four; empty for other counts (the lists are then left alone).
std::vector<int> VoltSelectableDisplayValues(int channelCount);

// text cut to at most max characters (UTF-8 code points, never split).
std::string VoltLimitText(std::string_view text, size_t max);

// A channel's caption: the channel text (its "#" already replaced) and the
// range text with a blank between, unless the channel text ends in one.
std::string VoltChannelCaption(std::string_view channel, std::string_view range);

// A popup caption joined from a label and a suffix (at most 114 characters).
std::string VoltJoinedCaption(std::string_view label, std::string_view suffix);

// The units a display shows: its own text for user-defined units, else the
// symbol of the unit table's entry (nothing for an index outside the table).
std::string VoltUnitsCaption(const TVoltDisplaySettings& record,
                             const TBoundedArray<TUnitMenuItemContent, 0, 12>& units);

// Caption of the display dialog's tab s (from 0): the display text, a blank
// (together at most 111 characters) and s + 1.
std::string VoltDisplayTabCaption(std::string_view displayText, int s);

// Captions of the channel dialog's tabs: one tab "<text> 1" for fewer than
// two channels, else "<text> c" for each channel c.
std::vector<std::string> VoltChannelTabCaptions(std::string_view channelText, int channelCount);

// ---------------------------------------------------------------------------
// Settings files: the section "Voltmeter" and one section "Voltmeter display
// d,c" per channel c and display d.

// A value per channel 1..4 and display 1..3.
template <typename T> using TDisplayGrid = TBoundedArray<TBoundedArray<T, 1, 3>, 1, 4>;

// What the voltmeter stores in a settings file.
struct TVoltFileState {
    TDisplayGrid<TVoltDisplaySettings> Displays;
    Extended rMeasuringTime = 1; // seconds
    // "Auto", else "Scope", else the sample frequency.
    bool bAutoFrequencyRange = true;
    bool bScopeFrequencyRange = false;
    Extended rSampleFrequency = 0;
    bool bNormalDutyCycle = true;
    bool bMeanValues = true;
    bool bFastMeasuring = false;
    uint16_t wLowSound = 0, wHighSound = 0, wPassSound = 0, wFailSound = 0;
    uint8_t bySoundDevice = 0; // 0 PC speaker, 1 WAV device, 2 MIDI device
};

// The frequency range a file asks for.
enum class TVoltFrequencyRange { Auto, Scope, Fixed };

// What a file asks of the window beyond the records and sounds; the window
// applies it through its commands.
struct TVoltFileRequest {
    Extended rMeasuringTime = 1;
    TVoltFrequencyRange Range = TVoltFrequencyRange::Auto;
    Extended rFrequency = 0; // Hz, for Fixed
    bool bNormalDutyCycle = true;
    bool bMeanValues = true;     // the text is "True"
    bool bFastMeasuring = false; // the text is "True" (the window adds: fixed range only)
};

class TCustomIniFile;

// The key's value written as a number ("." and up to 15 digits).
void WriteFloatKey(TCustomIniFile& ini, std::string_view section, std::string_view key,
                   Extended value);
// "True" or "False".
void WriteBooleanWord(TCustomIniFile& ini, std::string_view section, std::string_view key,
                      bool flag);
// The key as a number; the default when it is missing or not a number.
Extended ReadFloatKey(const TCustomIniFile& ini, std::string_view section, std::string_view key,
                      Extended defaultValue);
// False only for "False" in any case; any other text, "" included, is True.
bool ReadBooleanWord(const TCustomIniFile& ini, std::string_view section, std::string_view key,
                     bool defaultValue);

// Section name of display d of channel c: "Voltmeter display d,c".
std::string VoltDisplaySection(int d, int c);

// Writes the sections for channels 1..channelCount (at most 4); other
// sections and keys stay. The file is written once, when all is composed; a
// write failure raises EIniFileException.
void WriteVoltmeterSections(const std::string& fileName, const TVoltFileState& state,
                            int channelCount);
// The same into an ini file being composed.
void WriteVoltmeterSections(TCustomIniFile& ini, const TVoltFileState& state, int channelCount);

// Reads the display records of channels 1..channelCount, the tone
// frequencies and the sound device into state (a word that matches no entry
// leaves its field), and returns the rest. Values that cannot be used read
// as their defaults: precision outside 0..6, impedance outside
// 0.00001..20000, units gain outside -10000..10000, hysteresis outside
// 1..1000, a tone other than 0, 100, 200, 500, 1000, 2000, 5000 or 10000 Hz,
// and a frequency range that is neither word nor number (Auto). "WAV Device"
// needs wavAvailable and "MIDI Device" midiOpen, else the PC speaker.
TVoltFileRequest ReadVoltmeterSections(const std::string& fileName, TVoltFileState& state,
                                       int channelCount, bool wavAvailable, bool midiOpen);

// Position of the Frequency range item that frequency f selects among the
// fixed items 0..count-1 showing frequencies[0..count-1] (1e-6 tolerance):
// item k when frequencies[k] <= f < frequencies[k+1], else the last item.
// With one item, that item; with none, -1 (the caller takes Auto).
int VoltFrequencyItem(Extended f, const Extended* frequencies, int count);

// ---------------------------------------------------------------------------
// Indicator scales.

struct TVoltRange {
    Extended Low = 0;
    Extended High = 0;
};

// The smallest and the largest of four values; a later value replaces the
// first only when strictly smaller (larger).
Extended MinOfFour(const std::array<Extended, 4>& v);
Extended MaxOfFour(const std::array<Extended, 4>& v);

// The range a measurement kind spans on an input range of `range` volts,
// times the units gain. dBm spans what the range can measure: from the
// level of one converter step of a converter of `bits` bits (a true RMS of
// range / 2^(bits - 1)) to that of the full scale.
TVoltRange VoltBaseRange(uint8_t measurement, Extended range, Extended unitsGain,
                         Extended impedance, Extended sampleFrequency, int bits = 8);

// The range of one display: its own channel's base range (own, from its
// record), combined with channels 1 and 2 by its display-value kind, less the
// relative value when it measures relatively. bits: the converter's
// resolution. A ratio whose divisor spans nothing gives 0..1.
TVoltRange VoltDisplayRange(const TVoltDisplaySettings& record, TVoltRange own, TVoltRange ch1,
                            TVoltRange ch2, int bits);

// The digits after the separator of a display of automatic precision that
// measures `measurement` on an input range of `range` volts: a crest
// factor's two; a voltage's (true RMS, peak-peak, mean, maximum, minimum,
// moment) those the range resolves: the driver's figures for the range
// (figures), but no finer than a full scale of 800 counts to 256 converter
// steps of a converter of `bits` bits (a last digit of about a sixth of a
// step at the finest, as on the 8 V range); any other kind the figures.
int VoltAutoDecimals(uint8_t measurement, Extended range, int figures, int bits);

// A scale label of a read-out's indicator: value (in the base unit) in the
// unit the read-out shows, that unit being 10^exponent of the base unit
// (kHz: 3), rounded to the read-out's decimals, without zeros at the end of
// its decimals, then a blank and the unit: "125 kHz" for 125,000 Hz under
// a read-out in kilohertz, "-0.8 V", "0 µW".
std::string VoltScaleLabel(Extended value, const std::string& unit, int exponent, int decimals);

// The range text of an input range of v volts shown with f significant
// figures: FormatSIValue with f + e decimals (e the SI exponent, a negative
// count taken as 0) and the unit text.
std::string VoltRangeText(Extended v, int f, const std::string& unit);

// ---------------------------------------------------------------------------
// The window side: these work on the voltmeter window and its controls.

class TVoltMeter;
class TForm;

// The notice that the record is too short for an analysis, shown and enabled
// or hidden when that changes: the read-outs go to the back, the notice
// takes the client width less 10, the colours of channel 1's first read-out
// (its digits' colour as background, its background as text), stands from
// the middle of that read-out, centred, and comes to the front.
void VoltShowSampleCountNotice(TVoltMeter* v, bool show);
// Channel ch's note (text; empty hides it) on the caption's line, after the
// caption, cut with "…" where the column's room ends (the whole text in its
// hint).
void VoltShowChannelNote(TVoltMeter* v, int ch, const std::string& text);
// The notes placed again after the captions (a layout, a caption changed).
void VoltPlaceChannelNotes(TVoltMeter* v);

// Lays out the window (visibility, minimum size, places and sizes) from the
// live settings, the display records and the instrument. Returns at once
// while the window is hidden or being destroyed, while the launcher exits,
// and for mNone.
void VoltArrangeDisplays(TVoltMeter* volt);
// On show: display settings, layout, language texts, alarm tone.
void VoltRefreshOnShow(TVoltMeter* volt);
// The texts of the loaded language into the window, its popups and the
// channel and display settings dialogs; the first run makes the popups'
// items, later runs caption them.
void VoltApplyLanguage(TVoltMeter* volt);

// The measuring time in seconds; hysteresis can be set only below half a second.
void VoltSetMeasuringTime(TVoltMeter* volt, Extended seconds);

// The stored settings of the window: its records, options and sounds.
TVoltFileState VoltFileState(TVoltMeter* volt);
// Writes the window's sections into the settings file.
void SaveVoltmeterSettings(TVoltMeter* volt, const std::string& fileName);
void SaveVoltmeterSettings(TVoltMeter* volt, TCustomIniFile& ini);
// Reads them back and applies them: display captions and held values, the
// hysteresis item, the frequency range, mean values and fast measuring
// through the window's commands, the channel 2 range menu, then display
// settings, language texts and layout.
void LoadVoltmeterSettings(TVoltMeter* volt, const std::string& fileName);

// Range, scale labels, decimals and visibility of every display's indicator.
void VoltUpdateIndicators(TVoltMeter* volt);
// The scale labels of display (c, d)'s indicator, from its range, in the
// unit and with the decimals its read-out shows now.
void VoltLabelIndicator(TVoltMeter* volt, int c, int d);
// The channel captions: text 28261 with the channel number and the range
// text; a changed caption restarts the running mean and puts the channel's
// bars at 0 (or at the relative value).
void VoltUpdateChannelCaptions(TVoltMeter* volt);
// The range text of channel c with the volt unit text.
std::string VoltChannelRangeText(int c);
// Buttons, menus, visibility, colours, captions, frequency range and the
// indicators from the live settings and the records. callerForm: the form it
// runs for (the window itself or the main window).
void VoltApplyDisplaySettings(TVoltMeter* volt, TForm* callerForm);

class TSettings;
class TKX520;

// The launcher's live settings and instrument (null before the launcher is
// there) and its application text at offset ("" without texts).
TSettings* VoltLiveSettings();
TKX520* VoltInstrument();
std::string VoltAppText(int32_t offset);

// ---------------------------------------------------------------------------
// Menu commands: the plain rules, then the commands on the window.

// The measure mode after Measure item `item` (0 to 3: channel item + 1,
// 4: channels 1 and 2) on an instrument of channelCount channels. With fewer
// than three channels items 0 and 1 select that channel alone; otherwise a
// channel item toggles its channel, except that a mode of that channel alone
// stays (the last channel is never removed), mXY becomes the channel alone
// and mNone stays. Other items leave the mode.
TMeasureMode VoltMeasureModeAfter(TMeasureMode mode, int item, int channelCount);
// The acquisition mode after Measure item 6 (stop or start: continuous to
// hold, hold and one shot to continuous) or 7 (one shot); other items leave
// it.
TAcquisitionMode VoltAcquisitionAfter(TAcquisitionMode mode, int item);

// The first input range i (0..count-1) within 1e-6 of sensitivity; -1 for
// none. ranges[i] is the range of item i.
int VoltMatchingRange(Extended sensitivity, const Extended* ranges, int count);

// What an item of the Frequency range submenu of count items stands for:
// the last item Auto, the one before Scope, the others a fixed frequency.
enum class TVoltFrequencyChoice { Fixed, Scope, Auto };
TVoltFrequencyChoice VoltFrequencyChoice(int item, int count);
// The sample frequency Auto starts from: the table's entry 0 in mCh1, else
// entry 1 (the highest the mode allows).
Extended VoltAutoSampleFrequency(TMeasureMode mode,
                                 const TBoundedArray<TMenuItemContent, 0, 25>& table);

// Fast measuring's acquisition: 1000 samples, all after the trigger, no
// trigger time-out.
inline constexpr int32_t kFastRecordLength = 1000;

class TComponent;
class TMenuItem;
class TObject;
using HMENU = uintptr_t;

// Channel 1..4 whose range control c is (the voltmeter's range buttons and
// captions, the oscilloscope's and the spectrum analyzer's range buttons);
// 0 for any other control.
int VoltRangeControlChannel(TVoltMeter* volt, const TComponent* c);

// Measure item Sender: the measure or acquisition mode it gives.
void VoltMeasureMenu(TVoltMeter* volt, TObject* Sender);
// Range item Sender of the channel menu RangeMenuIndex or of the range
// popup: automatic ranging or that range for the channel.
void VoltSelectInputRange(TVoltMeter* volt, TObject* Sender);
// The range popup opens: its kind, channel and check mark.
void VoltInputRangePopup(TVoltMeter* volt);
// Unit item Sender for display PopupDisplay of channel PopupChannel; the
// last item asks for the user's own unit.
void VoltChangeUnits(TVoltMeter* volt, TObject* Sender);
// Precision item Sender for the same display.
void VoltSetPrecision(TVoltMeter* volt, TObject* Sender);
// Asks for the measuring time (0..300 s), acquisition held meanwhile.
void VoltSetMeasuringTime(TVoltMeter* volt);
// The hysteresis of every display, in the window's hysteresis dialog.
void VoltSetHysteresis(TVoltMeter* volt);
// Switches channel's probe x10 and its button.
void VoltProbeAttenuation(TVoltMeter* volt, int channel);
// Shows the full or the simple voltmeter.
void VoltSetSimpleMode(TVoltMeter* volt, bool simpleMode);
// Check marks of the submenu menu (a Handle) about to open, and which
// channel menu or display column is open.
void VoltInitMenuPopup(TVoltMeter* volt, HMENU menu);

// The window's bracket around one of its modal dialogs. While one bracket
// is open the window is busy and a second one is refused (Entered() false,
// nothing changed): the command returns then. With hold the acquisition is
// held meanwhile; the launcher's form style is normal meanwhile. Leaving
// the scope restores style and mode (modeFirst: mode first), also on an
// exception.
class TVoltModalBracket {
public:
    TVoltModalBracket(TVoltMeter* volt, bool hold, bool modeFirst = false);
    ~TVoltModalBracket();
    TVoltModalBracket(const TVoltModalBracket&) = delete;
    TVoltModalBracket& operator=(const TVoltModalBracket&) = delete;
    bool Entered() const { return FEntered; }

private:
    void RestoreMode();
    void RestoreStyle();
    TVoltMeter* FVolt;
    TForm* FMain = nullptr; // the launcher window whose style is restored
    bool FEntered = false;
    bool FHold;
    bool FModeFirst;
    TAcquisitionMode FMode = amContinuous;
    int FStyle = 0; // TFormStyle
};

} // namespace kardeno

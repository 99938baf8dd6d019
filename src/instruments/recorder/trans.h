// The transient recorder window: slow-sampling records that the driver takes
// one sample at a time, shown while they grow (scan or roll mode) and whole
// once they have ended, then handed to automatic saving.
//
// The record runs inside StartButtonClick: the driver's loop processes
// window messages between its polls, so the per-sample updates, the user's
// clicks and timers all run nested in the start handler. Flags keep them
// from re-entering: a start guard from the moment the start button goes
// down until the driver's loop returns, bTransientRecording from then on,
// and the driver's bTransientUpdateMark while the view moves.
#pragma once

#include "components/readout.h"
#include "core/global.h"
#include "dialogs/compdisp.h"
#include "instruments/recorder/transdraw.h"
#include "instruments/recorder/translayout.h"
#include "instruments/shared/scoop2.h"
#include "instruments/shared/valueswin.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "platform/messages.h"
#include "platform/stdctrls.h"
#include "platform/timer.h"

#include <string>

namespace kardeno {

class TKX520;
class TSettings;
class TSizableScrollBar;

class TTrans : public TForm {
public:
    explicit TTrans(TComponent* AOwner);
    ~TTrans() override;
    const char* ClassName() const override { return "TTrans"; }

    // --- the form's events
    virtual void FormCreate(TObject* Sender);
    virtual void FormActivate(TObject* Sender);
    // Lays out the bars, the display and every button from the window's
    // size, the channel count, the measure mode and the simple mode; then the
    // controls refresh and a full redraw. Nothing while the program closes.
    virtual void FormResize(TObject* Sender);
    // Saves the sample frequency, empties the record, pushes the settings.
    virtual void FormShow(TObject* Sender);
    // Puts the saved sample frequency back and releases the launcher button.
    // While a record runs the user is asked before the window closes.
    virtual void FormCloseQuery(TObject* Sender, bool& CanClose);
    virtual void FormClose(TObject* Sender, TCloseAction& Action);
    virtual void FormHide(TObject* Sender);
    virtual void FormDestroy(TObject* Sender);
    // Minimized: the values window goes too.
    virtual void FormDeactivate(TObject* Sender);
    // The recorder's keys; its values window passes its keys here.
    virtual void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // Every 100 ms while an axis, cursor or zoom box is dragged: one redraw
    // when both the window and the settings ask for it.
    virtual void AdjustTimerTimer(TObject* Sender);

    // --- settings, controls and cursors
    virtual void ApplyColors();
    // Fonts, hints and the values window's texts of the present language.
    virtual void ApplyLanguageHints();
    // The live settings into the axes, zoom box, scroll bar, cursors, memos
    // and the values window.
    virtual void ApplySettings();
    // Buttons, glyphs, menus, read-outs, unit labels, cursors and markers
    // from the settings; only once the menus exist and while no record runs.
    virtual void UpdateControls();
    // The values window recalculated from the cursors (while it shows).
    virtual void UpdateCursorValues();
    // Buttons and menu items of the simple mode; a real change lays out.
    virtual void SetSimpleMode(bool simple);
    // The cursors into the cursor table entry of the values window's channel.
    virtual void StoreCursorState();
    // The scroll bar's position and gain into the settings (not while
    // recording).
    virtual void ScrollBarChange(TObject* Sender);
    // A cursor was moved: markers, cursor table and values.
    virtual void DisplayCursorsChange(TObject* Sender);
    // The values window's channel changed: the cursors follow it. An
    // unrecorded channel is refused (the window goes back to a recorded
    // one, or stays where it was when none is recorded).
    virtual void ValuesWindowChannelChange(TObject* Sender);
    virtual void ValuesWindowCursorOptionsChange(TObject* Sender);
    // The values window closes: the cursors go off.
    virtual void ValuesWindowCursorType(TObject* Sender, TCloseAction& Action);
    // The start moment into the window, the time axis and the values window;
    // an equal moment changes nothing.
    virtual void SetStartMoment(TDateTime moment);
    // A measurement is being read into the buffers: until it is taken,
    // the record shown is the one the live settings (being read) describe,
    // not the one shown before.
    void RecordBeingReplaced();
    // A measurement just opened into the window: its start moment (the
    // date and time read-outs with it), its length and its time between
    // samples are those of the record shown; a file of another instrument
    // brings its sample frequency as that time, which a save from here
    // writes. Axes, scroll range, cursors and memos follow.
    void TakeOpenedRecord();
    // The read-out's date and time: the record's start moment, in the
    // program's date and time format.
    void ShowStartReadout();
    // The style word of that format (the program settings').
    uint16_t DateTimeStyle() const;
    // The time between samples of the record shown (the running, finished
    // or opened one), which its time axis and values are labelled with; the
    // measuring time set for the next record while the window holds none.
    Extended ShownSampleTime() const;
    // The length of the record shown; the length set for the next record
    // while the window holds none.
    int32_t ShownRecordLength() const;
    // A record is on screen (running, finished or opened); none before the
    // first record and after Erase, when there is nothing to save.
    bool HoldsRecord() const { return lShownLength > 0; }
    // The settings of the record on screen: the live ones (its view, its
    // channels' gains and offsets) with the input ranges and DC levels it
    // was measured with (those of the measured settings) and its own length,
    // post samples and sample interval, so that a range, length or interval
    // chosen afterwards, which applies to the next record, neither rescales
    // nor relabels the record: its screen, read-out, scroll range, cursors,
    // values and page stay those of the record as measured.
    TSettings& RecordSettings();

    // --- the recording cycle
    // Starts a record and returns when it has ended.
    virtual void StartButtonClick(TObject* Sender);
    // Asks the driver to end the record; nothing else.
    virtual void StopButtonClick(TObject* Sender);
    // One stored sample: places the view and the time read-out, redraws.
    virtual void TransientUpdate();
    // Shows the record whole and sets the window's size limits.
    virtual void MeasurementReady();
    // The record has ended (or the instrument went away): back to idle, the
    // record to automatic saving, the controls refreshed.
    virtual void RecordStopped(TMessage& Message);
    virtual void AutoDiskTimerTimer(TObject* Sender);

    // --- drawing
    virtual void DrawSignals();
    virtual void DrawReferences();
    void ComputeVerticalFactors(int ch);

    // --- buttons
    // The record, its comment memos and the references go. With memos the
    // user is asked first, and Cancel erases nothing; the window's own
    // erase (Sender this, at its show) asks only about the memos and
    // empties the display whatever the answer.
    virtual void EraseButtonClick(TObject* Sender);
    virtual void TimebaseFullViewButtonClick(TObject* Sender);

    // --- menus (the menus unit builds them; menus/transwinmenus.cpp captions them,
    // refreshes their marks and forwards their clicks)
    virtual void BuildMenus();
    // The designed bar and horizontal popup (CreateTransMenus).
    void CreateMenus();
    // Captions of every bar item from the language texts, the record-length
    // list from the recorder's table, then the horizontal and display
    // popups.
    virtual void ApplyLanguageMenus();
    // Fills the horizontal popup.
    virtual void BuildHorizontalMenu();
    virtual void ApplyLanguageHorizontalMenu();
    // The comment-memo popup of the display.
    virtual void ApplyLanguageDisplayMenu();
    // Check marks and enabled states of the bar's submenu with handle, just
    // before it opens.
    virtual void InitMenuPopup(HMENU handle);
    // WM_INITMENUPOPUP refreshes the opening submenu first.
    void WndProc(TMessage& Message) override;
    // The window caption: title and, with withName, the file name.
    virtual void UpdateCaption(bool withName, const std::string& fileName);
    // The click handlers of the recorder's own menu items.
    // Measure's scroll-mode items: scan or roll; any other sender nothing.
    virtual void ScrollMenuItemClick(TObject* Sender);
    virtual void RecordLengthMenuItemClick(TObject* Sender);
    virtual void HorAxisTypeMenuClick(TObject* Sender);
    // OnPopup of HorizontalMenu: TransHorizontalMenuPopupHandler.
    virtual void HorizontalMenuPopup(TObject* Sender);

    // --- components
    TPanel* ButtonBar;
    TCompleteDisplay* Display;
    // The read-out bar; Readout is its form name.
    TScopeReadoutBar* ReadoutBar = nullptr;
    TScopeReadoutBar*& Readout = ReadoutBar;
    TPanel* ScrollbarPanel;
    TSizableScrollBar* ScrollBar;
    // The hint line at the bottom of the window.
    TPanel* HintBar;
    TPanel* MRVBtnBar;
    TMainMenu* MainMenu;
    // The popup of the time axis, scroll bar and read-out.
    TPopupMenu* HorizontalMenu = nullptr;
    TVoltmeterValuesWindow* ValuesWindow;
    TSpeedButton* CommentButton;
    TSpeedButton* StartButton;
    TSpeedButton* StopButton;
    TSpeedButton* TimebaseFullViewButton;
    TSpeedButton* CopyToRefButton;
    TSpeedButton* ReadWavButton;
    TSpeedButton* SaveWavButton;
    TSpeedButton* ZoomButton = nullptr;
    TSpeedButton* InterpolationButton;
    TSpeedButton* PrintButton;
    TSpeedButton* EraseButton;
    TSpeedButton* Ch2Btn;
    TSpeedButton* VoltBtn;
    TSpeedButton* AmpBtn;
    TSpeedButton* OhmBtn;
    TSpeedButton* QuelanOffsetBtn;
    TTimer* AdjustTimer;
    TTimer* AutoDiskTimer;
    // The channel tables, 1 to 4.
    TBoundedArray<TLabel*, 1, 4> UnitLabels{};
    TBoundedArray<TSpeedButton*, 1, 4> InvertBtns{};
    TBoundedArray<TSpeedButton*, 1, 4> CouplingBtns{};
    TBoundedArray<TSpeedButton*, 1, 4> FullViewBtns{};
    TBoundedArray<TSpeedButton*, 1, 4> ProbeGainBtns{};
    // Reference trace buttons, each toggling on its own.
    TBoundedArray<TSpeedButton*, 1, 4> RefButtons{};

    // --- state
    // The window is shown (between show and close, hide or destroy): the end
    // of a measurement reaches the window only while it is set.
    bool bRecording = false;
    // Which reference traces the window shows.
    TBoundedArray<bool, 1, 4> bReferenceShown{};
    TDateTime StartMoment = 0;
    // The time between samples of the record shown; 0 for none.
    Extended rRecordSampleTime = 0;
    // The length of the record shown and the samples its time axis counts
    // from its start; 0 for none.
    int32_t lShownLength = 0;
    int32_t lShownPostSamples = 0;
    // Buffer index of the record's first drawn sample.
    int32_t lIndexOffset = 0;
    // Vertical mapping of traces 1..4 (channels) and 5..8 (references).
    TBoundedArray<Extended, 1, 8> rVertFactor{};
    TBoundedArray<Extended, 1, 8> rVertOffset{};
    TBoundedArray<Extended, 1, 8> rCentreCode{};
    Extended rSamplesPerPixel = 1;
    TCursor2Type SavedCursorType = ctNoCursors;
    TReferenceMode SavedReferenceMode = rmNone;
    bool bGapHintShown = false;
    bool bFullRedraw = false;
    bool bRedrawPending = false;
    bool bRecalibrateRequest = false;
    bool bRecalibrateColors = true;
    bool bFirstActivation = true;
    bool bMenusBuilt = false;
    bool bCursorsUnplaced = true;
    // The values window's channel as the cursors last saw it.
    int32_t wValuesChannel = 1;
    // The last layout (the button bar's lefts, L, R, W, rows).
    TTransLayout Layout{};
    int32_t nMinClientWidth = 477;
    int32_t nMinClientHeight = 300;
    Extended rSavedSampleFrequency = 0;
    TBoundedArray<Extended, 1, 4> rUserOffset{};
    TBoundedArray<Extended, 1, 4> rUserGain{{1, 1, 1, 1}};
    // Zoom history: the views before each zoom (entry 0 the view of
    // creation) and the entry the next undo restores.
    TScopeZoomHistory ZoomHistory{};
    int32_t nZoomHistoryIndex = 0;
    // A start runs: from the start button going down until the driver's
    // loop has returned.
    bool bStarting() const { return FbStarting; }

    // --- keys and buttons (transkeys.h has their rules)
    // A channel's full-view button steps its Tag (full, top half, bottom
    // half, user view) and applies that view; a view that is none of the
    // first three becomes the channel's user view first.
    virtual void FullViewBtnClick(TObject* Sender);
    // A new comment memo "Memo n" on the display.
    virtual void CommentButtonClick(TObject* Sender);
    // The channel buttons; each carries its channel in Tag.
    virtual void InvertButtonClick(TObject* Sender);
    virtual void CouplingButtonClick(TObject* Sender);
    virtual void ProbeGainBtnClick(TObject* Sender);
    // The scroll bar's double click: the whole record.
    virtual void ScrollBarDblClick(TObject* Sender);
    // Shows or hides the zoom box with the button.
    virtual void ZoomButtonClick(TObject* Sender);
    // A zoom rectangle was drawn: the present view into the zoom history
    // (up to entry 9), then the rectangle's view. A channel whose zoom gain
    // is 0 or not a number keeps its view.
    virtual void DisplayStopZoom(TObject* Sender);
    // What the zoom box computed from the rectangle drawn last.
    virtual TZoomResult ZoomBoxResult();
    virtual void CopyToRefButtonClick(TObject* Sender);
    // The reference mode from the four reference buttons.
    virtual void RefButtonClick(TObject* Sender);
    virtual void ReadWavButtonClick(TObject* Sender);
    virtual void SaveWavButtonClick(TObject* Sender);
    virtual void PrintButtonClick(TObject* Sender);
    // Step and the last linear or quadratic interpolation in turn.
    virtual void InterpolationButtonClick(TObject* Sender);
    // Notes whether a press fell left or right of the graph.
    virtual void DisplayMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                  int Y);
    // Channel 1 or 2 on or off by a double click on its side (not while
    // recording).
    virtual void DisplayDblClick(TObject* Sender);
    // A dragged vertical axis sets its channel's offset and gain.
    virtual void DisplayVertAxisChange(TObject* Sender);
    virtual void DisplayStartAdjust(TObject* Sender);
    virtual void DisplayStopAdjust(TObject* Sender);
    // The volt, ampere and ohm buttons (never shown).
    virtual void AVOBtnClick(TObject* Sender);
    // The hidden zero-offset button: nothing.
    virtual void QuelanOffsetBtnClick(TObject* Sender);

protected:
    // The graph's trace buffers (tests and benchmarks replace it).
    virtual TTraceSink& Traces();
    // The driver's channel count (2 without a driver).
    int ChannelCount() const;

private:
    // The question whether the comments of the last record go, asked once
    // the window shows (posted by its show, which empties the display).
    void AskToRemoveMemos();
    UINT FMemoQuestionMessage = 0;
    bool FbMemoQuestionPosted = false;
    // The keys, the buttons of keys and clicks, the display's and scroll
    // bar's events to their handlers.
    void ConnectKeysAndButtons();
    void LockControls(bool locked);
    std::unique_ptr<TSettings> FRecordSettings;
    // The live length, post samples and interval become those of the
    // record shown (a record starts or is opened).
    void TakeRecordTimeBase(const TSettings& s);
    // The record's ranges into the vertical axes and the cursors.
    void ShowRecordRanges(const TSettings& r);
    bool AxesShowRanges(const TSettings& r) const;
    void RunRecord();
    void FinishRecord();
    void AutomaticStart();
    void LoadDesignGlyphs();
    void ReduceToChannelCount(int channels);
    std::unique_ptr<TTraceSink> FGraphSink;
    bool FbStarting = false;
    // RecordStopped has run for the current record.
    bool FbRecordStopped = false;
    // The read-out's lamp and the hint bar tell that the record lacks
    // samples (lost) or nothing.
    void ShowGapWarning(bool lost);
    // The read-out's sample interval and length: the record shown.
    void ShowRecordReadout();
    bool FbFirstActivationDone = false;
    // A channel change of the values window is being handled.
    bool FbChannelChanging = false;
    // The main window's closing flag.
    bool Closing() const;
    void SetCursorMarkers();
    void ApplyCursorRestore(const TTransCursorRestore& r);
    // The cursors on channel c's scales over the record shown, at the places
    // its cursor table entry keeps (within the record).
    void PlaceStoredCursors(int c);
    // The moment the values window counts its times from: the record's
    // start on a clock-time axis, else none (times from the record's start).
    TDateTime ValuesStartMoment() const;
    // Brings a volt cursor that a range or a record left beyond the graph
    // back onto it: to the row it stood on before when that was inside,
    // else to the nearest edge; the cursor table follows.
    void KeepVoltCursorsInside(int leftRow, int rightRow);
    // Channel n's full-view button shows view (glyph and hint) when its Tag
    // changes.
    void SetFullViewButton(int n, int view);
    // The mask of channel buttons the values window disables: the channels
    // not recorded.
    int32_t ChannelMask() const;
    void ShowValuesWindow();
    void ReleaseLauncherButton();
};

extern TTrans* Trans;

} // namespace kardeno

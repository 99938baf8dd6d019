// The oscilloscope window.
#pragma once

#include "components/readout.h"
#include "core/global.h"
#include "dialogs/compdisp.h"
#include "instruments/scope/scopcurs.h"
#include "instruments/scope/scopeactivation.h"
#include "instruments/shared/autosetup.h"
#include "instruments/shared/scoop2.h"
#include "instruments/shared/valueswin.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"
#include "platform/timer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kardeno {

class TGraphTraceSink;
class TScopeDrawing;
class TSizableScrollBar;
class TTriggerPosBar;

// The oscilloscope window: display, tool bar, read-out bar, scroll-bar panel
// and hint bar, the popups and the menu bar, the values window, and the
// window's view state. The geometry, activation and key rules live in plain
// units (scooplayout, scopeactivation, scoop2, drawing); the window feeds
// them through small adapters and writes their results into its controls.
class TScope : public TForm {
public:
    explicit TScope(TComponent* AOwner);
    ~TScope() override;
    const char* ClassName() const override { return "TScope"; }

    // Processes and draws the new record of the live settings (the drawing
    // engine with the launcher's settings, driver and references).
    virtual void DrawMeasurement();
    // Cursor positions and values into the live settings.
    virtual void StoreCursorState();
    // The cursors to the positions and values the live settings keep (after
    // a measurement with its settings was opened).
    void RestoreCursorState();
    // The time cursors at samples of the record (in XY mode kept, the X
    // cursors at the same share of the graph's width).
    void PlaceTimeCursors(int32_t left, int32_t right);
    virtual void UpdateCursorValues();
    // Live settings into display, axes, bars and menus, by the area marks.
    virtual void ApplySettings();
    // The settings of the record on screen: the live ones, but with the
    // input ranges and DC levels, the time base (sample frequency, record
    // length, pre-trigger) and the averaging the record was measured with,
    // held or until the next record comes, whatever the settings say since:
    // a range stepped by the automatic ranging, a settings file opened or a
    // time base chosen for the next measurement neither stretch nor rescale
    // the record shown.
    TSettings& RecordSettings();
    // Buttons, glyphs, labels, menus, read-out and cursors.
    virtual void UpdateControls();
    virtual void ApplyColors();
    // The values window's menu items: the XY group or the Yt group.
    virtual void SetValuesWindowMenus(bool bXY);
    // The menu bar from the popups, once; then the averaging popup.
    virtual void BuildMenus();
    // The bar's, the memo popup's and the averaging popup's captions.
    virtual void ApplyLanguageMenus();
    // The popups' captions, the window caption, the values window's title
    // and the undo-zoom caption.
    virtual void FillMenus();
    // Appends to AverageMenu 20 items with the captions and click of the
    // bar's averaging items.
    void BuildAverageMenu();
    // The popups made (CreateScopePopups) and their captions
    // (SetScopeMenuTexts), for the window's construction and its ports.
    void CreatePopups();
    void SetMenuTexts();
    // Only while AverageMenu holds exactly 20 items: item i takes the caption
    // of the bar's averaging item i.
    void ApplyAverageMenuCaptions();
    void ApplyDisplayMenuCaptions();
    // Caption: title, for USB instruments the serial number, and with name
    // the file name as it is on disk in parentheses.
    // Without a name the part of the caption from its first "(" stays.
    virtual void UpdateCaption(bool withName, const std::string& fileName);

    // Menu events. Each passes its Sender on to the menu routine of the same
    // purpose and does nothing else (virtual, so tests see the calls).
    virtual void MainMenuItemClick(TObject* Sender);
    virtual void FileMenuPopup(TObject* Sender);
    virtual void FileMenuItemClick(TObject* Sender);
    virtual void FileTypeMenuItemClick(TObject* Sender);
    virtual void FileReadModeMenuItemClick(TObject* Sender);
    virtual void MeasureMenuItemClick(TObject* Sender);
    virtual void AverageMenuClick(TObject* Sender);
    virtual void ChannelAdjustMenuPopup(TObject* Sender);
    virtual void ChannelAdjustMenuItemClick(TObject* Sender);
    virtual void SensitivityMenuClick(TObject* Sender);
    virtual void CouplingMenuClick(TObject* Sender);
    virtual void InvertMenuClick(TObject* Sender);
    virtual void UnitsMenuClick(TObject* Sender);
    virtual void MouseSensMenuItemClick(TObject* Sender);
    virtual void HorizontalMenuPopup(TObject* Sender);
    virtual void HorizontalMenuClick(TObject* Sender);
    virtual void SamplFreqMenuItemClick(TObject* Sender);
    virtual void RecLenMenuItemClick(TObject* Sender);
    virtual void PreTrigMenuItemClick(TObject* Sender);
    virtual void HorMouseSensMenuItemClick(TObject* Sender);
    virtual void TriggerMenuPopup(TObject* Sender);
    virtual void TrigMenuItemClick(TObject* Sender);
    virtual void TrigSourceMenuItemClick(TObject* Sender);
    virtual void TrigModeMenuItemClick(TObject* Sender);
    virtual void CursorsMenuPopup(TObject* Sender);
    virtual void CursorMenuItemClick(TObject* Sender);
    virtual void MathMenuPopup(TObject* Sender);
    virtual void MathMenuItemClick(TObject* Sender);
    virtual void ReferenceMenuItemClick(TObject* Sender);
    virtual void SettingsMenuItemClick(TObject* Sender);
    virtual void HelpMenuItemClick(TObject* Sender);
    virtual void VertViewMenuPopup(TObject* Sender);
    virtual void VertViewMenuItemClick(TObject* Sender);
    virtual void HorViewMenuPopup(TObject* Sender);
    virtual void HorViewMenuItemClick(TObject* Sender);
    virtual void EnvelopeMenuPopup(TObject* Sender);
    virtual void EnvelopeMenuItemClick(TObject* Sender);
    virtual void EnvelopeModeMenuItemClick(TObject* Sender);
    virtual void EnvelopeNumberMenuItemClick(TObject* Sender);
    virtual void UndoZoomMenuPopup(TObject* Sender);
    virtual void RemoveMemosMenuPopup(TObject* Sender);
    virtual void RemoveAllMemosClick(TObject* Sender);
    virtual void FileExportClick(TObject* Sender);
    // The window's own menu events.
    void ReferenceMenuPopup(TObject* Sender);
    void AverageMenuPopup(TObject* Sender);
    // One step back in the zoom history of the window whose zoom button
    // opened the popup.
    virtual void UndoZoomMenuClick(TObject* Sender);
    // Fonts and hints from the language (when the window exists).
    virtual void FillHints();
    // The next time-base view after the one the button's Tag shows.
    virtual void TimebaseFullViewButtonClick(TObject* Sender);

    // --- form events
    void FormCreate(TObject* Sender);
    virtual void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void FormHide(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // The keyboard commands (live settings, views, automatic set-up).
    virtual void ScopeKeyDown(uint16_t& Key, TShiftState Shift);
    // The simple layout (probe buttons, fewer controls) or the full one.
    virtual void ApplyScopeSimpleMode(bool simple);
    // Arranges every part for the client size (nothing after the exit
    // button; polling off while it works).
    void LayoutScopeWindow();

    // --- the values window's events (cursor coupling)
    virtual void ValuesWindowChannelChange(TObject* Sender);
    virtual void ValuesWindowCursorOptionsChange(TObject* Sender);
    virtual void ValuesWindowClose(TObject* Sender, TCloseAction& Action);

    // --- tool-bar and component events
    // A tool-bar button's click, passed to the button's own handler.
    virtual void ToolButtonClick(TObject* Sender);
    void AutoButtonClick(TObject* Sender);
    void InvertButtonClick(TObject* Sender);
    void CouplingButtonClick(TObject* Sender);
    void ProbeGainBtnClick(TObject* Sender);
    void ShowChButtonClick(TObject* Sender);
    void TriggerButtonClick(TObject* Sender);
    void MathButtonClick(TObject* Sender);
    void CopyToRefButtonClick(TObject* Sender);
    void RefButtonClick(TObject* Sender);
    virtual void ReadWavButtonClick(TObject* Sender);
    virtual void SaveWavButtonClick(TObject* Sender);
    virtual void PrintButtonClick(TObject* Sender);
    void ZoomButtonClick(TObject* Sender);
    void EnvelopeButtonClick(TObject* Sender);
    void AverageButtonClick(TObject* Sender);
    void InterpolationButtonClick(TObject* Sender);
    // Hold during a drag on a long record (the display's and the scroll
    // bar's adjust events).
    void StartAdjust(TObject* Sender);
    void StopAdjust(TObject* Sender);
    void SizableScrollBar1Change(TObject* Sender);
    void SizableScrollBar1DblClick(TObject* Sender);
    void TriggerPosBar1Change(TObject* Sender);
    void DisplayVertAxisChange(TObject* Sender);
    void DisplayTrigChange(TObject* Sender);
    void CursorsChange(TObject* Sender);
    void DisplayStartZoom(TObject* Sender);
    void StopZoom(TObject* Sender);
    void DisplayMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DisplayDblClick(TObject* Sender);
    // The redraw of a held record (Timer1, also the last step of
    // UpdateControls).
    void Timer1Timer(TObject* Sender);

    // What the routines of scoop2 reach: settings, driver, this window and
    // its view state (valid while the launcher services exist).
    TScoop2Context Scoop2Context();

    TCompleteDisplay* Display;
    // The read-out bar over the graph (component name "Readout").
    TScopeReadoutBar* ReadoutBar;
    TPanel* ButtonBar;
    // The edition's simple-mode bar, hidden.
    TPanel* MRVBtnBar;
    TSizableScrollBar* SizableScrollBar1;
    TTriggerPosBar* TriggerPosBar1;
    // Redraws while the user drags in a non-continuous mode; off at creation.
    TTimer* Timer1;
    TSpeedButton* CommentButton;
    TSpeedButton* HoldRunButton;
    TSpeedButton* OneShotButton;
    TSpeedButton* TimebaseFullViewButton;
    TSpeedButton* TriggerButton;
    TSpeedButton* CopyToRefButton;
    TSpeedButton* ReadWavButton;
    TSpeedButton* SaveWavButton;
    TSpeedButton* MathButton;
    TSpeedButton* ZoomButton;
    TSpeedButton* PrintButton;
    TSpeedButton* AutoSetupButton;
    TSpeedButton* EnvelopeButton;
    TSpeedButton* AverageButton;
    TSpeedButton* InterpolationButton;
    // The channel-2 input-mode buttons and the hint bar's two buttons: built
    // hidden, without behaviour.
    TSpeedButton* Ch2Btn;
    TSpeedButton* VoltBtn;
    TSpeedButton* AmpBtn;
    TSpeedButton* OhmBtn;
    TSpeedButton* DigOutBtn;
    TSpeedButton* ExtTrigBtn;
    // Per channel 1..4 (Tag: the channel; a full-view button's Tag its view).
    TBoundedArray<TLabel*, 1, 4> UnitLabels{};
    TBoundedArray<TSpeedButton*, 1, 4> ShowButtons{};
    TBoundedArray<TSpeedButton*, 1, 4> AutoBtns{};
    TBoundedArray<TSpeedButton*, 1, 4> InvertBtns{};
    TBoundedArray<TSpeedButton*, 1, 4> CouplingBtns{};
    TBoundedArray<TSpeedButton*, 1, 4> FullViewBtns{};
    TBoundedArray<TSpeedButton*, 1, 4> ProbeGainBtns{};
    // Reference trace buttons, each toggling on its own.
    TBoundedArray<TSpeedButton*, 1, 4> RefButtons{};
    // Which reference traces the window shows.
    TBoundedArray<bool, 1, 4> bReferenceShown{};
    // The hint line at the bottom of the window.
    TPanel* HintBar;
    // 13 top items, filled once from the popups by BuildMenus.
    TMainMenu* MainMenu;
    // The designed top items of the bar, in bar order: File, Measure,
    // Channel 1 to 4, Horizontal, Trigger, Cursors, Math, Reference,
    // Settings, Help.
    TMenuItem* MainMenuItem01;
    TMenuItem* MainMenuItem02;
    TMenuItem* MainMenuItem03;
    TMenuItem* MainMenuItem04;
    TMenuItem* MainMenuItem12;
    TMenuItem* MainMenuItem13;
    TMenuItem* MainMenuItem05;
    TMenuItem* MainMenuItem06;
    TMenuItem* MainMenuItem07;
    TMenuItem* MainMenuItem08;
    TMenuItem* MainMenuItem11;
    TMenuItem* MainMenuItem09;
    TMenuItem* MainMenuItem10;
    // The popups, masters of the bar (their items belong to the form).
    TPopupMenu* FileMenu;
    TPopupMenu* ChannelAdjustMenu;
    TPopupMenu* HorizontalMenu;
    // Items(0): trigger sources in menu order (ch1 to ch4, none, external,
    // analog external, AND, OR, XOR, generator start, new, stop, PXI);
    // Items(1): trigger kinds by TTrigKind ordinal.
    TPopupMenu* TriggerMenu;
    TPopupMenu* CursorsMenu;
    TPopupMenu* MathMenu;
    TPopupMenu* ReferenceMenu;
    TPopupMenu* VertViewMenu;
    TPopupMenu* HorViewMenu;
    TPopupMenu* EnvelopeMenu;
    // Empty until BuildAverageMenu.
    TPopupMenu* AverageMenu;
    TPopupMenu* UndoZoomMenu;
    TMenuItem* Undo1;
    TPopupMenu* RemoveMemosMenu;
    TMenuItem* RemoveAllMemos;
    // The edition's simple-mode popup (empty).
    TPopupMenu* MrvMenu;
    // The bar has been built.
    bool bMenusBuilt = false;
    // The channel the channel commands act on (0: none, 1 to 4).
    int32_t MenuChannel = 0;
    TPanel* ScrollBarPanel;
    // Menu refresh: WM_INITMENUPOPUP of the bar runs UpdateScopeMenuPopup
    // before the submenu shows.
    void WndProc(TMessage& Message) override;
    TVoltmeterValuesWindow* ValuesWindow;
    // The next activation runs the set-up (placement, polling, layout).
    bool bColorsChanged = true;

    // --- state
    bool bRedrawPending = false;
    TAcquisitionMode amModeBeforeAdjust{};
    bool bCursorsUnplaced = true;
    // The values window's channel as the cursors last saw it.
    int32_t nValuesChannel = 1;
    // The time cursors' sample numbers while XY mode uses the cursors for
    // columns; -1 outside XY mode. Leaving XY mode puts them back.
    int32_t lTimeCursorLeft = -1;
    int32_t lTimeCursorRight = -1;
    int MinClientWidth = 603;
    int MinClientHeight = 300;
    // The user view of each channel.
    TBoundedArray<Extended, 1, 4> rUserOffset{};
    TBoundedArray<Extended, 1, 4> rUserGain{{1, 1, 1, 1}};
    // Zoom history and the user time-base view.
    TScopeViewState View;
    TAutoSetupState AutoSetup;
    // The number-input dialog's remembered time-out of the time-out keys.
    Extended rRememberedTimeOut = 0;
    // Processes and draws the records; holds bFirstDraw, nEnvelopeCount,
    // bRestartEnvelope and RecalcReference.
    TScopeDrawing& Drawing() { return *FDrawing; }
    // The last activation ran the set-up branch.
    bool bSetupRan = false;

    // A channel's full-view button steps its Tag and applies that view.
    virtual void FullViewButtonClick(TObject* Sender);
    // What the file, measure and settings commands call on the window.
    virtual void HoldRunButtonClick(TObject* Sender);
    virtual void OneShotButtonClick(TObject* Sender);
    virtual void AutoSetupButtonClick(TObject* Sender);
    virtual void CommentButtonClick(TObject* Sender);

    // WM_GETDLGCODE: the default answer with DLGC_WANTARROWS added, so the
    // arrow keys reach the key handler.
    void WMGetDlgCode(TMessage& Message);

private:
    class TWindowAdapter;
    class TActivationAdapter;
    std::unique_ptr<TWindowAdapter> FWindow;
    std::unique_ptr<TActivationAdapter> FActivation;
    std::unique_ptr<TGraphTraceSink> FTraceSink;
    std::unique_ptr<TScopeDrawing> FDrawing;
    // The held record's settings (RecordSettings), and the time base the
    // axis, zoom box, bars, cursors and memos show.
    std::unique_ptr<TSettings> FRecordSettings;
    struct TShownTimeBase {
        Extended SampleFrequency = 0;
        int32_t RecordLength = -1;
        int32_t PostSamples = -1;
        int32_t HorOffset = -1;
        Extended HorGain = 0;
        Extended PreTrigValue = 0;
        TPreTrigKind PreTrigKind = ptTime;
        bool XY = false;
        bool operator==(const TShownTimeBase&) const = default;
    };
    TShownTimeBase FShownTimeBase;
    // The scroll and trigger-position bars and the cursors show a held
    // record's time base, which is not a setting of the next record: their
    // changes are not taken then.
    bool FShowingHeldTimeBase = false;
    static TShownTimeBase TimeBaseOf(const TSettings& s);
    // The record's time base into the horizontal axis, zoom box, scroll and
    // trigger-position bars, cursors and memos.
    void ShowRecordTimeBase(const TSettings& r);
    // The record's sample frequency and length in the read-out bar (which
    // the hard copy prints too).
    void ShowReadoutTimeBase(const TSettings& r);
    // The record's input ranges into the vertical axes (the horizontal one
    // in XY) and the measuring cursors; the ranges shown are kept in
    // FShownRanges. The trigger symbols and the zoom box stay with the live
    // settings: they set what the next acquisition does.
    void ShowRecordRanges(const TSettings& r);
    std::unique_ptr<TSettings> FShownRanges;
    // The channel count the layout last used (for the read-out slots).
    int ChannelCount() const;
    void BuildComponents();
    void WriteLayout(const TScopeLayout& l);
    void ApplyFontsAndHints();
    void RunLayout();
    // The display lays its parts out again at its present size.
    void RelayDisplay();
    // What the cursor coupling reaches.
    TScopeCursorContext CursorContext();
    // The tool-bar buttons' and components' events to their handlers.
    void WireEvents();
    // The last glyph each view button loaded (so a glyph is loaded only when
    // the view changes).
    void SetViewButtonLook(TSpeedButton* button, int32_t tag, const char* glyph,
                           const std::string& hint);
    std::string FHoldRunGlyph;
    bool FInLayout = false;
    bool FRelayout = false;
};

extern TScope* Scope;

} // namespace kardeno

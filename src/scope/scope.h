// The oscilloscope window.
#pragma once

#include "app/global.h"
#include "components/compdisp.h"
#include "components/readout.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "scope/valueswin.h"

#include <cstdint>
#include <string>

namespace kardeno {

class TSizableScrollBar;
class TTriggerPosBar;

class TScope : public TForm {
public:
    explicit TScope(TComponent* AOwner);
    ~TScope() override;
    const char* ClassName() const override { return "TScope"; }

    // Processes and draws the new record of the live settings.
    virtual void DrawMeasurement() {}
    // Cursor positions and values into the live settings.
    virtual void StoreCursorState() {}
    // Live settings into display, axes, bars and menus, by the area marks.
    virtual void ApplySettings() {}
    // Buttons, glyphs, labels, menus, read-out and cursors.
    virtual void UpdateControls() {}
    virtual void ApplyColors() {}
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
    // Only while AverageMenu holds exactly 20 items: item i takes the caption
    // of the bar's averaging item i.
    void ApplyAverageMenuCaptions();
    void ApplyDisplayMenuCaptions();
    // Caption: title, for USB instruments the serial number, and with name
    // the lower-cased file name in parentheses.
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
    virtual void UndoZoomMenuClick(TObject* Sender) { (void)Sender; }
    virtual void FillHints() {}
    // Horizontal gain 1, offset 0.
    virtual void TimebaseFullViewButtonClick(TObject* Sender) { (void)Sender; }
    virtual void FormActivate(TObject* Sender) { (void)Sender; }
    virtual void ScopeKeyDown(uint16_t& Key, TShiftState Shift) {
        (void)Key;
        (void)Shift;
    }
    // The simple layout (probe buttons, fewer controls) or the full one.
    virtual void ApplyScopeSimpleMode(bool simple) { (void)simple; }

    TCompleteDisplay* Display;
    TScopeReadoutBar* ReadoutBar;
    TSpeedButton* OneShotButton;
    TSpeedButton* TimebaseFullViewButton;
    TSpeedButton* CopyToRefButton;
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
    // The bar has been built.
    bool bMenusBuilt = false;
    // The channel the channel commands act on (0: none, 1 to 4).
    int32_t MenuChannel = 0;
    TPanel* ScrollBarPanel;
    // Menu refresh: WM_INITMENUPOPUP of the bar runs UpdateScopeMenuPopup
    // before the submenu shows.
    void WndProc(TMessage& Message) override;
    TVoltmeterValuesWindow* ValuesWindow;
    bool bColorsChanged = true;

    // Used by the horizontal, trigger and cursor menu commands.
    TTriggerPosBar* TriggerPosBar1 = nullptr;
    TSizableScrollBar* SizableScrollBar1 = nullptr;
    bool bCursorsNotPlaced = true;
    int32_t CursorChannel = 1;
    // A channel's full-view button steps its Tag and applies that view.
    virtual void FullViewButtonClick(TObject* Sender) { (void)Sender; }
    // What the file, measure and settings commands call on the window.
    virtual void HoldRunButtonClick(TObject* Sender) { (void)Sender; }
    virtual void OneShotButtonClick(TObject* Sender) { (void)Sender; }
    virtual void AutoSetupButtonClick(TObject* Sender) { (void)Sender; }
    virtual void CommentButtonClick(TObject* Sender) { (void)Sender; }
    // Down for linear and quadratic interpolation; its Tag holds the type.
    TSpeedButton* InterpolationButton = nullptr;
};

extern TScope* Scope;

} // namespace kardeno

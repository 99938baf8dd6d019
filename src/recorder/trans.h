// The transient recorder window.
#pragma once

#include "app/global.h"
#include "components/compdisp.h"
#include "components/readout.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "platform/messages.h"
#include "scope/scoop2.h"
#include "scope/valueswin.h"

#include <string>

namespace kardeno {

class TSizableScrollBar;

class TTrans : public TForm {
public:
    explicit TTrans(TComponent* AOwner);
    ~TTrans() override;
    const char* ClassName() const override { return "TTrans"; }

    virtual void AdjustTimerTimer(TObject* Sender) { (void)Sender; }
    virtual void ApplyColors() {}
    virtual void ApplyLanguageHints() {}
    virtual void ApplySettings() {}
    virtual void UpdateControls() {}
    virtual void BuildMenus();
    virtual void ApplyLanguageMenus();
    virtual void FormActivate(TObject* Sender) { (void)Sender; }
    // The recorder's keys; its values window passes its keys here.
    virtual void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
        (void)Sender, (void)Key, (void)Shift;
    }
    // Handles a record while one is in progress.
    virtual void MeasurementReady() {}
    virtual void RecordStopped(TMessage& Message) { (void)Message; }
    virtual void SetSimpleMode(bool simple) { (void)simple; }
    virtual void StoreCursorState() {}
    // One streamed sample: places the view, LED and time read-out, redraws.
    virtual void TransientUpdate() {}

    // A record is in progress (from the user's start to its end).
    bool bRecording = false;
    TCompleteDisplay* Display;
    // The read-out bar (made by the window; null until then).
    TScopeReadoutBar* ReadoutBar = nullptr;
    // Reference trace buttons, each toggling on its own.
    TBoundedArray<TSpeedButton*, 1, 4> RefButtons{};
    // Which reference traces the window shows.
    TBoundedArray<bool, 1, 4> bReferenceShown{};
    // The hint line at the bottom of the window.
    TPanel* HintBar;
    TMainMenu* MainMenu;
    TVoltmeterValuesWindow* ValuesWindow;

    // --- menus (transmenus.h builds them)
    // Fills the horizontal popup.
    virtual void BuildHorizontalMenu();
    // The window caption: title and, with withName, the file name.
    virtual void UpdateCaption(bool withName, const std::string& fileName) {
        (void)withName, (void)fileName;
    }
    // The click handlers of the recorder's own menu items.
    virtual void ScrollMenuItemClick(TObject* Sender) { (void)Sender; }
    virtual void RecordLengthMenuItemClick(TObject* Sender) { (void)Sender; }
    virtual void HorAxisTypeMenuClick(TObject* Sender) { (void)Sender; }
    // The popup of the time axis, scroll bar and read-out.
    TPopupMenu* HorizontalMenu = nullptr;
    // OnPopup of HorizontalMenu: TransHorizontalMenuPopupHandler.
    virtual void HorizontalMenuPopup(TObject* Sender);
    bool bMenusBuilt = false;

    // Zoom history: the views before each zoom (entry 0 the view of
    // creation), the entry the next undo restores, and the zoom button that
    // opens the oscilloscope's undo popup (made by the window; null until
    // then).
    TScopeZoomHistory ZoomHistory{};
    int32_t nZoomHistoryIndex = 0;
    TSpeedButton* ZoomButton = nullptr;

    // Used by the horizontal, cursor and reference menu commands.
    TSizableScrollBar* ScrollBar = nullptr;
    bool bCursorsNotPlaced = true;
    int32_t CursorChannel = 1;
    virtual void DrawSignals() {}
    virtual void DrawReferences() {}
    virtual void FormResize(TObject* Sender) { (void)Sender; }
    // A channel's full-view button steps its Tag and applies that view.
    virtual void FullViewBtnClick(TObject* Sender) { (void)Sender; }
    // What the file, measure and settings commands call on the window.
    virtual void StartButtonClick(TObject* Sender) { (void)Sender; }
    virtual void StopButtonClick(TObject* Sender) { (void)Sender; }
    virtual void SetStartMoment(TDateTime moment) { (void)moment; }
    virtual void CommentButtonClick(TObject* Sender) { (void)Sender; }
    // Down for linear and quadratic interpolation; its Tag holds the type.
    TSpeedButton* InterpolationButton = nullptr;
};

extern TTrans* Trans;

} // namespace kardeno

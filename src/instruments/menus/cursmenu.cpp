/*
 * Runs the cursor-type and math-mode menus shared by the oscilloscope, the recorder and the
 * spectrum analyzer. When the cursor popup opens, its handler works out the window from the
 * component that opened it and leaves that window's code in the popup's Tag; the click handler
 * reads the Tag and resets it to 0. A click in a bar's menu is instead located by searching the
 * three bars. The choice goes into the shared settings first, and the cursor placement and trace
 * visibility that follow are derived from those settings. The functions between the handlers are
 * plain mappings without state.
 */
#include "instruments/menus/cursmenu.h"

#include "components/graph.h"
#include "components/vscursor.h"
#include "dialogs/compdisp.h"
#include "driver/adkx520.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/spectrum.h"
#include "menucore/menucore.h"
#include "platform/sysutils.h"

#include <algorithm>

namespace kardeno {

namespace {

// Compares component identity, so a null opener or a window without a display matches nothing and
// the popup is then credited to no window.
bool OpenedOver(const TComponent* opener, const TCompleteDisplay* display) {
    return opener && display &&
           (opener == display->GraphDisplay || opener == display->Cursors ||
            opener == display->ZoomBox);
}

// Looks at direct children only; an item of a nested submenu gives -1, as do a null sender and a
// null menu.
int IndexIn(const TObject* sender, const TMenuItem* menu) {
    if (!sender || !menu) return -1;
    for (int i = 0; i < menu->Count(); ++i)
        if (menu->Items(i) == sender) return i;
    return -1;
}

// One window's part of the cursor command.
struct TCursorWindow {
    TCompleteDisplay* Display = nullptr;
    TForm* ValuesWindow = nullptr;
    // Points at the window's own flag, so clearing it here ends the placement for the window
    // itself. Null marks a window that does not exist.
    bool* bNotPlaced = nullptr;
    int32_t* CursorChannel = nullptr;
    int32_t ValuesChannel = 1;
    TCursorTable* Records = nullptr;
    TCursor2Type Type = ctNoCursors;
    // Start and End bound the visible part, in samples for the scope and recorder and in bins for
    // the spectrum.
    int32_t Start = 0;
    int32_t End = 0;
};

// Collects one window's cursor data. The type, values channel and view are copies taken now, while
// the flag, cursor channel and records point at live data. Call it after SetCursorType, or Type
// still holds the earlier choice.
TCursorWindow CursorWindow(int code) {
    TSettings& settings = MenuContext.Settings();
    TCursorWindow w;
    if (code == dtScope && MenuContext.Scope) {
        TScope* s = MenuContext.Scope;
        w = {s->Display,
             s->ValuesWindow,
             &s->bCursorsUnplaced,
             &s->nValuesChannel,
             s->ValuesWindow ? s->ValuesWindow->ActiveChannel : 1,
             &settings.ScopeCursors(),
             settings.ctScopeCursorType()};
    } else if (code == dtTrans && MenuContext.Trans) {
        TTrans* t = MenuContext.Trans;
        w = {t->Display,
             t->ValuesWindow,
             &t->bCursorsUnplaced,
             &t->wValuesChannel,
             t->ValuesWindow ? t->ValuesWindow->ActiveChannel : 1,
             &settings.TransCursors(),
             settings.ctTransCursorType()};
    } else if (code == dtSpectrum && MenuContext.Spectrum) {
        TSpectrum* sp = MenuContext.Spectrum;
        w = {sp->Display,
             sp->ValuesWindow,
             &sp->bCursorsUnplaced,
             &sp->nCursorChannel,
             sp->ValuesWindow ? sp->ValuesWindow->nChannel : 1,
             &settings.SpectrumCursors(),
             settings.ctSpectrumCursorType()};
    } else {
        // The default record has a null bNotPlaced, which makes PlaceFirstCursors return without
        // touching anything.
        return w;
    }
    if (code == dtSpectrum) {
        w.Start = settings.lSpectrumHorOffset();
        w.End = ViewEnd(w.Start, SpectrumBins, settings.rSpectrumHorGain());
    } else {
        // The recorder's view lies on the record it shows.
        const int32_t length =
            code == dtTrans ? MenuContext.Trans->ShownRecordLength() : settings.lRecordLength();
        w.Start = settings.lHorOffset();
        w.End = ViewEnd(w.Start, length, settings.rHorGain());
    }
    return w;
}

// Each window keeps its own cursor type; a code outside the three changes nothing.
void SetCursorType(int code, TCursor2Type type) {
    TSettings& settings = MenuContext.Settings();
    if (code == dtScope)
        settings.SetctScopeCursorType(type);
    else if (code == dtTrans)
        settings.SetctTransCursorType(type);
    else if (code == dtSpectrum)
        settings.SetctSpectrumCursorType(type);
}

// Works once per window: the flag is cleared on the first run with cursors switched on, so later
// menu clicks leave cursors the user has moved where they are. With ctNoCursors the flag stays set
// for later.
void PlaceFirstCursors(const TCursorWindow& w) {
    if (!w.bNotPlaced || w.Type == ctNoCursors) return;
    // The spectrum's cursors start inside its graph, where its own rule puts
    // them (the scope's places, half the range below zero, lie below a
    // spectrum's scale); it may have placed them already when the new type
    // reached it.
    if (TSpectrum* sp = MenuContext.Spectrum; sp && w.Display == sp->Display) {
        sp->PlaceFirstCursors();
        return;
    }
    if (!*w.bNotPlaced) return;
    *w.bNotPlaced = false;
    TSettings& settings = MenuContext.Settings();
    const TKX520* driver = MenuContext.Driver();
    // At most four channel records are written. Without a driver none is, and the records are
    // shown as they stand.
    int channels = driver ? std::clamp<int>(driver->nChannels, 0, 4) : 0;
    for (int ch = 1; ch <= channels; ++ch)
        (*w.Records)[ch] = FirstCursorPlacement(w.Start, w.End, settings.GetSensitivity(ch));
    *w.CursorChannel = w.ValuesChannel;
    TVoltSampleCursors* cursors = w.Display ? w.Display->Cursors : nullptr;
    if (!cursors) return;
    // The channels all got a record, but the display has one pair of cursors, so it takes the
    // lowest measured channel's.
    const TCursorPositions& shown = (*w.Records)[LowestMeasuredChannel(settings.mMeasureMode())];
    // Change events stay off until all positions are set, so no handler runs on a half-moved pair.
    cursors->DisableOnChange();
    TScope* scope = MenuContext.Scope;
    if (scope && w.Display == scope->Display) {
        scope->PlaceTimeCursors(shown.LeftCursorSampleNr, shown.RightCursorSampleNr);
    } else if (shown.RightCursorSampleNr < cursors->LeftCursorSampleNr()) {
        // The order keeps left from passing right on the way. From 100/200 to 20/80, 80 lies below
        // 100, so left moves first; from 100/200 to 250/400, right goes to 400 before left goes to
        // 250.
        cursors->SetLeftCursorSampleNr(shown.LeftCursorSampleNr);
        cursors->SetRightCursorSampleNr(shown.RightCursorSampleNr);
    } else {
        cursors->SetRightCursorSampleNr(shown.RightCursorSampleNr);
        cursors->SetLeftCursorSampleNr(shown.LeftCursorSampleNr);
    }
    cursors->SetLeftCursorVoltValue(shown.LeftCursorVoltValue);
    cursors->SetRightCursorVoltValue(shown.RightCursorVoltValue);
    cursors->EnableOnChange();
}

// The math trace occupies the slot at index TraceSlotCount. A missing window or graph is passed
// over.
void ShowMathTrace(TCompleteDisplay* display, bool visible) {
    if (!display || !display->GraphDisplay) return;
    display->GraphDisplay->TraceVisible[TraceSlotCount] = visible;
    display->RefreshDisplay();
}

} // namespace

// Position 1 and a not-found -1 give no type, which lets the click handler leave the settings
// alone.
std::optional<TCursor2Type> CursorTypeOfItem(int item) {
    switch (item) {
    case 0:
        return ctNoCursors;
    case 2:
        return ctLargeCursors;
    case 3:
        return ctSmallCursors;
    default:
        return std::nullopt;
    }
}

// A higher gain shows a shorter stretch: start 100, span 4096 and gain 4 give 100 + 1024 = 1124.
// The gain must not be zero.
int32_t ViewEnd(int32_t start, Extended span, Extended gain) {
    return RoundTo<int32_t>(start + Round(span / gain));
}

// For a view 1000..2000 and sensitivity 8 the cursors land at 1200 and 1800, at +4 and -4. The
// width is taken in Extended, so the subtraction cannot overflow int32_t.
TCursorPositions FirstCursorPlacement(int32_t start, int32_t end, Extended sensitivity) {
    Extended width = static_cast<Extended>(end) - start;
    TCursorPositions p;
    p.LeftCursorSampleNr = RoundTo<int32_t>(start + Round(width * 0.2L));
    p.RightCursorSampleNr = RoundTo<int32_t>(start + Round(width * 0.8L));
    p.LeftCursorVoltValue = sensitivity / 2;
    p.RightCursorVoltValue = -sensitivity / 2;
    return p;
}

// Other modes are read as a bit mask with channel n at bit n - 1: mask 6 holds channels 2 and 3
// and gives 2.
int LowestMeasuredChannel(TMeasureMode mode) {
    if (mode == mNone || mode == mXY) return 1;
    for (int ch = 1; ch <= 4; ++ch)
        if (static_cast<unsigned>(mode) & (1u << (ch - 1))) return ch;
    return 1;
}

std::optional<TMathMode> MathModeOfItem(int item) {
    switch (item) {
    case 0:
        return mmNone;
    case 2:
        return mmCh1plusCh2;
    case 3:
        return mmCh1MinCh2;
    case 4:
        return mmCh2MinCh1;
    case 5:
        return mmCh1MulCh2;
    default:
        return std::nullopt;
    }
}

// Inverse of CursorTypeOfItem, used to tick the menu; -1 is left for a value outside the
// enumeration.
int CursorItem(TCursor2Type type) {
    switch (type) {
    case ctNoCursors:
        return 0;
    case ctLargeCursors:
        return 2;
    case ctSmallCursors:
        return 3;
    }
    return -1;
}

int MathItem(TMathMode mode) {
    switch (mode) {
    case mmNone:
        return 0;
    case mmCh1plusCh2:
        return 2;
    case mmCh1MinCh2:
        return 3;
    case mmCh2MinCh1:
        return 4;
    default:
        return -1;
    }
}

void CursorsMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->CursorsMenu) return;
    TPopupMenu* popup = s->CursorsMenu;
    const TComponent* opener = popup->PopupComponent();
    const TSettings& settings = MenuContext.Settings();
    int item = -1;
    intptr_t window = 0;
    if (OpenedOver(opener, s->Display)) {
        window = 1;
        item = CursorItem(settings.ctScopeCursorType());
    } else if (MenuContext.Trans && OpenedOver(opener, MenuContext.Trans->Display)) {
        window = 3;
        item = CursorItem(settings.ctTransCursorType());
    } else if (MenuContext.Spectrum && OpenedOver(opener, MenuContext.Spectrum->Display)) {
        window = 4;
        item = CursorItem(settings.ctSpectrumCursorType());
    }
    // Stored even when no window matched: the 0 keeps a later click from acting on the window of
    // an earlier popup.
    popup->SetTag(window);
    CheckExactlyOne(popup->Items(), item);
    popup->SetPopupComponent(nullptr);
}

void MathMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->MathMenu) return;
    CheckExactlyOne(s->MathMenu->Items(), MathItem(MenuContext.Settings().mmMathMode()));
}

} // namespace kardeno

namespace kardeno {

// Finds the window and type, stores the type, then updates the values window, the placement and
// the cursors, in that order.
void CursorMenuItemClickHandler(TObject* Sender) {
    TScope* s = MenuContext.Scope;
    TPopupMenu* popup = s ? s->CursorsMenu : nullptr;
    int window = 0;
    std::optional<TCursor2Type> type;
    int item = popup ? IndexIn(Sender, popup->Items()) : -1;
    if (item >= 0) {
        // The popup serves three windows with the same items, so the item alone cannot tell the
        // window; the Tag from CursorsMenuPopupHandler does.
        window = static_cast<int>(popup->Tag());
        type = CursorTypeOfItem(item);
    } else {
        struct TBar {
            TMenuItem* Menu;
            int Window;
        };
        // The cursor menu sits at position 8 of the scope and recorder bars but at 7 of the
        // spectrum's.
        TBar bars[] = {
            {s ? MenuItemAt(s->MainMenu, {8}) : nullptr, dtScope},
            {MenuContext.Trans ? MenuItemAt(MenuContext.Trans->MainMenu, {8}) : nullptr, dtTrans},
            {MenuContext.Spectrum ? MenuItemAt(MenuContext.Spectrum->MainMenu, {7}) : nullptr,
             dtSpectrum}};
        for (const TBar& bar : bars) {
            int i = IndexIn(Sender, bar.Menu);
            if (i < 0) continue;
            window = bar.Window;
            type = CursorTypeOfItem(i);
            break;
        }
    }
    if (type && (window == dtScope || window == dtTrans || window == dtSpectrum)) {
        // Must come before CursorWindow, which reads the type back from the settings.
        SetCursorType(window, *type);
        TCursorWindow w = CursorWindow(window);
        if (w.ValuesWindow) {
            if (*type == ctNoCursors) {
                w.ValuesWindow->Close();
            } else {
                // Chosen cursors bring their values window forward with the
                // keyboard in it: its keys go on to the instrument, and its
                // menu opens by the menu key.
                w.ValuesWindow->Show();
                w.ValuesWindow->SetFocus();
            }
        }
    }
    // Runs for the three windows even when Sender was not recognised; those without cursors or
    // already placed stay as they are.
    for (int code : {dtScope, dtTrans, dtSpectrum})
        PlaceFirstCursors(CursorWindow(code));
    for (TCompleteDisplay* display :
         {s ? s->Display : nullptr, MenuContext.Trans ? MenuContext.Trans->Display : nullptr,
          MenuContext.Spectrum ? MenuContext.Spectrum->Display : nullptr})
        if (display && display->Cursors) display->Cursors->Repaint();
    if (popup) popup->SetTag(0);
}

void MathMenuItemClickHandler(TObject* Sender) {
    TScope* s = MenuContext.Scope;
    TTrans* t = MenuContext.Trans;
    TSettings& settings = MenuContext.Settings();
    int item = -1;
    // The first list that holds Sender decides; later lists are not searched once item is 0 or
    // more.
    for (TMenuItem* list :
         {s && s->MathMenu ? s->MathMenu->Items() : nullptr,
          s ? MenuItemAt(s->MainMenu, {9}) : nullptr, t ? MenuItemAt(t->MainMenu, {9}) : nullptr})
        if (item < 0) item = IndexIn(Sender, list);
    if (std::optional<TMathMode> mode = MathModeOfItem(item)) settings.SetmmMathMode(*mode);
    // Taken from the settings rather than from the click, so an item without a mode redraws
    // according to the mode in force.
    bool on = settings.mmMathMode() != mmNone;
    ShowMathTrace(s ? s->Display : nullptr, on);
    if (on && s && settings.amAcquisitionMode() != amContinuous) s->DrawMeasurement();
    ShowMathTrace(t ? t->Display : nullptr, on);
    if (on && t) t->DrawSignals();
}

} // namespace kardeno

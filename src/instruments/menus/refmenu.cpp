/*
 * Carries out clicks on the reference, averaging, time-axis, log-range and interpolation items,
 * and prepares the undo-zoom and remove-memos popups when they open. A handler learns which
 * command was meant by finding the sender's position in the menus, so the item order is part of
 * the contract. Windows come from MenuContext and may be null. Settings are changed first and the
 * windows redrawn from them afterwards. The two tool-bar popups belong to the oscilloscope but
 * serve three windows, told apart by the button that opened them.
 */
#include "instruments/menus/refmenu.h"

#include "components/cmemcomp.h"
#include "core/settings.h"
#include "dialogs/compdisp.h"
#include "instruments/files/fileio.h"
#include "instruments/menus/menudialogs.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/spectrum.h"
#include "menucore/menucore.h"
#include "platform/dialogs.h"

#include <array>
#include <vector>

namespace kardeno {

std::function<bool(TSettings&, const std::string&)> WriteReferenceSettings =
    [](TSettings& settings, const std::string& name) { return settings.WriteSettingsFile(name); };

namespace {

// A window's tool-bar button by its component name; nullptr without one.
const TComponent* Button(const TComponent* window, const char* name) {
    return window ? window->FindComponent(name) : nullptr;
}

// A null display or memo component counts as having no memos, so callers can pass whatever display
// they found, null included.
bool HasMemos(const TCompleteDisplay* display) {
    return display && display->MemoComponent && display->MemoComponent->MemoCount() > 0;
}

// Looks at the direct items only, not at their sub-items. A null sender, a null menu or an item
// from elsewhere gives -1, which callers use to mean "not from this menu".
int IndexIn(const TObject* sender, const TMenuItem* menu) {
    if (!sender || !menu) return -1;
    for (int i = 0; i < menu->Count(); ++i)
        if (menu->Items(i) == sender) return i;
    return -1;
}

// Every list unchecked, sender checked; the first index checked in any.
int CheckInLists(std::initializer_list<TMenuItem*> lists, TObject* sender) {
    // The bar and the popup offer the same choice, so both lists are cleared first; an old mark in
    // either one would be found by the scan below.
    for (TMenuItem* list : lists)
        UncheckAll(list);
    if (auto* item = dynamic_cast<TMenuItem*>(sender)) item->SetChecked(true);
    int count = 0;
    for (const TMenuItem* list : lists)
        if (list) count = std::max(count, list->Count());
    // Scans by index across the lists, so a click on the third item of either one gives 2. Null
    // lists are skipped, and a sender outside the lists leaves nothing checked and gives -1.
    for (int i = 0; i < count; ++i)
        for (const TMenuItem* list : lists)
            if (list && i < list->Count() && list->Items(i)->Checked()) return i;
    return -1;
}

TMenuItem* PopupItems(TPopupMenu* popup) {
    return popup ? popup->Items() : nullptr;
}

// The comment dialog for the references' comments of one window.
void ReferenceComments(TCommentLines& stored, const TControl* over) {
    // The stored comment lines count from 1 and the dialog's array from 0, hence the shift by one
    // here and when the answer is stored.
    std::array<std::string, 3> lines = {stored[1], stored[2], stored[3]};
    TMenuDialogRequest request =
        MenuDialogRequest(TMenuDialogKind::CommentInput, AppTextN(12721), over);
    if (!RunCommentDialog(request, lines)) return;
    for (int i = 1; i <= 3; ++i)
        stored[i] = lines[i - 1];
    // The new comments are already in the settings at this point. The file is written only when
    // the references came from one.
    if (!MenuContext.ReferencesFromFile()) return;
    const std::string& name = MenuContext.Launcher().ReferenceSettingsFileName;
    bool written = false;
    // Other remains the reason when the writer returns false without throwing. A std::exception
    // replaces it with its own reason, and either way the user gets the message while the comments
    // stay in memory.
    TFailReason why = TFailReason::Other;
    try {
        written = WriteReferenceSettings(MenuContext.ReferenceSettings(), name);
    } catch (const std::exception& e) {
        why = FailReasonOf(e);
        written = false;
    }
    if (!written) ShowWriteFailure(name, why);
}

// Converts the held linear spectra of the shown sources to log values again, without a new
// measurement. With mCh12 and rmRef2, for example, the sources are 1, 2 and 6.
void RedoHeldLogSpectra() {
    const TSettings& settings = MenuContext.Settings();
    std::vector<int> sources;
    switch (settings.mMeasureMode()) {
    case mCh1:
        sources = {1};
        break;
    case mCh2:
        sources = {2};
        break;
    case mCh12:
        sources = {1, 2};
        break;
    default:
        break;
    }
    switch (settings.rmReferenceMode()) {
    // In the spectrum arrays references 1 and 2 lie at indices 5 and 6, next to channels 1 and 2
    // at their own numbers.
    case rmRef1:
        sources.push_back(5);
        break;
    case rmRef2:
        sources.push_back(6);
        break;
    case rmRef12:
        sources.push_back(5);
        sources.push_back(6);
        break;
    default:
        break;
    }
    for (int source : sources) {
        // Both buffers are needed, since the conversion gets bare pointers and data() of an empty
        // vector must not be read or written through.
        if (SpectrumValues[source].empty() || LogSpectrum[source].empty()) continue;
        SpectrumToLogValues(SpectrumValues[source].data(), LogSpectrum[source].data());
        if (settings.atSpectrumHorAxisType() == atLogarithmic) SpectrumToLogFrequencyAxis(source);
    }
}

} // namespace

// Finds out whether the other reference is on and builds the mode from the two states. Switching 1
// on in rmRef2 gives rmRef12, switching 1 off in rmRef12 gives rmRef2, and switching 1 off in
// rmRef1 gives rmNone.
TReferenceMode ToggleReference(TReferenceMode mode, int reference, bool checked) {
    if (reference != 1 && reference != 2) return mode;
    TReferenceMode own = reference == 1 ? rmRef1 : rmRef2;
    TReferenceMode other = reference == 1 ? rmRef2 : rmRef1;
    bool otherOn;
    if (mode == rmNone || mode == own)
        otherOn = false;
    else if (mode == other || mode == rmRef12)
        otherOn = true;
    else
        return mode;
    if (checked) return otherOn ? rmRef12 : own;
    return otherOn ? other : rmNone;
}

// The opener decides whose zoom state counts: the oscilloscope's and the recorder's history index
// or the spectrum's zoom level. In all three 0 means there is nothing to undo.
void UndoZoomMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->UndoZoomMenu || !s->Undo1) return;
    const TComponent* opener = s->UndoZoomMenu->PopupComponent();
    if (!opener) return;
    TTrans* t = MenuContext.Trans;
    TSpectrum* sp = MenuContext.Spectrum;
    if (opener == s->ZoomButton)
        s->Undo1->SetEnabled(s->View.nZoomHistoryIndex != 0);
    else if (t && opener == t->ZoomButton)
        s->Undo1->SetEnabled(t->nZoomHistoryIndex != 0);
    else if (sp && opener == sp->ZoomButton)
        s->Undo1->SetEnabled(sp->ZoomLevel != 0);
}

void RemoveMemosMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->RemoveMemosMenu || !s->RemoveAllMemos) return;
    s->RemoveAllMemos->SetCaption(MenuTextN(8302));
    const TComponent* opener = s->RemoveMemosMenu->PopupComponent();
    bool enabled = false;
    // A missing button is looked up as nullptr, so a null opener must be kept out here or it would
    // match a window without a comment button.
    if (opener) {
        if (opener == Button(s, "CommentButton"))
            enabled = HasMemos(s->Display);
        else if (MenuContext.Trans && opener == Button(MenuContext.Trans, "CommentButton"))
            enabled = HasMemos(MenuContext.Trans->Display);
        else if (MenuContext.Spectrum && opener == Button(MenuContext.Spectrum, "CommentButton"))
            enabled = HasMemos(MenuContext.Spectrum->Display);
    }
    s->RemoveAllMemos->SetEnabled(enabled);
}

} // namespace kardeno

namespace kardeno {

// Works out the opener again instead of relying on the popup's opening, so this chain and the one
// in RemoveMemosMenuPopupHandler must recognise the same buttons.
void RemoveAllMemosClickHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->RemoveMemosMenu) return;
    const TComponent* opener = s->RemoveMemosMenu->PopupComponent();
    TForm* window = nullptr;
    TCompleteDisplay* display = nullptr;
    if (opener && opener == Button(s, "CommentButton")) {
        window = s;
        display = s->Display;
    } else if (MenuContext.Trans && opener &&
               opener == Button(MenuContext.Trans, "CommentButton")) {
        window = MenuContext.Trans;
        display = MenuContext.Trans->Display;
    } else if (MenuContext.Spectrum && opener &&
               opener == Button(MenuContext.Spectrum, "CommentButton")) {
        window = MenuContext.Spectrum;
        display = MenuContext.Spectrum->Display;
    }
    // An unknown opener leaves display null, which ends here too, so the code below has both a
    // display and a memo component.
    if (!HasMemos(display)) return;
    TMenuDialogRequest request =
        MenuDialogRequest(TMenuDialogKind::Confirm, AppTextN(41557), window);
    if (!RunConfirmDialog(request)) return;
    display->MemoComponent->Clear();
    if (display->MemoPaintBox) display->MemoPaintBox->Repaint();
}

void TransHorAxisTypeMenuClickHandler(TObject* Sender) {
    TTrans* t = MenuContext.Trans;
    if (!t) return;
    int item = IndexIn(Sender, MenuItemAt(t->MainMenu, {11, 3}));
    if (item == 0)
        MenuContext.Settings().SetafTransTimebase(afRealTime);
    else if (item == 1)
        MenuContext.Settings().SetafTransTimebase(afSampleTime);
    // Runs for any sender, even one that matched neither item and left the time base alone.
    t->FormResize(t);
}

void SpectrumLogRangeMenuClickHandler(TObject* Sender) {
    TSpectrum* sp = MenuContext.Spectrum;
    bool realistic = sp && IsItemAt(Sender, sp->MainMenu, {9, 3, 0});
    MenuContext.AppSettings().SetbRealisticLogRange(realistic);
    const TSettings& settings = MenuContext.Settings();
    // Outside hold mode the new setting is stored and nothing is redrawn here.
    if (!sp || settings.amAcquisitionMode() != amHold) return;
    // DFT mode 0 goes through the whole measurement processing; the other modes only convert the
    // held linear spectra again and draw them.
    if (settings.byDFTMode() == 0) {
        sp->ProcessNewMeasurement();
        return;
    }
    RedoHeldLogSpectra();
    sp->DrawSpectra();
}

void AverageMenuClickHandler(TObject* Sender) {
    TScope* s = MenuContext.Scope;
    if (!s) return;
    TMenuItem* bar = MenuItemAt(s->MainMenu, {1, 13});
    int k = CheckInLists({bar, PopupItems(s->AverageMenu)}, Sender);
    // k may come from the popup, so it is checked against the bar's list too. The value stored is
    // the position in the list, not the number of averages shown in the caption.
    if (bar && k >= 0 && k < bar->Count()) {
        MenuContext.Settings().SetnAveragingNumber(k);
        MenuContext.Launcher().nScopeAveragingIndex = k;
    } else {
        MenuContext.Settings().SetnAveragingNumber(0);
    }
}

void SpectrumAverageMenuClickHandler(TObject* Sender) {
    TSpectrum* sp = MenuContext.Spectrum;
    if (!sp) return;
    // Works as in AverageMenuClickHandler, but the spectrum's list sits at position 9 of its
    // second top item.
    TMenuItem* bar = MenuItemAt(sp->MainMenu, {1, 9});
    int k = CheckInLists({bar, PopupItems(sp->AverageMenu)}, Sender);
    if (bar && k >= 0 && k < bar->Count()) {
        MenuContext.Settings().SetnFFTAveragingNumber(k);
        MenuContext.Launcher().nSpectrumAveragingIndex = k;
    } else {
        MenuContext.Settings().SetnFFTAveragingNumber(0);
    }
}

void ReferenceMenuItemClickHandler(TObject* Sender) {
    TScope* s = MenuContext.Scope;
    TTrans* t = MenuContext.Trans;
    TSpectrum* sp = MenuContext.Spectrum;
    TSettings& settings = MenuContext.Settings();
    TSettings& references = MenuContext.ReferenceSettings();
    TMenuItem* popup = s ? PopupItems(s->ReferenceMenu) : nullptr;
    TMenuItem* scopeBar = s ? MenuItemAt(s->MainMenu, {10}) : nullptr;
    TMenuItem* transBar = t ? MenuItemAt(t->MainMenu, {10}) : nullptr;
    TMenuItem* spectrumBar = sp ? MenuItemAt(sp->MainMenu, {8}) : nullptr;
    // The popup and the oscilloscope's bar share one position, as they hold the same items; the
    // recorder and the spectrum get their own. An item has one parent, so a click sets at most one
    // of the three, and the others stay -1.
    int scopePosition = IndexIn(Sender, popup);
    if (scopePosition < 0) scopePosition = IndexIn(Sender, scopeBar);
    int transPosition = IndexIn(Sender, transBar);
    int spectrumPosition = IndexIn(Sender, spectrumBar);
    int position = scopePosition >= 0   ? scopePosition
                   : transPosition >= 0 ? transPosition
                                        : spectrumPosition;
    auto* item = dynamic_cast<TMenuItem*>(Sender);

    // Copy, references 1 and 2, the oscilloscope's comments.
    if (position == 0) {
        // The number tells the launcher which window to copy from: 1 for the oscilloscope, 3 for
        // the recorder, 4 for the spectrum.
        MenuContext.Launcher().CopyToReference(scopePosition == 0 ? 1 : transPosition == 0 ? 3 : 4);
    } else if ((position == 2 || position == 3) && item) {
        // The mark is flipped first, so ToggleReference receives the new state. Position - 1 turns
        // items 2 and 3 into references 1 and 2: checking item 3 in mode rmRef1 gives rmRef12.
        item->SetChecked(!item->Checked());
        settings.SetrmReferenceMode(
            ToggleReference(settings.rmReferenceMode(), position - 1, item->Checked()));
    } else if (scopePosition == 6) {
        ReferenceComments(references.sScopeComment(), s);
    }

    // The recorder's and the spectrum's comments, scaling, the recorder's
    // showing.
    if (transPosition == 6) {
        ReferenceComments(references.sTransComment(), t);
    } else if (spectrumPosition == 6) {
        ReferenceComments(references.sSpectrumComment(), sp);
    } else if (position == 7) {
        settings.SetbScaleReferences(!settings.bScaleReferences());
        // The popup's mark follows the setting, whichever window's item was clicked.
        SetCheckedAt(MenuItemAt(popup, {7}), settings.bScaleReferences());
    } else if (transPosition == 8) {
        settings.SetbTransShowReferences(!settings.bTransShowReferences());
        if (item) item->SetChecked(settings.bTransShowReferences());
    }

    // The references shown, and the windows redrawn.
    MenuContext.ReferencePresent(1) = MenuContext.ReferenceInReferenceMode(1);
    // Both flags are worked out after the mode may have changed and before the redraws below.
    MenuContext.ReferencePresent(2) = MenuContext.ReferenceInReferenceMode(2);
    if (MenuContext.Launcher().bMeasurementAvailable) {
        if (s) s->DrawMeasurement();
        if (sp) sp->ProcessNewMeasurement();
    }
    if (s && s->Display) s->Display->RefreshDisplay();
    if (sp && sp->Display) sp->Display->RefreshDisplay();
    // The recorder redraws its references only for clicks in its own menu, at the positions that
    // have a command there.
    if (t && (transPosition == 0 || transPosition == 2 || transPosition == 3 ||
              transPosition == 6 || transPosition == 7 || transPosition == 8))
        t->DrawReferences();
}

void SpectrumInterpolationMenuClickHandler(TObject* Sender) {
    TSpectrum* sp = MenuContext.Spectrum;
    bool step = sp && IsItemAt(Sender, sp->MainMenu, {9, 4, 0});
    // Sub-item 0 selects steps. Any other sender, or no spectrum window, stores linear.
    MenuContext.AppSettings().SetitSpectrumInterpolation(step ? itStep : itLinear);
    if (!sp) return;
    sp->UpdateSpectrumControls();
    sp->ProcessNewMeasurement();
}

void EmptySettingsMenuAction(uint8_t) {}

} // namespace kardeno
